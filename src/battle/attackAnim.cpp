/*
 * Starts the attack animation once, at start, passing over direct children that have no Animator.
 */
#include "battle/attackAnim.h"

#include "platform/Animation.h"
#include "platform/World.h"

namespace game {

using engine::GameObject;

void attackAnim::start() {
    for (GameObject* c : gameObject().children())
        if (auto* a = c->getComponent<engine::Animator>()) a->play("Attacking");
}

}  // namespace game
