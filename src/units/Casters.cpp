// The casters: Mage and Vortex.

#include "battle/BattleEvents.h"
#include "platform/World.h"
#include "battle/GlobalAudioManager.h"
#include "units/Mage.h"
#include "units/VortexHole.h"
#include "units/Vortex.h"
#include "battle/particleManager.h"

namespace game {

using engine::GameObject;
using engine::wait;

namespace {
// The current target when it is alive and not yet on the caster's side.
Character* castTarget(const Character& caster) {
    GameObject* t = caster.currentTarget.get();
    Character* c = Character::of(t);
    if (!c || c->dead || t->parent() == caster.gameObject().parent()) return nullptr;
    return c;
}
}  // namespace

// --- Mage ------------------------------------------------------------------------------------------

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
    if (t->belief >= 0) return;
    if (particleManager* fx = particleManager::instance(world()).get()) playEffectAt(fx->getVirusEffect(), t->gameObject().position());
    BattleStats::of(world()).converted(*this, *t);
    t->changeTeam(GetTeamMarker());
}

// --- Vortex ----------------------------------------------------------------------------------------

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
    GameObject& hole = world().instantiate(*tmpl, {p.x, 0, p.z}, engine::Quat::angleAxis(-90, Vec3::right()));
    if (auto* h = hole.getComponent<VortexHole>()) {
        h->enemyParent = enemiesParent;
        h->by = Doer::of(*this);
    }
}

}  // namespace game
