#pragma once

#include "units/Hazard.h"

namespace game {

/// A hole that swallows every enemy unit in it.
class VortexHole : public engine::ComponentImpl<VortexHole, Hazard> {
public:
    engine::ObjectRef vortexEffect;  ///< the visible vortex (template)

    template <class V>
    void fields(V& v) {
        v("enemyParent", enemyParent);
        v("vortexEffect", vortexEffect);
    }
    void start() override;
    FieldLook fieldLook() const override;
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
