#include "flow/Youtube_Solutions.h"

#include <cstdio>

#include "flow/SavedKeys.h"
#include "platform/Device.h"
#include "platform/GameObject.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"
#include "setup/selectedUnitsDetails.h"

namespace game {

void Youtube_Solutions::describe(engine::ClassInfo::Builder<Youtube_Solutions>& b) {
    b.op("OpenVideo", &Youtube_Solutions::OpenVideo);
}

// Settled as the popup is made, so the control does what it shows from the first frame it is on
// the screen (a click in that frame reaches it before any start-up runs).
void Youtube_Solutions::awake() {
    const selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world()).get();
    level = rec ? rec->locationIndex : 0;
    if (rec && rec->gameMode == UiState::campaign && level <= kLastBattle) {
        engine::PreferencesStore& prefs = world().preferences();
        if (prefs.hasKey(SavedKeys::ReplayNumber)) {
            const int32_t n = prefs.getInt(SavedKeys::ReplayNumber) + 1;
            prefs.setInt(SavedKeys::ReplayNumber, n);
            prefs.save();
            if (n > 2) return;  // the offer stays
        } else {
            prefs.setInt(SavedKeys::ReplayNumber, 1);
            prefs.save();
        }
    }
    world().destroy(gameObject());
}

void Youtube_Solutions::OpenVideo() {
    // A battle without an address (content that lists fewer) opens nothing.
    if (level < 1 || static_cast<size_t>(level) > links.size()) return;
    engine::OpenUrlResult r = world().service<engine::Device>().openUrl(links[static_cast<size_t>(level) - 1]);
    if (!r.accepted()) std::fprintf(stderr, "solution video: %s\n", r.message.c_str());
}

}  // namespace game
