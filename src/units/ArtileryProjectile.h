#pragma once

#include "units/ArmingHazard.h"

namespace game {

/// An exploding projectile: thrown shell, mine blast, kamikaze bomb, air-strike bomb.
class ArtileryProjectile : public engine::ComponentImpl<ArtileryProjectile, ArmingHazard> {
public:
    float damage = 40;
    bool isLandManie = false;
    bool isAirStrike = false;

    template <class V>
    void fields(V& v) {
        v("enemyParent", enemyParent);
        v("damage", damage, engine::Limit::positive(100000));
        armingFields(v);
        v("isLandManie", isLandManie, engine::Content{});  // a mine's blast
        v("isAirStrike", isAirStrike, engine::Content{});  // an air strike's bomb
    }
    static void describe(engine::ClassInfo::Builder<ArtileryProjectile>& b);

    void start() override;
    FieldLook fieldLook() const override;
    void enableTrigger();
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
