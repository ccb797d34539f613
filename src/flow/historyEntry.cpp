/*
 * Passes the chosen recording to the world's HistoryDesk as a replay request; with no history or
 * an index out of range, the desk stays untouched.
 */
#include "flow/historyEntry.h"

#include "platform/World.h"
#include "setup/BattleRecording.h"

namespace game {

void historyEntry::replay() {
    auto& desk = world().service<HistoryDesk>();
    if (!desk.history || index < 0 || static_cast<size_t>(index) >= desk.history->entries().size()) return;
    desk.replayAsked = desk.history->entries()[static_cast<size_t>(index)];
}

void historyEntry::describe(engine::ClassInfo::Builder<historyEntry>& b) { b.op("replay", &historyEntry::replay); }

}  // namespace game
