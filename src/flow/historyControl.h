#pragma once
// The home screen control that opens the history of recorded battles.

#include "platform/Component.h"

namespace game {

/// The home screen's control that opens the history (through the popup opener on its object).
class historyControl : public engine::ComponentImpl<historyControl, engine::Behaviour> {
public:
    void history();
    static void describe(engine::ClassInfo::Builder<historyControl>& b);
};

}  // namespace game
