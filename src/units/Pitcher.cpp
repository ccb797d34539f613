/*
 * Hands a new ThunderBall the pitcher's enemy root; a projectile without that component is left as
 * it is.
 */
#include "platform/World.h"
#include "units/Pitcher.h"
#include "units/ThunderBall.h"

namespace game {

void Pitcher::arm(engine::GameObject& p) {
    if (auto* ball = p.getComponent<ThunderBall>()) ball->enemyParent = enemiesParent;
}

}  // namespace game
