/*
 * Supplies the start-up and base-run steps that the unit classes share.
 */
#include "units/KindUnit.h"

#include "platform/Animation.h"
#include "platform/World.h"

namespace game {

using engine::GameObject;
using engine::Routine;
using engine::wait;

void KindUnit::start() {
    agent = gameObject().getComponent<engine::NavAgent>();
    // Taken before classStartUp and the decision loops, which later set the agent's speed to 0 for
    // an attack.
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

}  // namespace game
