#pragma once
// What happens in a battle, for tools and tests that watch it (the game itself keeps no log).

#include <cstdint>
#include <functional>
#include <string>

#include "platform/World.h"

namespace game {

/// Which rule ended a battle.
enum class EndRule : uint8_t {
    none,               ///< not ended (or not by a rule: the time cap)
    deployedAndEmpty,   ///< the loser had deployed every unit and had none left
    base,               ///< a unit of the winner stood at the loser's base while the loser had none on
                        ///< the field and units still to deploy
};

/// The rule's name in the tools' output ("deployed_and_empty", "base"); nullptr for none.
inline const char* endRuleName(EndRule r) {
    switch (r) {
        case EndRule::deployedAndEmpty: return "deployed_and_empty";
        case EndRule::base: return "base";
        case EndRule::none: break;
    }
    return nullptr;
}

struct BattleEvent {
    enum class Kind { spawn, death, line_removed, alert, game_over, popup, freeze, thaw, convert, hazard, heal };
    Kind kind;
    double time = 0;       ///< game time
    bool player = false;   ///< the side concerned (spawn, death, line_removed, convert: the new side; game_over: winner)
    int line = -1;
    std::string kindName;  ///< unit kind (spawn, death) or hazard class (hazard)
    uint64_t unit = 0;     ///< the unit's object identity
    uint64_t other = 0;    ///< heal: the medic
    bool flag = false;     ///< death: burst; freeze: quick; popup: win
    float x = 0, z = 0;    ///< hazard position
    EndRule rule = EndRule::none;  ///< game_over: the rule that ended the battle
};

class BattleEvents : public engine::Service {
public:
    explicit BattleEvents(engine::World& w) : world_(w) {}
    /// Where events go; none by default.
    void setSink(std::function<void(const BattleEvent&)> sink) { sink_ = std::move(sink); }
    bool listening() const { return static_cast<bool>(sink_); }
    void emit(BattleEvent e) {
        if (!sink_) return;
        e.time = world_.time().time;
        sink_(e);
    }
    /// Emits through the world's service when someone listens.
    static void report(engine::World& w, const BattleEvent& e) {
        if (auto* s = w.findService<BattleEvents>()) s->emit(e);
    }

private:
    engine::World& world_;
    std::function<void(const BattleEvent&)> sink_;
};

}  // namespace game
