#pragma once
// Shapes shared by the unit classes: the kind start-up, the ranged decision loop (gunmen,
// throwers, casters) and the melee decision loop (hammer, kamikaze, mine layer). Each class
// fills in its own attack step.

#include <string_view>

#include "battle/Character.h"

namespace game {

/// A unit class with its own start-up in place of the common one.
class KindUnit : public Character {
public:
    /// The kind start-up: takes the agent and its speed, clears `dead`, then the class's additions.
    /// Unlike the common start-up it records no belief, starts no support routine and does not run.
    void start() override;

protected:
    virtual void classStartUp() {}
    /// The length of the first clip whose name contains `word` (0 when none).
    float clipLength(std::string_view word) const;
    /// Goes for the base point when there is nobody to fight.
    void headForBase();
};

/// The ranged decision loop: strike from within the firing band, block when too close.
class RangedUnit : public KindUnit {
public:
    /// Inner limit of the firing band: a target this close or closer is too close.
    float maxApprochAttack = 1.0f;

    /// The common init, then the class's decision loop starts.
    void init(std::string_view iBaseTag) override;
    engine::Routine stateCoroutine() override;

protected:
    /// One attack on the current target (the target is alive and within the band).
    virtual engine::Routine attackStep() = 0;
    /// What the unit does when the target is too close.
    virtual void tooClose() { Character::block(); }
    /// Whether the band has an inner limit (casters have none).
    virtual bool hasInnerLimit() const { return true; }
    /// What the unit does with no target.
    virtual void noTarget();
    /// Stops the agent for a shot or a throw.
    void holdStill();
};

/// The melee decision loop of the close-combat classes.
class MeleeKindUnit : public KindUnit {
public:
    engine::Routine stateCoroutine() override;

protected:
    /// Runs at the start of each pass, before the target step (the mine layer's mines).
    virtual engine::Routine passStep();
    /// Whether to strike a target within reach.
    virtual bool mayStrike(const Character& target) const { (void)target; return true; }
    /// Just before the swing.
    virtual void beforeSwing(engine::GameObject& target) { (void)target; }
    /// The blow itself.
    virtual void blow() { Character::damageEnemy(); }
    /// The pause after a blow.
    virtual double pauseAfterBlow() const { return AttackFreq; }
};

}  // namespace game
