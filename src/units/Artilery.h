#pragma once
// Lobs an exploding shell or a gas ball at the spot where its target stood.

#include "units/Thrower.h"

namespace game {

class Artilery : public engine::ComponentImpl<Artilery, Thrower> {
public:

protected:
    double windUp() const override { return 0.75; }
    bool throwsFromHand() const override { return true; }
    void arm(engine::GameObject& projectile) override;
};

}  // namespace game
