/*
 * Hands the entry's number to the chooser list, found by climbing the parents to the nearest
 * object with a setLocationIndex. The entry may sit at any depth below that object; without such
 * an ancestor the call does nothing.
 */
#include "flow/locationEntry.h"

#include "flow/setLocationIndex.h"
#include "platform/World.h"

namespace game {

void locationEntry::describe(engine::ClassInfo::Builder<locationEntry>& b) {
    b.op("setLocationIndexForStudioMode", &locationEntry::setLocationIndexForStudioMode);
}

void locationEntry::setLocationIndexForStudioMode() {
    engine::GameObject* list = gameObject().parent();
    while (list && !list->getComponent<setLocationIndex>()) list = list->parent();
    if (list) list->getComponent<setLocationIndex>()->setLocationIndexForStudioMode(index);
}

}  // namespace game
