/*
 * Fires one shot per attack step and works out its damage. The step stops the agent, shows the
 * muzzle flash for a quarter second, applies the damage and then sits out the firing pause. A
 * rifle also counts its shots and rests when the count passes its limit.
 */
#include "units/GanMan.h"

#include "platform/World.h"
#include "battle/GlobalAudioManager.h"
#include "battle/particleManager.h"

namespace game {

using engine::wait;

void GanMan::classStartUp() {
    attackIndex = 0;
    deactivateOnDeath = gunBlast;
}

void GanMan::hideGunBlast() {
    if (engine::GameObject* g = gunBlast.get()) g->setActive(false);
}

engine::Routine GanMan::attackStep() {
    engine::GameObject* target = currentTarget.get();
    if (!target) co_return;
    Vec3 attackPos = target->position();
    holdStill();
    disableAgent();
    faceFlat(attackPos);
    playState("Attacking");
    if (auto* audio = GlobalAudioManager::Instance(world()).get()) isRifle ? audio->playHunterAK47() : audio->playHunterRifle();
    if (engine::GameObject* g = gunBlast.get()) g->setActive(true);
    co_await wait(0.25);
    hideGunBlast();
    // The target is looked up again here, because it may have died or vanished during the wait;
    // then the shot does nothing.
    damageEnemy();
    ++attackIndex;
    co_await wait(AttackFreq);
    // The count must exceed the limit: with maxAttackNumber 5, the sixth shot brings the recharge,
    // which comes on top of the AttackFreq pause.
    if (isRifle && attackIndex > maxAttackNumber) {
        attackIndex = 0;
        playState("Idle");
        co_await wait(rechargeTime);
    }
}

// The two cuts multiply. With damage 100 and reach 8, a target at distance 5 is past the half
// reach of 4 and takes 91; if it also moves at speed 2, it takes 82.81.
float GanMan::shotDamage(float dmg, float d, float reach, float targetSpeed) {
    float f = d > 0.5f * reach ? 0.91f : 1.0f;
    if (targetSpeed > 1) f *= 0.91f;
    return f * dmg;
}

void GanMan::damageEnemy() {
    Character* t = of(currentTarget.get());
    if (!t || t->dead || damage <= 0) return;
    float d = engine::distance(gameObject().position(), t->gameObject().position());
    float targetSpeed = t->agent ? t->agent->speed() : 0;
    t->loseLives(shotDamage(damage, d, minAttackDistance, targetSpeed), Doer::of(*this));
    if (particleManager* fx = particleManager::instance(world()).get()) playEffectAt(fx->getBloodEffect(), t->gameObject().position());
    if (t->lives <= 0) t->Die();
}

void GanMan::block() {
    if (agent) {
        agent->setSpeed(0);
        agent->setIsStopped(true);
    }
    hideGunBlast();
    playState("Block");
}

}  // namespace game
