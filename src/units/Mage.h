#pragma once
// Wears down its target's belief and, once it falls below 0, turns the target to its side.

#include "units/RangedUnit.h"

namespace game {

class Mage : public engine::ComponentImpl<Mage, RangedUnit> {
public:
    /// The cast on the current target.
    void attack() override;
    /// The material of the last "TeamMarker" child (the mage's own renderer's without one).
    engine::Material GetTeamMarker() const;

protected:
    bool hasInnerLimit() const override { return false; }
    engine::Routine attackStep() override;
};

}  // namespace game
