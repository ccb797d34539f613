#pragma once
// The icon of one army line in battle.

#include <cstdint>
#include <string>

#include "platform/Component.h"

namespace game {

/// The icon of one army line of the battle, taken from the setup record 0.5 s after start.
class iconManager : public engine::ComponentImpl<iconManager, engine::Behaviour> {
public:
    static constexpr double kDelay = 0.5;
    std::string team = "player";
    int32_t index = 0;
    template <class V>
    void fields(V& v) {
        v("team", team);
        v("index", index);
    }
    static void describe(engine::ClassInfo::Builder<iconManager>& b);
    void start() override;
    void setImage();
};

}  // namespace game
