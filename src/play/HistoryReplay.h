#pragma once
// The history screen's replays in a scripted run: the history beside the preferences file, and
// the battle the player chose played again with its line presses at their frames, as the
// client and `battle-sim run --replay` play it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "battle/BattleControls.h"
#include "platform/World.h"
#include "setup/BattleRecording.h"

namespace game::play {

class HistoryReplay {
public:
    /// Lists the history beside `prefsPath` (none without one; in memory while the world's
    /// preferences are) on the world's history screen.
    HistoryReplay(engine::World& w, const std::optional<std::string>& prefsPath);
    /// Before each step: starts a replay the screen asked for, then presses the lines due.
    void beforeStep();
    /// After each step: counts the battle's frames (not those in which its clock stood still).
    void afterStep(double timeBefore, uint64_t loadsBefore);

private:
    engine::World& w_;
    std::optional<BattleHistory> history_;
    std::optional<BattleRecording> replay_;
    BattleControls controls_;  // the replayed battle's lines, numbered as they stood at its launch
    uint64_t frames_ = 0;
    size_t next_ = 0;
};

}  // namespace game::play
