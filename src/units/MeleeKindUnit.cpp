/*
 * Runs the melee cycle: pause, class-specific pass step, then run for the base, strike or
 * approach.
 */
#include "units/MeleeKindUnit.h"

#include "platform/World.h"

namespace game {

using engine::Routine;
using engine::wait;

Routine MeleeKindUnit::passStep() { co_return; }

Routine MeleeKindUnit::stateCoroutine() {
    for (;;) {
        co_await wait(decisionPause());
        co_await passStep();
        // Sighted after passStep, which may take time, so the decision uses current positions.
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
            // The blow lands a third of the way into the swing: a 1.5 second clip gives 0.5
            // seconds.
            co_await wait(attackTime / 3.0);
            blow();
            co_await wait(pauseAfterBlow());
            continue;
        }
        approach(*s.target, s.distance);
    }
}

}  // namespace game
