/*
 * Matches the withdraw control's visibility to the stored "PPA" flag; follow() runs every frame,
 * so it calls setActive() only when the two differ.
 */
#include "flow/consentControls.h"

#include <cstdio>

#include "flow/SavedKeys.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/PreferencesStore.h"

namespace game {

void consentControls::follow() {
    engine::GameObject* w = withdrawControl.get();
    if (!w) return;
    const bool accepted = world().preferences().hasKey(SavedKeys::PPA);
    if (w->activeSelf() != accepted) w->setActive(accepted);
}

}  // namespace game
