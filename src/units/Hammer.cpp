/*
 * Turns one swing into an area blow. The primary target takes the ordinary blow first, then the
 * other units under the enemy root that stand within reach take the same damage.
 */
#include "battle/particleManager.h"
#include "platform/World.h"
#include "units/Hammer.h"

namespace game {

using engine::GameObject;

void Hammer::init(std::string_view iBaseTag) {
    Character::init(iBaseTag);
    startRoutine("stateCoroutine");
}

void Hammer::classStartUp() {
    attackTime = clipLength("Attack");
    run();
}

void Hammer::blow() {
    GameObject* t = currentTarget.get();
    // Set before damageEnemy, which uses the id to keep the primary target from being hit twice.
    targetInstanceID = t ? static_cast<int64_t>(t->instanceId()) : -1;
    damageEnemy();
}

void Hammer::damageEnemy() {
    Character::damageEnemy();
    if (particleManager* fx = particleManager::instance(world()).get()) playEffectAt(fx->getMagicPoofeffect(), savePos);
    GameObject* enemies = enemiesParent.get();
    if (!enemies) return;
    Vec3 here = gameObject().position();
    // The loop walks a copy of the child list, so a death that changes the list cannot upset the
    // iteration.
    std::vector<engine::ObjectRef> units(enemies->children().begin(), enemies->children().end());
    for (auto& u : units) {
        GameObject* g = u.get();
        Character* c = of(g);
        if (!c || static_cast<int64_t>(g->instanceId()) == targetInstanceID) continue;
        // Reach is measured from the hammer itself, not from the point where the blow landed.
        if (engine::distance(here, g->position()) > minAttackDistance) continue;
        c->loseLives(damage, Doer::of(*this));
        if (c->lives <= 0) c->Die();
    }
}

}  // namespace game
