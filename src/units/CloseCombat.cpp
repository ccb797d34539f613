// The close-combat classes: Hammer, Kamikazi, LandMiner.

#include "platform/World.h"
#include "units/Hammer.h"
#include "units/Kamikazi.h"
#include "units/LandMiner.h"
#include "units/Projectiles.h"
#include "battle/particleManager.h"

namespace game {

using engine::GameObject;
using engine::wait;

// --- Hammer -----------------------------------------------------------------------------------------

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
    // Remembered so that the splash in damageEnemy() can pass over the target of this blow; -1
    // stands for no target.
    targetInstanceID = t ? static_cast<int64_t>(t->instanceId()) : -1;
    damageEnemy();
}

void Hammer::damageEnemy() {
    // The base class deals the blow itself; the rest of this method is the splash around the
    // hammer.
    Character::damageEnemy();
    if (particleManager* fx = particleManager::instance(world()).get()) playEffectAt(fx->getMagicPoofeffect(), savePos);
    GameObject* enemies = enemiesParent.get();
    if (!enemies) return;
    Vec3 here = gameObject().position();
    // A copy of the list, so that the loop does not depend on it staying unchanged while units
    // die.
    std::vector<engine::ObjectRef> units(enemies->children().begin(), enemies->children().end());
    for (auto& u : units) {
        GameObject* g = u.get();
        Character* c = of(g);
        if (!c || static_cast<int64_t>(g->instanceId()) == targetInstanceID) continue;
        // Measured from the hammer, not from its target, and the edge counts: with a
        // minAttackDistance of 2, a unit at 2.0 is hit and one at 2.1 is not.
        if (engine::distance(here, g->position()) > minAttackDistance) continue;
        c->loseLives(damage, Doer::of(*this));
        if (c->lives <= 0) c->Die();
    }
}

// --- Kamikazi ---------------------------------------------------------------------------------------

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
        // The bomb deals its damage later, in its own onTriggerEnter(), so it has to carry its
        // doer along.
        p->by = Doer::of(*this);
    }
}

// --- LandMiner --------------------------------------------------------------------------------------

void LandMiner::init(std::string_view iBaseTag) {
    Character::init(iBaseTag);
    startRoutine("stateCoroutine");
}

void LandMiner::classStartUp() {
    // Counts as a mine laid now, so the first real one comes AttackFreq seconds after this.
    latTimeYouMadeAMine = static_cast<float>(world().time().time);
    attackTime = clipLength("Attacking");
    // The team marker's material is kept for passStep(), which hands it to each mine.
    for (GameObject* c : gameObject().children())
        if (c->compareTag("TeamMarker"))
            if (auto* r = c->getComponent<engine::Renderer>()) mat = r->getMaterial();
}

engine::Routine LandMiner::passStep() {
    // With an AttackFreq of 5 and the last mine at 12, a step at 16.9 ends here and one at 17 goes
    // on.
    if (world().time().time - latTimeYouMadeAMine < AttackFreq) co_return;
    if (agent) agent->setIsStopped(true);
    playState("Crouch");
    if (const GameObject* t = Mine.get()) {
        Vec3 p = gameObject().position();
        // The mine goes to height 0, whatever the miner's own height.
        GameObject& m = world().instantiate(*t, {p.x, 0, p.z}, engine::Quat{});
        if (auto* mine = m.getComponent<LandMine>()) {
            mine->init(enemiesParent.get(), mat);
            mine->by = Doer::of(*this);
        }
    }
    // Set before the wait, so the 0.75 seconds of crouching count towards the next interval.
    latTimeYouMadeAMine = static_cast<float>(world().time().time);
    co_await wait(0.75);
    if (agent) agent->setIsStopped(false);
}

}  // namespace game
