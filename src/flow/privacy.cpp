/*
 * Records consent as the presence of one preferences key, the same one homePrivacyObj tests, and
 * leaves quitting and opening the policy page to the device service.
 */
#include "flow/privacy.h"

#include <cstdio>

#include "flow/SavedKeys.h"
#include "platform/Device.h"
#include "platform/GameObject.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"
#include "platform/ui/Popup.h"

namespace game {

void privacy::describe(engine::ClassInfo::Builder<privacy>& b) {
    b.op("accept", &privacy::accept)
        .op("withdraw", &privacy::withdraw)
        .op("quitApp", &privacy::quitApp)
        .op("openPP", &privacy::openPP);
}

void privacy::accept() {
    engine::PreferencesStore& prefs = world().preferences();
    prefs.setInt(SavedKeys::PPA, 1);
    prefs.save();
}

void privacy::withdraw() {
    engine::PreferencesStore& prefs = world().preferences();
    prefs.deleteKey(SavedKeys::PPA);
    // Saved before quitting, so the deletion does not depend on what the shutdown still writes.
    prefs.save();
    quitApp();
}

void privacy::quitApp() { world().service<engine::Device>().quit(); }

void privacy::openPP() {
    engine::OpenUrlResult r = world().service<engine::Device>().openUrl(policyUrl);
    // A refusal is only printed with the device's message; the popup gets no sign of it.
    if (!r.accepted()) std::fprintf(stderr, "privacy policy: %s\n", r.message.c_str());
}

}  // namespace game
