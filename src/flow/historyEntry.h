#pragma once
// A row control of the history screen: plays its battle again.

#include "platform/Component.h"

namespace game {

/// The control of one row of the history screen: asks for its entry to be played again.
class historyEntry : public engine::ComponentImpl<historyEntry, engine::Behaviour> {
public:
    int index = -1;  ///< the entry, 0 the oldest
    void replay();
    static void describe(engine::ClassInfo::Builder<historyEntry>& b);
};

}  // namespace game
