/*
 * Runs the decision loops of ranged and melee units as coroutines: a pass waits for
 * decisionPause(), takes a sighting, then heads for the base, attacks or approaches. Derived
 * classes supply the attack through virtual steps. These steps are awaited inside the loop, so a
 * unit makes no new decision until its attack and the pause after it are over.
 */
#include "units/KindUnit.h"

#include "platform/Animation.h"
#include "platform/World.h"

namespace game {

using engine::GameObject;
using engine::Routine;
using engine::wait;

void KindUnit::start() {
    // Without a NavAgent the pointer stays null and the speed is 0. classStartUp() comes last so
    // that a class can build on the values set here.
    agent = gameObject().getComponent<engine::NavAgent>();
    speed = agent ? agent->speed() : 0;
    dead = false;
    classStartUp();
}

float KindUnit::clipLength(std::string_view word) const {
    if (engine::Animator* a = animator())
        if (const engine::AnimationClip* c = a->findClipContaining(word)) return c->length;
    return 0;
}

void KindUnit::headForBase() {
    TryWinMatch();
    runToBase();
    run();
}

// --- ranged -------------------------------------------------------------------------------------

void RangedUnit::init(std::string_view iBaseTag) {
    Character::init(iBaseTag);
    startRoutine("stateCoroutine");
}

void RangedUnit::noTarget() { headForBase(); }

void RangedUnit::holdStill() {
    if (!agent) return;
    agent->setIsStopped(true);
    agent->setSpeed(0);
}

Routine RangedUnit::stateCoroutine() {
    for (;;) {
        co_await wait(decisionPause());
        const Sighting s = sight();
        if (!s.target) {
            noTarget();
            continue;
        }
        if (s.reaches(minAttackDistance) && !s.unit()->dead) {
            // With maxApprochAttack at 1, a target at distance 1.0 leads to tooClose() and one at
            // 1.1 to attackStep().
            if (!hasInnerLimit() || s.distance > maxApprochAttack)
                co_await attackStep();
            else
                tooClose();
            continue;
        }
        approach(*s.target, s.distance);
    }
}

// --- melee --------------------------------------------------------------------------------------

Routine MeleeKindUnit::passStep() { co_return; }

Routine MeleeKindUnit::stateCoroutine() {
    for (;;) {
        co_await wait(decisionPause());
        co_await passStep();
        const Sighting s = sight();
        if (!s.target) {
            headForBase();
            continue;
        }
        if (s.reaches(minAttackDistance) && mayStrike(*s.unit())) {
            beforeSwing(*s.target);
            if (agent) agent->setSpeed(0);
            disableAgent();
            Character::attack();
            // The blow lands a third of the way into attackTime: after 0.5 s when that is 1.5.
            // blow() is handed no target, so it does not rely on this pass's sighting.
            co_await wait(attackTime / 3.0);
            blow();
            co_await wait(pauseAfterBlow());
            continue;
        }
        approach(*s.target, s.distance);
    }
}

}  // namespace game
