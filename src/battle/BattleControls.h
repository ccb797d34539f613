#pragma once
// What a player (or a driver standing in for one) does to a running battle, beside the battle
// view that reads it: press a line widget, numbered as the lines stood at launch; start a
// tutorial battle its overlay halts; fill the field with a crowd for pictures and benchmarks.

#include <cstddef>
#include <vector>

#include "platform/World.h"
#include "platform/ui/Button.h"

namespace game {

class unitSelectionButton;

class BattleControls {
public:
    explicit BattleControls(engine::World& w) : world_(w) {}

    /// Numbers the player's line widgets as they stand now, the first `lines` of them (once the
    /// battle scene stands: a press names the widget the player sees, whatever lines retire
    /// later). Forgets an earlier battle's numbering.
    void takeLines(size_t lines);
    /// How many widgets are numbered.
    size_t lines() const { return widgets_.size(); }
    /// Widget `k`'s button while the widget exists and has one (for a hook on its presses).
    engine::Button* button(size_t k) const;

    enum class Press {
        pressed,  ///< the widget took the press
        missing,  ///< there is no widget `k`, or no battle
        retired,  ///< its line deployed all its units: the widget is inert and nothing happened
        refused,  ///< a replay is running: its recording's presses are its only ones (the session's answer)
    };
    /// Presses widget `k` as a player's tap does.
    Press press(int k);

    /// When a tutorial overlay halts the battle, starts it as the overlay's start control does;
    /// false (and nothing done) otherwise.
    bool startHaltedTutorial();

    /// Puts `units` units on the running battle's field, alternating sides, as the drawing
    /// benchmarks and pictures want them (see fillField). Throws std::runtime_error when the
    /// world has no complete battle scene or no catalogue.
    void fillField(int units, bool immortal);

private:
    engine::World& world_;
    std::vector<engine::Ref<unitSelectionButton>> widgets_;
};

}  // namespace game
