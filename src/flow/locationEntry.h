#pragma once
// One battlefield entry of the studio's chooser.

#include <cstdint>

#include "platform/Component.h"

namespace game {

/// One entry of the chooser: its button passes the entry's number to the list.
class locationEntry : public engine::ComponentImpl<locationEntry, engine::Behaviour> {
public:
    int32_t index = 1;
    template <class V>
    void fields(V& v) {
        v("index", index);
    }
    static void describe(engine::ClassInfo::Builder<locationEntry>& b);
    void setLocationIndexForStudioMode();
};

}  // namespace game
