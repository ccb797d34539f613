/*
 * Answers the help control: when no tutorial-played key is stored it prepares a tutorial battle in
 * the catalogue, and in either case it then opens the popup.
 */
#include "selection/howToPlay.h"

#include "flow/SavedKeys.h"
#include "platform/World.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupOpener.h"
#include "setup/UnitsData.h"
#include "platform/PreferencesStore.h"

namespace game {

void howToPlay::describe(engine::ClassInfo::Builder<howToPlay>& b) { b.op("open", &howToPlay::open); }

void howToPlay::open() {
    // Only the key's presence counts, so its stored value makes no difference.
    if (!world().preferences().hasKey(SavedKeys::TutorialPlayed))
        if (UnitsData* catalogue = UnitsData::Instance(world()).get()) catalogue->prepareTutorial2();
    if (auto* opener = gameObject().getComponent<engine::PopupOpener>()) opener->open();
}

}  // namespace game
