/*
 * Lays mines between melee decisions. The melee loop awaits passStep before it looks for a target,
 * so the unit neither strikes nor picks a path while it crouches.
 */
#include "platform/World.h"
#include "units/LandMiner.h"
#include "units/LandMine.h"

namespace game {

using engine::GameObject;
using engine::wait;

void LandMiner::init(std::string_view iBaseTag) {
    Character::init(iBaseTag);
    startRoutine("stateCoroutine");
}

void LandMiner::classStartUp() {
    // Start-up counts as the last mine, so with AttackFreq 5 the first one comes no sooner than
    // five seconds later.
    latTimeYouMadeAMine = static_cast<float>(world().time().time);
    attackTime = clipLength("Attacking");
    for (GameObject* c : gameObject().children())
        if (c->compareTag("TeamMarker"))
            if (auto* r = c->getComponent<engine::Renderer>()) mat = r->getMaterial();
}

engine::Routine LandMiner::passStep() {
    if (world().time().time - latTimeYouMadeAMine < AttackFreq) co_return;
    if (agent) agent->setIsStopped(true);
    playState("Crouch");
    if (const GameObject* t = Mine.get()) {
        Vec3 p = gameObject().position();
        // The mine takes the unit's x and z but height 0, whatever height the unit is at.
        GameObject& m = world().instantiate(*t, {p.x, 0, p.z}, engine::Quat{});
        if (auto* mine = m.getComponent<LandMine>()) {
            mine->init(enemiesParent.get(), mat);
            mine->by = Doer::of(*this);
        }
    }
    // The timer restarts before the crouch ends, so the 0.75 seconds count towards the next
    // interval.
    latTimeYouMadeAMine = static_cast<float>(world().time().time);
    co_await wait(0.75);
    if (agent) agent->setIsStopped(false);
}

}  // namespace game
