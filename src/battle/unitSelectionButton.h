#pragma once
// The line-selection handler of a player widget.

#include <cstdint>

#include "battle/Spawner.h"
#include "platform/Component.h"

namespace game {

/// The line-selection handler of a player widget.
class unitSelectionButton : public engine::ComponentImpl<unitSelectionButton, engine::Behaviour> {
public:
    engine::Ref<Spawner> sp;
    int32_t index = 0;
    void selectUnit() {
        if (Spawner* s = sp.get()) s->SelectCharacter(index);
    }
    static void describe(engine::ClassInfo::Builder<unitSelectionButton>& b) {
        b.op("selectUnit", &unitSelectionButton::selectUnit);
    }
};

}  // namespace game
