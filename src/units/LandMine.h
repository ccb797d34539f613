#pragma once

#include "platform/Rendering.h"
#include "units/ArtileryProjectile.h"
#include "units/Hazard.h"

namespace game {

/// A mine: kills the first enemy that touches it and leaves a blast.
class LandMine : public engine::ComponentImpl<LandMine, Hazard> {
public:
    engine::ObjectRef Explosion;  ///< the blast (template with an ArtileryProjectile)

    template <class V>
    void fields(V& v) {
        v("enemyParent", enemyParent);
        v("Explosion", Explosion);
    }
    /// Sets the side it harms and gives its marker children the layer's material.
    void init(engine::GameObject* t, const engine::Material& mat);
    void start() override;
    FieldLook fieldLook() const override;
    void onTriggerEnter(engine::Collider& other) override;

private:
    bool used_ = false;
};

}  // namespace game
