/*
 * Exposes "history" as an operation that opens the popup through the opener beside it; without an
 * opener nothing happens.
 */
#include "flow/historyControl.h"

#include "platform/GameObject.h"
#include "platform/ui/PopupOpener.h"

namespace game {

void historyControl::history() {
    if (auto* o = gameObject().getComponent<engine::PopupOpener>()) o->open();
}

void historyControl::describe(engine::ClassInfo::Builder<historyControl>& b) {
    b.op("history", &historyControl::history);
}

}  // namespace game
