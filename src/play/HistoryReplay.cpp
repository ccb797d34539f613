#include "play/HistoryReplay.h"

#include <filesystem>
#include <limits>

#include "flow/BattleLaunch.h"
#include "platform/PreferencesStore.h"

namespace game::play {

HistoryReplay::HistoryReplay(engine::World& w, const std::optional<std::string>& prefsPath)
    : w_(w), controls_(w) {
    // Preferences kept in memory (their file is not usable) keep the history beside them in memory too.
    if (prefsPath && w.preferences().persistent()) history_.emplace(BattleHistory::besidePreferences(*prefsPath));
    else if (prefsPath) history_.emplace(BattleHistory::inMemory());
    w_.service<HistoryDesk>().history = history_ ? &*history_ : nullptr;
}

void HistoryReplay::beforeStep() {
    auto& desk = w_.service<HistoryDesk>();
    if (desk.replayAsked) {
        replay_ = std::move(desk.replayAsked);
        desk.replayAsked.reset();
        // Seed and launch are set before the scene loads, so anything random during loading
        // already draws from the recorded seed.
        w_.random().seed(replay_->seed);
        prepareLaunch(w_, replay_->launch);
        w_.setTimeScale(1);
        w_.loadSceneNow("Game");
        controls_.takeLines(std::numeric_limits<size_t>::max());
        frames_ = 0;
        next_ = 0;
        return;
    }
    // No line is pressed until a step of the new battle has been counted.
    if (!replay_ || frames_ == 0) return;
    if (w_.activeSceneName() != "Game") {
        replay_.reset();
        return;
    }
    // A press of a missing or retired line does nothing, as a tap on an inert widget.
    while (next_ < replay_->presses.size() && replay_->presses[next_].frame <= frames_)
        controls_.press(replay_->presses[next_++].line);
}

void HistoryReplay::afterStep(double timeBefore, uint64_t loadsBefore) {
    if (replay_ && (w_.time().time != timeBefore || w_.sceneLoadCount() != loadsBefore)) ++frames_;
}

}  // namespace game::play
