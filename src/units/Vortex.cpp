/*
 * Casts by placing a hazard: attackStep() halts the unit, starts the swing and calls attack(),
 * which puts a copy of vortexHole under the target, then waits AttackFreq.
 */
#include "units/Vortex.h"

#include "platform/World.h"
#include "units/VortexHole.h"
#include "units/Casters.h"

namespace game {

using engine::GameObject;
using engine::wait;
using caster::castTarget;

engine::Routine Vortex::attackStep() {
    holdStill();
    disableAgent();
    playState("Attacking");
    attack();
    co_await wait(AttackFreq);
}

void Vortex::attack() {
    Character* t = castTarget(*this);
    if (!t) return;
    Vec3 p = t->gameObject().position();
    faceFlat(p);
    const GameObject* tmpl = vortexHole.get();
    if (!tmpl) return;
    // y is 0 whatever the target's own height.
    GameObject& hole = world().instantiate(*tmpl, {p.x, 0, p.z}, engine::Quat::angleAxis(-90, Vec3::right()));
    if (auto* h = hole.getComponent<VortexHole>()) {
        h->enemyParent = enemiesParent;
        h->by = Doer::of(*this);
    }
}

}  // namespace game
