/*
 * Hands a thrown projectile its enemies: a shell gets the reference itself, a gas ball the object
 * behind it.
 */
#include "platform/World.h"
#include "units/Artilery.h"
#include "units/smokeBall.h"
#include "units/ArtileryProjectile.h"

namespace game {

void Artilery::arm(engine::GameObject& p) {
    if (auto* shell = p.getComponent<ArtileryProjectile>())
        shell->enemyParent = enemiesParent;
    else if (auto* gas = p.getComponent<smokeBall>())
        gas->init(enemiesParent.get());
}

}  // namespace game
