#pragma once
// The win popup's control to the next battle.

#include "platform/Component.h"

namespace game {

/// The win popup's next control. Removes itself in the studio and after the last tutorial battle.
class nextLevelButton : public engine::ComponentImpl<nextLevelButton, engine::Behaviour> {
public:
    void awake() override;
    /// Random: two new armies and a battlefield, and the transition goes to the battle scene;
    /// tutorial: the parked second battle, to the battle scene; campaign: stores
    /// "next_level_campaign", and the transition keeps its target, the menu scene.
    void pressNext();
    static void describe(engine::ClassInfo::Builder<nextLevelButton>& b);
};

}  // namespace game
