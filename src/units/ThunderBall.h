/*
 * Declares a trigger hazard tuned by data: fields() hands each tunable to a visitor under its
 * name, the two numbers together with a limit.
 */
#pragma once

#include "units/Hazard.h"

namespace game {

/// A lightning strike.
class ThunderBall : public engine::ComponentImpl<ThunderBall, Hazard> {
public:
    float damage = 60;  ///< divided by each unit's electricityFactor
    float destroyAfter = 0.6f;

    template <class V>
    void fields(V& v) {
        v("enemyParent", enemyParent);
        v("damage", damage, engine::Limit::positive(100000));
        v("destroyAfter", destroyAfter, engine::Limit::positive(60));  // seconds
    }
    void start() override;
    FieldLook fieldLook() const override;
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
