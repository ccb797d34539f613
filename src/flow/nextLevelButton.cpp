/*
 * Sets up the battle that follows a win, according to the mode of the one just fought. The shared
 * record tells both methods whether a tutorial battle is still to come: awake removes the control
 * when there is none, and pressNext prepares it when there is.
 */
#include "flow/nextLevelButton.h"

#include "flow/SavedKeys.h"
#include "platform/World.h"
#include "setup/selectedUnitsDetails.h"
#include "flow/battleEndControls.h"
#include "flow/BattleLaunch.h"
#include "platform/PreferencesStore.h"

namespace game {

using battleEnd::record;
using battleEnd::modeOfBattle;
using battleEnd::retarget;

void nextLevelButton::describe(engine::ClassInfo::Builder<nextLevelButton>& b) {
    b.op("pressNext", &nextLevelButton::pressNext);
}

void nextLevelButton::awake() {
    const selectedUnitsDetails* rec = record(world());
    const UiState mode = modeOfBattle(world());
    // In the tutorial, playerTroops2 stands for the battle still waiting: while it is set the
    // control stays, and a record without it removes the control.
    if (mode == UiState::studio || (mode == UiState::tutorial && rec && !rec->playerTroops2))
        world().destroy(gameObject());
}

void nextLevelButton::pressNext() {
    selectedUnitsDetails* rec = record(world());
    const UiState mode = modeOfBattle(world());
    if (mode == UiState::random) {
        retarget(gameObject(), "Game");
        startRandomBattle(gameObject());
    } else if (mode == UiState::tutorial && rec && rec->playerTroops2) {
        rec->prepareNextTutorial();
        retarget(gameObject(), "Game");
    } else {
        // Leaves only a key in the preferences; no armies are prepared and no target is changed in
        // this branch.
        world().preferences().setInt(SavedKeys::next_level_campaign, 1);
    }
}

}  // namespace game
