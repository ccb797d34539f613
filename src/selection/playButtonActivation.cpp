/*
 * Checks the unit catalogue about once a second after the object is enabled, and makes the button
 * usable when the slots needed by the current panel are complete. The polling has no end of its
 * own, and a failed check leaves the button as it is.
 */
#include "selection/playButtonActivation.h"

#include "platform/World.h"
#include "platform/ui/Button.h"
#include "setup/contextManager.h"
#include "setup/UnitsData.h"

namespace game {

void playButtonActivation::describe(engine::ClassInfo::Builder<playButtonActivation>& b) {
    b.routine("check", &playButtonActivation::check);
}

void playButtonActivation::onEnable() { startRoutine("check"); }

engine::Routine playButtonActivation::check() {
    for (;;) {
        // Waiting comes first so that the continue below also passes through a suspension;
        // otherwise a missing instance would make the loop spin without yielding.
        co_await engine::wait(1.0);
        const contextManager* ctx = contextManager::Instance(world()).get();
        const UnitsData* catalogue = UnitsData::Instance(world()).get();
        if (!ctx || !catalogue) continue;
        bool ready = false;
        switch (ctx->selectionPanel) {
            case UiSelectionType::compaign:
            case UiSelectionType::lan: ready = catalogue->isPlayerUnitsSelectionOk(); break;
            case UiSelectionType::studio:
                ready = catalogue->isPlayerUnitsSelectionOk() && catalogue->isEnemyUnitsSelectionOk();
                break;
            default: break;
        }
        if (ready)
            if (auto* b = gameObject().getComponent<engine::Button>()) b->interactable = true;
    }
}

}  // namespace game
