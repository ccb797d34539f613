#pragma once

#include "units/Hazard.h"

namespace game {

/// A freezing field: drains the freeze budget and freezes for 3 s when it goes below 0.
class agonyHole : public engine::ComponentImpl<agonyHole, Hazard> {
public:
    engine::ObjectRef vortexEffect;  ///< the visible frost blast (template)
    float damage = 25;

    template <class V>
    void fields(V& v) {
        v("enemyParent", enemyParent);
        v("damage", damage, engine::Limit::positive(1000));  // freeze budget
        v("vortexEffect", vortexEffect);
    }
    void start() override;
    FieldLook fieldLook() const override;
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
