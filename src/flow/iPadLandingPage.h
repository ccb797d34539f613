#pragma once
// Tablet layout: flattens the home screen.

#include "platform/Component.h"

namespace game {

/// On a tablet its rectangle's scale becomes (1, 0.9, 1).
class iPadLandingPage : public engine::ComponentImpl<iPadLandingPage, engine::Behaviour> {
public:
    void start() override;
};

}  // namespace game
