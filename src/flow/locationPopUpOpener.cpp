/*
 * Chooses the template of the popup opener on the same object at each enable, so a menu state that
 * changed since is picked up the next time.
 */
#include "flow/locationPopUpOpener.h"

#include "flow/UiManager.h"
#include "platform/World.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupOpener.h"

namespace game {

void locationPopUpOpener::onEnable() {
    if (auto* opener = gameObject().getComponent<engine::PopupOpener>())
        opener->popupTemplate = UiManager::currentState(world()) == UiState::studio ? chooseLocation : LocationInfo;
}

}  // namespace game
