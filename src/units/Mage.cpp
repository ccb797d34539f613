/*
 * Casts at a target to lower its belief and converts it when that drops below zero. The attack
 * step stops the mage and plays the cast, applies the effect at once, then waits AttackFreq.
 */
#include "units/Mage.h"

#include "battle/GlobalAudioManager.h"
#include "battle/particleManager.h"
#include "platform/World.h"
#include "units/Casters.h"

namespace game {

using engine::GameObject;
using engine::wait;
using caster::castTarget;

engine::Routine Mage::attackStep() {
    holdStill();
    if (auto* a = GlobalAudioManager::Instance(world()).get()) a->playMageSound();
    disableAgent();
    playState("Attacking");
    attack();
    co_await wait(AttackFreq);
}

engine::Material Mage::GetTeamMarker() const {
    const engine::Renderer* last = nullptr;
    for (GameObject* c : gameObject().children())
        if (c->compareTag("TeamMarker"))
            if (auto* r = c->getComponent<engine::Renderer>()) last = r;
    if (!last) last = gameObject().getComponent<engine::Renderer>();
    return last ? last->getMaterial() : engine::Material{};
}

void Mage::attack() {
    Character* t = castTarget(*this);
    if (!t) return;
    faceFlat(t->gameObject().position());
    t->belief -= damage;
    // Exactly zero does not convert: with damage 10, a belief of 20 goes to 10, 0 and then -10, so
    // the third cast turns the unit.
    if (t->belief >= 0) return;
    if (particleManager* fx = particleManager::instance(world()).get()) playEffectAt(fx->getVirusEffect(), t->gameObject().position());
    // Recorded before changeTeam, while the target is still on its old side.
    BattleStats::of(world()).converted(*this, *t);
    t->changeTeam(GetTeamMarker());
}

}  // namespace game
