#pragma once
// Plays the attack on every unit model under its object.

#include "platform/Component.h"

namespace game {

/// Makes every direct child of its object play "Attacking".
class attackAnim : public engine::ComponentImpl<attackAnim, engine::Behaviour> {
public:
    void start() override;
};

}  // namespace game
