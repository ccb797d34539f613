#pragma once
// Tablet layout: shrinks a selection button.

#include "platform/Component.h"

namespace game {

/// On a tablet its rectangle's scale becomes (0.75, 0.75, 1).
class iPadButtonSelection : public engine::ComponentImpl<iPadButtonSelection, engine::Behaviour> {
public:
    void start() override;
};

}  // namespace game
