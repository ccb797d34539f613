/*
 * Keeps the chosen battlefield in the shared selectedUnitsDetails record and lights the matching
 * entry, from the record at start and after each choice.
 */
#include "flow/setLocationIndex.h"

#include "flow/UiAudioManager.h"
#include "platform/World.h"
#include "setup/selectedUnitsDetails.h"

namespace game {

void setLocationIndex::start() {
    const selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world()).get();
    // Entries count from 1, so -1 matches none and turns all highlights off.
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
        // Set both ways, so the previous highlight goes out in the same pass. An entry without a
        // child 1 still uses up its number.
        if (engine::GameObject* h = entry->child(1)) h->setActive(i == index);
        ++i;
    }
}

}  // namespace game
