#pragma once
// The menu controller. For now it carries the menu state that the campaign generator and the
// launches read; the menu flow joins it later.

#include "flow/UiState.h"
#include "platform/Component.h"
#include "platform/SingleInstance.h"

namespace game {

class UiManager : public engine::ComponentImpl<UiManager, engine::Behaviour> {
public:
    using UiState = game::UiState;

    /// The menu controller in use; it stays readable after its scene is gone (last state kept).
    static inline engine::SingleInstance<UiManager> Instance;
    /// The menu state; home when the controller starts.
    UiState _state = UiState::home;
    bool tutorialRunning = false;
    bool LanguagedChanged = false;

    void awake() override;
    void onDestroy() override;

    /// The menu state: the registered controller's, or, once its scene is gone, the state it
    /// had last (the battle scene's random controls rely on it).
    static UiState currentState();

private:
    static inline UiState lastState_ = UiState::home;
};

}  // namespace game
