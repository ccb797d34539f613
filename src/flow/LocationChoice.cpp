/*
 * Connects the battlefield choice to the setup record and the saved campaign progress. In the
 * studio, a pressed entry finds its list, which stores the number in the record and moves the
 * highlight. The campaign preview instead picks its picture from the saved battle number.
 */
#include "flow/LocationChoice.h"

#include "flow/SavedKeys.h"
#include "flow/UiAudioManager.h"
#include "flow/UiManager.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"
#include "platform/ui/Popup.h"
#include "platform/ui/UiElements.h"
#include "setup/selectedUnitsDetails.h"

namespace game {

void locationPopUpOpener::onEnable() {
    if (auto* opener = gameObject().getComponent<engine::PopupOpener>())
        opener->popupTemplate = UiManager::currentState(world()) == UiState::studio ? chooseLocation : LocationInfo;
}

void setLocationIndex::start() {
    const selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world()).get();
    // Entries count from 1, so -1 leaves every highlight off when there is no record.
    highlight(rec ? rec->locationIndex : -1);
}

void setLocationIndex::setLocationIndexForStudioMode(int32_t index) {
    UiAudioManager::cue(world(), &UiAudioManager::playClickSound);
    if (selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world()).get()) rec->locationIndex = index;
    highlight(index);
}

void setLocationIndex::highlight(int32_t index) {
    int32_t i = 1;
    for (engine::GameObject* entry : gameObject().children()) {
        // Entries without a second child are skipped but still counted, which keeps the numbering
        // in step.
        if (engine::GameObject* h = entry->child(1)) h->setActive(i == index);
        ++i;
    }
}

void locationEntry::describe(engine::ClassInfo::Builder<locationEntry>& b) {
    b.op("setLocationIndexForStudioMode", &locationEntry::setLocationIndexForStudioMode);
}

void locationEntry::setLocationIndexForStudioMode() {
    // Climbs the parents, so the entry may sit at any depth below the list.
    engine::GameObject* list = gameObject().parent();
    while (list && !list->getComponent<setLocationIndex>()) list = list->parent();
    if (list) list->getComponent<setLocationIndex>()->setLocationIndexForStudioMode(index);
}

void seeLocation::start() {
    if (images.empty()) return;
    const engine::PreferencesStore& prefs = world().preferences();
    int32_t b = prefs.hasKey(SavedKeys::battleNumber) ? prefs.getInt(SavedKeys::battleNumber) : 0;
    auto n = static_cast<int32_t>(images.size() < 8 ? images.size() : 8);
    // The second modulo keeps the index in range for negative numbers too: with 8 images, 9 gives
    // 1 and -3 gives 5.
    int32_t i = ((b % n) + n) % n;
    if (auto* img = gameObject().getComponent<engine::Image>()) img->sprite = images[static_cast<size_t>(i)];
}

}  // namespace game
