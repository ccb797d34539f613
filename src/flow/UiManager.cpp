#include "flow/UiManager.h"

#include "platform/World.h"

namespace game {

void UiManager::awake() {
    tutorialRunning = false;
    if (!Instance.claim(*this)) {
        world().destroy(gameObject());
        return;
    }
    _state = UiState::home;
}

void UiManager::onDestroy() {
    if (Instance.get() == this) lastState_ = _state;
}

UiManager::UiState UiManager::currentState() {
    if (UiManager* m = Instance.get()) return m->_state;
    return lastState_;
}

}  // namespace game
