#pragma once
// A gunman: shoots its target from within the firing band, single shots or, as a rifleman with
// a magazine, bursts with a recharge pause. Shots fall off with distance and against runners.

#include "units/RangedUnit.h"

namespace game {

class GanMan : public engine::ComponentImpl<GanMan, RangedUnit> {
public:
    ObjectRef gunBlast;        ///< the muzzle flash, a child of the unit
    bool isRifle = false;      ///< automatic rifle: the AK cue and the magazine
    int32_t maxAttackNumber = 5;
    int32_t attackIndex = 0;   ///< shots since the last recharge
    float rechargeTime = 2;

    template <class V>
    void fields(V& v) {
        Character::fields(v);
        v("maxApprochAttack", maxApprochAttack, engine::Limit::closed(0, 20));  // below minAttackDistance
        v("gunBlast", gunBlast);
        v("isRifle", isRifle, engine::Content{});
        v("maxAttackNumber", maxAttackNumber, engine::Limit::closed(0, 1000));  // rifle: whole shots
        v("rechargeTime", rechargeTime, engine::Limit::closed(0, 60));          // rifle: seconds
    }

    void damageEnemy() override;
    void block() override;
    /// The damage a shot of `damage` does at distance `d` to a target whose agent runs at `targetSpeed`.
    static float shotDamage(float damage, float d, float reach, float targetSpeed);
    /// Hides the muzzle flash (a freezing hazard does this to a gunman it freezes).
    void hideGunBlast();

protected:
    void classStartUp() override;
    engine::Routine attackStep() override;
    void tooClose() override { block(); }
};

}  // namespace game
