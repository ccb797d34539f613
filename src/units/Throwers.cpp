// The four throwers' own parts: how each hands its projectile the enemy side.

#include "platform/World.h"
#include "units/Artilery.h"
#include "units/Freezer.h"
#include "units/Freezer2.h"
#include "units/Pitcher.h"
#include "units/Projectiles.h"

namespace game {

void Artilery::arm(engine::GameObject& p) {
    if (auto* shell = p.getComponent<ArtileryProjectile>())
        shell->enemyParent = enemiesParent;
    else if (auto* gas = p.getComponent<smokeBall>())
        gas->init(enemiesParent.get());
}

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

void Pitcher::arm(engine::GameObject& p) {
    if (auto* ball = p.getComponent<ThunderBall>()) ball->enemyParent = enemiesParent;
}

void Freezer::arm(engine::GameObject& p) {
    if (auto* hole = p.getComponent<agonyHole>()) hole->init(enemiesParent.get());
}

}  // namespace game
