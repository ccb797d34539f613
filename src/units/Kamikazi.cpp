/*
 * Starts the melee loop and, when asked to drop its bomb, places a copy of the template at its own
 * position, armed with the given enemy root and credited to this unit.
 */
#include "platform/World.h"
#include "units/Kamikazi.h"
#include "units/ArtileryProjectile.h"

namespace game {

using engine::GameObject;

void Kamikazi::classStartUp() {
    startRoutine("stateCoroutine");
    attackTime = clipLength("Attack");
    run();
}

void Kamikazi::dropBomb(GameObject* enemyRoot) {
    const GameObject* t = bomb.get();
    if (!t) return;
    GameObject& b = world().instantiate(*t, gameObject().position(), engine::Quat{});
    if (auto* p = b.getComponent<ArtileryProjectile>()) {
        p->init(enemyRoot);
        p->by = Doer::of(*this);
    }
}

}  // namespace game
