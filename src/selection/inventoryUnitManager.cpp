/*
 * Connects an inventory card to the selection screen, handing over the card's kind for the info
 * popup or for the selectable list. The card's use button is switched off when the kind is already
 * listed at start and after a press, and nothing here switches it on again.
 */
#include "selection/inventoryUnitManager.h"

#include "platform/World.h"
#include "platform/ui/Button.h"
#include "selection/characterSelectionManager.h"

namespace game {

void inventoryUnitManager::describe(engine::ClassInfo::Builder<inventoryUnitManager>& b) {
    b.op("openPopupInfo", &inventoryUnitManager::openPopupInfo).op("useWarrior", &inventoryUnitManager::useWarrior);
}

engine::Button* inventoryUnitManager::useControl() const {
    // The lookup goes by child position, so reordering the card's children would make it miss the
    // button.
    engine::GameObject* c1 = gameObject().child(1);
    engine::GameObject* c0 = c1 ? c1->child(0) : nullptr;
    return c0 ? c0->getComponent<engine::Button>() : nullptr;
}

void inventoryUnitManager::start() {
    characterSelectionManager* s = characterSelectionManager::Instance(world()).get();
    if (s && s->isUnitInSelectableList(id))
        if (engine::Button* b = useControl()) b->interactable = false;
}

void inventoryUnitManager::openPopupInfo() {
    if (characterSelectionManager* s = characterSelectionManager::Instance(world()).get()) s->openSpecificUnitInfoPopup(id);
}

void inventoryUnitManager::useWarrior() {
    if (characterSelectionManager* s = characterSelectionManager::Instance(world()).get()) s->addUnitToSelectableList(id);
    if (engine::Button* b = useControl()) b->interactable = false;
}

}  // namespace game
