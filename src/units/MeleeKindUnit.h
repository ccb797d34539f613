#pragma once

#include "battle/Character.h"
#include "units/KindUnit.h"

namespace game {

/// The melee decision loop of the close-combat classes.
class MeleeKindUnit : public KindUnit {
public:
    engine::Routine stateCoroutine() override;
    /// The pause after a blow.
    virtual double pauseAfterBlow() const { return AttackFreq; }

protected:
    /// Runs at the start of each pass, before the target step (the mine layer's mines).
    virtual engine::Routine passStep();
    /// Whether to strike a target within reach.
    virtual bool mayStrike(const Character& target) const { (void)target; return true; }
    /// Just before the swing.
    virtual void beforeSwing(engine::GameObject& target) { (void)target; }
    /// The blow itself.
    virtual void blow() { Character::damageEnemy(); }
};

}  // namespace game
