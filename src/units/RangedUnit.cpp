/*
 * Drives ranged units: each pass waits, sights a target, then attacks, backs off to tooClose,
 * approaches or handles having no target. Subclasses supply the attack itself.
 */
#include "units/RangedUnit.h"

#include "platform/World.h"

namespace game {

using engine::Routine;
using engine::wait;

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
            // With an inner limit of 1 and a reach of 8, a target at 5 is attacked and one at
            // exactly 1 is too close. Without an inner limit, both are attacked.
            if (!hasInnerLimit() || s.distance > maxApprochAttack)
                co_await attackStep();
            else
                tooClose();
            continue;
        }
        approach(*s.target, s.distance);
    }
}

}  // namespace game
