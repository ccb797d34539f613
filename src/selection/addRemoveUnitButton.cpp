/*
 * While the pointer is held, a routine calls the selection manager's add or remove, first on the
 * press and again after each wait of `freq` seconds; the release stops it.
 */
#include "selection/addRemoveUnitButton.h"

#include "platform/World.h"
#include "selection/characterSelectionManager.h"

namespace game {

void addRemoveUnitButton::describe(engine::ClassInfo::Builder<addRemoveUnitButton>& b) {
    b.routine("doIt", &addRemoveUnitButton::doIt);
}

void addRemoveUnitButton::onPointerDown() { startRoutine("doIt"); }
void addRemoveUnitButton::onPointerUp() { stopRoutine("doIt"); }

engine::Routine addRemoveUnitButton::doIt() {
    for (;;) {
        // Looked up afresh on each pass; without a manager the pass only waits.
        if (characterSelectionManager* s = characterSelectionManager::Instance(world()).get()) isAdd ? s->addOneSelectedUnit() : s->removeOneSelectedUnit();
        co_await engine::wait(static_cast<double>(freq));
    }
}

}  // namespace game
