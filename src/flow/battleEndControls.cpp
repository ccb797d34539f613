/*
 * Small helpers over the battle's setup record and an object's scene transition. retarget() only
 * changes the destination; performing the transition is left to the caller, so it has to be called
 * before the transition starts.
 */
#include "flow/battleEndControls.h"

#include <string>

#include "flow/BattleLaunch.h"
#include "flow/SavedKeys.h"
#include "flow/UiManager.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"
#include "platform/ui/Popup.h"
#include "platform/ui/SceneTransition.h"
#include "setup/selectedUnitsDetails.h"

namespace game::battleEnd {

selectedUnitsDetails* record(engine::World& w) { return selectedUnitsDetails::Instance(w).get(); }
UiState modeOfBattle(engine::World& w) {
    const selectedUnitsDetails* rec = record(w);
    return rec ? rec->gameMode : UiState::home;
}

void retarget(engine::GameObject& g, const char* scene) {
    if (auto* t = g.getComponent<engine::SceneTransition>()) t->targetScene = scene;
}

}  // namespace game::battleEnd
