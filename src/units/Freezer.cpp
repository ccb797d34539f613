/*
 * Gives a projectile's agonyHole its enemies; one without it stays untouched.
 */
#include "platform/World.h"
#include "units/Freezer.h"
#include "units/agonyHole.h"

namespace game {

void Freezer::arm(engine::GameObject& p) {
    if (auto* hole = p.getComponent<agonyHole>()) hole->init(enemiesParent.get());
}

}  // namespace game
