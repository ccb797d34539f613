#pragma once
// Calls a lightning strike onto the spot where its target stood.

#include "units/Thrower.h"

namespace game {

class Pitcher : public engine::ComponentImpl<Pitcher, Thrower> {
public:

protected:
    double windUp() const override { return 1.15; }
    bool throwsFromHand() const override { return false; }
    void arm(engine::GameObject& projectile) override;
};

}  // namespace game
