#pragma once
// Lobs a freezing ball at the spot where its nearest unfrozen enemy stood.

#include "units/Thrower.h"

namespace game {

class Freezer2 : public engine::ComponentImpl<Freezer2, Thrower> {
public:
    void findCurrentTarget() override { findUnfrozenTarget(); }

protected:
    double windUp() const override { return 0.75; }
    bool throwsFromHand() const override { return true; }
    void arm(engine::GameObject& projectile) override;
    /// Heads for the base only when the enemy side is empty; with every enemy frozen it waits.
    void noTarget() override;
};

}  // namespace game
