#include "platform/World.h"
#include "units/Freezer2.h"
#include "units/FreezerBall.h"

namespace game {

void Freezer2::arm(engine::GameObject& p) {
    if (auto* ball = p.getComponent<FreezerBall>()) ball->enemyParent = enemiesParent;
}

void Freezer2::noTarget() {
    TryWinMatch();
    engine::GameObject* enemies = enemiesParent.get();
    if (enemies && enemies->childCount() > 0) return;  // every enemy is frozen: no new order
    runToBase();
    run();
}

}  // namespace game
