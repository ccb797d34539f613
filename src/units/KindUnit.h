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

}  // namespace game
