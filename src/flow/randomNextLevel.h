#pragma once
// The random battle end popups' control to a new random battle.

#include "platform/Component.h"

namespace game {

/// The next control of a random battle's end popups. Removes itself in the other modes.
class randomNextLevel : public engine::ComponentImpl<randomNextLevel, engine::Behaviour> {
public:
    void awake() override;
    /// Time scale 1, then two new armies and a battlefield for the next random battle.
    void pressNext();
    static void describe(engine::ClassInfo::Builder<randomNextLevel>& b);
};

}  // namespace game
