/*
 * Waits a moment after start, then looks in the preferences and opens the popup through the
 * PopupOpener on the same object. The key's presence decides, whatever its value, and without an
 * opener nothing happens.
 */
#include "flow/homePrivacyObj.h"

#include <cstdio>

#include "flow/SavedKeys.h"
#include "platform/World.h"
#include "platform/ui/Popup.h"
#include "platform/PreferencesStore.h"
#include "platform/ui/PopupOpener.h"

namespace game {

void homePrivacyObj::describe(engine::ClassInfo::Builder<homePrivacyObj>& b) {
    b.op("checkPPA", &homePrivacyObj::checkPPA);
}

// The text is the name under which describe registers the method, so the two must stay equal.
void homePrivacyObj::start() { invoke("checkPPA", kDelay); }

void homePrivacyObj::checkPPA() {
    if (world().preferences().hasKey(SavedKeys::PPA)) return;
    if (auto* opener = gameObject().getComponent<engine::PopupOpener>()) opener->open();
}

}  // namespace game
