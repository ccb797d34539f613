/*
 * Runs its own shooting loop instead of the shared ranged one. Each pass sights a target and then
 * heads for the base, blocks, approaches or fires. A shot aims for a quarter second, shows the
 * flash and gun animation for another, and only then does its damage.
 */
#include "units/RifleMan.h"

#include "platform/Animation.h"
#include "platform/World.h"
#include "battle/particleManager.h"

namespace game {

using engine::GameObject;
using engine::wait;

void RifleMan::init(std::string_view iBaseTag) {
    Character::init(iBaseTag);
    startRoutine("stateCoroutine");
}

void RifleMan::gunAnimation(bool on) {
    if (GameObject* a = animObj.get())
        if (auto* anim = a->getComponent<engine::SimpleAnimation>()) anim->setEnabled(on);
}

engine::Routine RifleMan::stateCoroutine() {
    for (;;) {
        co_await wait(0.25);
        const Sighting s = sight();
        if (!s.target) {
            headForBase();
            continue;
        }
        if (s.reaches(minAttackDistance) && !s.unit()->dead) {
            // Checked before aiming only: a target that closes in during the aim is still shot at.
            if (s.distance <= maxApprochAttack) {
                block();
                continue;
            }
            co_await wait(0.25);
            // Read again after the aiming wait, because the sighted target may have gone in the
            // meantime.
            GameObject* aimed = currentTarget.get();
            if (!aimed) continue;  // the target is gone: no shot
            Vec3 attackPos = aimed->position();
            if (agent) agent->setIsStopped(true);
            faceFlat(attackPos);
            playState("Attacking");
            if (GameObject* g = gunBlast.get()) g->setActive(true);
            gunAnimation(true);
            co_await wait(0.25);
            if (GameObject* g = gunBlast.get()) g->setActive(false);
            gunAnimation(false);
            damageEnemy();
            // Added to the fixed waits: with AttackFreq 1, one full cycle takes 0.25 + 0.25 + 0.25
            // + 1 = 1.75 seconds.
            co_await wait(AttackFreq);
            continue;
        }
        approach(*s.target, s.distance);
    }
}

void RifleMan::damageEnemy() {
    Character* t = of(currentTarget.get());
    // A target that died while the flash was showing takes no damage and shows no blood.
    if (!t || t->dead || damage <= 0) return;
    t->loseLives(damage, Doer::of(*this));
    if (particleManager* fx = particleManager::instance(world()).get()) playEffectAt(fx->getBloodEffect(), t->gameObject().position());
    if (t->lives <= 0) t->Die();
}

void RifleMan::block() {
    if (agent) {
        agent->setSpeed(0);
        agent->setIsStopped(true);
    }
    // The flash is put out here too, so a blocking unit does not keep it lit.
    if (GameObject* g = gunBlast.get()) g->setActive(false);
    playState("Block");
}

}  // namespace game
