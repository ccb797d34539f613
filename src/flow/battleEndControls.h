#pragma once
// The controls of the battle-end popups: the next battle (nextLevelButton), another random
// battle (randomNextLevel), and which parts of a popup show for the battle's mode (uiUtilities).
// Each control's scene transition is bound in the content beside its operation.

#include "platform/Component.h"
#include "platform/GameObject.h"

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

/// The next control of a random battle's end popups. Removes itself in the other modes.
class randomNextLevel : public engine::ComponentImpl<randomNextLevel, engine::Behaviour> {
public:
    void awake() override;
    /// Time scale 1, then two new armies and a battlefield for the next random battle.
    void pressNext();
    static void describe(engine::ClassInfo::Builder<randomNextLevel>& b);
};

/// Keeps the parts of a battle-end popup that belong to the battle's mode and removes the rest;
/// in the campaign every "1" of the message becomes the battle number.
class uiUtilities : public engine::ComponentImpl<uiUtilities, engine::Behaviour> {
public:
    engine::ObjectRef message;  ///< has a Text
    engine::ObjectRef studio;
    engine::ObjectRef random;
    engine::ObjectRef tutorial;

    void start() override;

    template <class V>
    void fields(V& v) {
        v("message", message);
        v("studio", studio);
        v("random", random);
        v("tutorial", tutorial);
    }
};

/// On a battle-end popup: the back key closes popups, and a closed battle-end popup would leave
/// the player on a finished battle with nothing left to press. Once the popup closes, this
/// performs the scene transition of its "Home" control (unless another control's is under way).
class battleEndPopupBackKey : public engine::ComponentImpl<battleEndPopupBackKey, engine::Behaviour> {
public:
    void update() override;

private:
    bool done_ = false;
};

}  // namespace game
