#include "play/HistoryReplay.h"

#include <algorithm>
#include <filesystem>

#include "battle/GameManager.h"
#include "battle/Spawner.h"
#include "flow/BattleLaunch.h"
#include "platform/ui/UiElements.h"

namespace game::play {

HistoryReplay::HistoryReplay(engine::World& w, const std::optional<std::string>& prefsPath) : w_(w) {
    if (prefsPath) history_.emplace(BattleHistory::besidePreferences(*prefsPath));
    w_.service<HistoryDesk>().history = history_ ? &*history_ : nullptr;
}

void HistoryReplay::beforeStep() {
    auto& desk = w_.service<HistoryDesk>();
    if (desk.replayAsked) {
        replay_ = std::move(desk.replayAsked);
        desk.replayAsked.reset();
        w_.random().seed(replay_->seed);
        prepareLaunch(w_, replay_->launch);
        w_.setTimeScale(1);
        w_.loadSceneNow("Game");
        widgets_.clear();
        if (const GameManager* gm = GameManager::Instance.get())
            for (const auto& b : gm->unitSelectionButtons) widgets_.emplace_back(b ? &b->gameObject() : nullptr);
        frames_ = 0;
        next_ = 0;
        return;
    }
    if (!replay_ || frames_ == 0) return;
    if (w_.activeSceneName() != "Game") {
        replay_.reset();
        return;
    }
    const GameManager* gm = GameManager::Instance.get();
    while (next_ < replay_->presses.size() && replay_->presses[next_].frame <= frames_) {
        const auto k = static_cast<size_t>(replay_->presses[next_++].line);
        engine::GameObject* g = k < widgets_.size() ? widgets_[k].get() : nullptr;
        const bool live = g && gm && std::any_of(gm->unitSelectionButtons.begin(), gm->unitSelectionButtons.end(),
                                                 [&](const auto& b) { return b && &b->gameObject() == g; });
        if (!live) continue;
        if (auto* button = g->getComponent<engine::Button>()) button->press();
    }
}

void HistoryReplay::afterStep(double timeBefore, uint64_t loadsBefore) {
    if (replay_ && (w_.time().time != timeBefore || w_.sceneLoadCount() != loadsBefore)) ++frames_;
}

}  // namespace game::play
