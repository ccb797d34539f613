#pragma once
// The history of recorded battles: a control on the home screen and the screen it opens, a list
// of the battles the player fought (newest first, a page at a time), each with a control that
// plays it again.

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/World.h"

namespace game {

/// The control of one row of the history screen: asks for its entry to be played again.
class historyEntry : public engine::ComponentImpl<historyEntry, engine::Behaviour> {
public:
    int index = -1;  ///< the entry, 0 the oldest
    void replay();
    static void describe(engine::ClassInfo::Builder<historyEntry>& b);
};

/// Adds the history control to `home` (the home screen) and its popup template under `templates`.
void buildHistoryScreen(engine::World& w, engine::GameObject& home, engine::GameObject& templates);

}  // namespace game
