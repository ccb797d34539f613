/*
 * Asks for privacy consent and records the answer as the presence of the PPA key, whose value is
 * not read here. A delayed check opens the popup while the key is absent, accept and withdraw add
 * or remove it, and consentControls polls it to show or hide the way to withdraw.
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

void homePrivacyObj::describe(engine::ClassInfo::Builder<homePrivacyObj>& b) {
    b.op("checkPPA", &homePrivacyObj::checkPPA);
}

// The string has to match the operation name registered in describe.
void homePrivacyObj::start() { invoke("checkPPA", kDelay); }

void homePrivacyObj::checkPPA() {
    if (world().preferences().hasKey(SavedKeys::PPA)) return;
    if (auto* opener = gameObject().getComponent<engine::PopupOpener>()) opener->open();
}

void consentControls::follow() {
    engine::GameObject* w = withdrawControl.get();
    if (!w) return;
    const bool accepted = world().preferences().hasKey(SavedKeys::PPA);
    // This runs on every update, so the object is touched only when its state differs.
    if (w->activeSelf() != accepted) w->setActive(accepted);
}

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
    // Saved before quitting, so the removal is written before the app is asked to close.
    prefs.save();
    quitApp();
}

void privacy::quitApp() { world().service<engine::Device>().quit(); }

void privacy::openPP() {
    engine::OpenUrlResult r = world().service<engine::Device>().openUrl(policyUrl);
    if (!r.accepted()) std::fprintf(stderr, "privacy policy: %s\n", r.message.c_str());
}

}  // namespace game
