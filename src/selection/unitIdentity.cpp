/*
 * Passes this object's id to the world's characterSelectionManager, to show the unit in the
 * browser or to open its info popup; without a manager both calls do nothing.
 */
#include "selection/unitIdentity.h"

#include "flow/UiManager.h"
#include "platform/World.h"
#include "selection/characterSelectionManager.h"

namespace game {

void unitIdentity::describe(engine::ClassInfo::Builder<unitIdentity>& b) {
    b.op("openPopup", &unitIdentity::openPopup).op("goTo", &unitIdentity::goTo);
}

void unitIdentity::openPopup() {
    // The studio returns here, so one press never opens the popup as well.
    if (UiManager::currentState(world()) == UiState::studio) {
        goTo();
        return;
    }
    if (characterSelectionManager* s = characterSelectionManager::Instance(world()).get()) s->openSpecificUnitInfoPopup(id);
}

void unitIdentity::goTo() {
    if (characterSelectionManager* s = characterSelectionManager::Instance(world()).get()) s->goToUnitByID(id);
}

}  // namespace game
