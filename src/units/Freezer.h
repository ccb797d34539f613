#pragma once
// Opens a freezing field where its nearest unfrozen enemy stood.

#include "units/Thrower.h"

namespace game {

class Freezer : public engine::ComponentImpl<Freezer, Thrower> {
public:
    void findCurrentTarget() override { findUnfrozenTarget(); }

protected:
    double windUp() const override { return 1.15; }
    bool throwsFromHand() const override { return false; }
    void arm(engine::GameObject& projectile) override;
};

}  // namespace game
