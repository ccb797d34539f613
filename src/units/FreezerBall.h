#pragma once

#include "units/Hazard.h"

namespace game {

/// A freezing ball: drains the freeze budget and freezes for 10 s when it goes below 0.
class FreezerBall : public engine::ComponentImpl<FreezerBall, Hazard> {
public:
    float damage = 15;

    template <class V>
    void fields(V& v) {
        v("enemyParent", enemyParent);
        v("damage", damage, engine::Limit::positive(1000));  // freeze budget
    }
    static void describe(engine::ClassInfo::Builder<FreezerBall>& b);
    void start() override;
    FieldLook fieldLook() const override;
    void DestroyMe();
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
