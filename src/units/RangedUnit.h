#pragma once

#include <string_view>

#include "battle/Character.h"
#include "units/KindUnit.h"

namespace game {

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

}  // namespace game
