/*
 * Shows the picture that matches the stored battle number, counting a missing number as 0.
 */
#include "flow/seeLocation.h"

#include "flow/SavedKeys.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"
#include "platform/ui/UiElements.h"

namespace game {

void seeLocation::start() {
    if (images.empty()) return;
    const engine::PreferencesStore& prefs = world().preferences();
    int32_t b = prefs.hasKey(SavedKeys::battleNumber) ? prefs.getInt(SavedKeys::battleNumber) : 0;
    auto n = static_cast<int32_t>(images.size() < 8 ? images.size() : 8);
    // The added n lifts a negative remainder into range: with n = 8, -3 gives 5 and 10 gives 2.
    // The early return on an empty list keeps n above 0.
    int32_t i = ((b % n) + n) % n;
    if (auto* img = gameObject().getComponent<engine::Image>()) img->sprite = images[static_cast<size_t>(i)];
}

}  // namespace game
