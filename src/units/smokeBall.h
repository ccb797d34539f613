#pragma once

#include "units/ArmingHazard.h"

namespace game {

/// A gas ball that releases a damaging cloud.
class smokeBall : public engine::ComponentImpl<smokeBall, ArmingHazard> {
public:
    float damage = 0.2f;  ///< per physics step inside the cloud
    engine::ObjectRef Explosion;  ///< the visible cloud (template)

    smokeBall() { destroyAfter = 4; }

    template <class V>
    void fields(V& v) {
        v("enemyParent", enemyParent);
        // Gas acts at every physics step (50 a second): its damage is a small per-step amount.
        v("damage", damage, engine::Limit::positive(50));
        armingFields(v);
        v("Explosion", Explosion);
    }
    static void describe(engine::ClassInfo::Builder<smokeBall>& b);

    void start() override;
    FieldLook fieldLook() const override;
    void enableTrigger();
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;
};

}  // namespace game
