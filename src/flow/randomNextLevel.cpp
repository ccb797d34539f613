/*
 * Starts another random battle from an end popup, and removes its own object on awake after a
 * battle of another mode.
 */
#include "flow/randomNextLevel.h"

#include "platform/World.h"
#include "flow/battleEndControls.h"
#include "flow/BattleLaunch.h"

namespace game {

using battleEnd::modeOfBattle;

void randomNextLevel::describe(engine::ClassInfo::Builder<randomNextLevel>& b) {
    b.op("pressNext", &randomNextLevel::pressNext);
}

void randomNextLevel::awake() {
    if (modeOfBattle(world()) != UiState::random) world().destroy(gameObject());
}

void randomNextLevel::pressNext() {
    // Set first, so the time scale in force at the popup does not carry over.
    world().setTimeScale(1);
    startRandomBattle(gameObject());
}

}  // namespace game
