/*
 * Watches the popup every frame and, on the first frame it is closing, decides once whether to go
 * home.
 */
#include "flow/battleEndPopupBackKey.h"

#include "platform/World.h"
#include "platform/ui/Popup.h"
#include "platform/ui/SceneTransition.h"

namespace game {

void battleEndPopupBackKey::update() {
    if (done_) return;
    const auto* popup = gameObject().getComponent<engine::Popup>();
    if (!popup || !popup->isClosing()) return;
    // Set before the checks below, so later frames of the same closing cannot start a second
    // transition.
    done_ = true;
    for (engine::SceneTransition* t : gameObject().getComponentsInChildren<engine::SceneTransition>(true))
        if (t->overlay()) return;  // a control is already leaving the battle
    if (engine::GameObject* home = gameObject().findChild("Home"))
        if (auto* t = home->getComponent<engine::SceneTransition>()) t->perform();
}

}  // namespace game
