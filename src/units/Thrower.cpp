/*
 * Turns an attack into a new projectile: attackStep() notes the target's position, stops the unit
 * and waits out windUp(), then attack() delivers to the noted point, even if the target has moved
 * on. Subclasses choose between a lob from the hand and a placement on the spot, and arm() gives
 * the projectile its enemy side.
 */
#include "units/Thrower.h"

#include "battle/TeamIndex.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "units/Hazard.h"

namespace game {

using engine::GameObject;
using engine::wait;

namespace {
// The thrown object remembers who threw it.
void markDoer(GameObject& projectile, const Character& thrower) {
    for (auto& c : projectile.components())
        if (auto* h = dynamic_cast<Hazard*>(c.get())) h->by = Doer::of(thrower);
}
}  // namespace

engine::Routine Thrower::attackStep() {
    GameObject* target = currentTarget.get();
    if (!target) co_return;
    Vec3 attackPos = target->position();
    holdStill();
    if (throwsFromHand()) faceFlat(attackPos);
    playState("Attacking");
    co_await wait(windUp());
    attack(attackPos);
    co_await wait(AttackFreq);
}

void Thrower::attack(const Vec3& EnemyPos) {
    faceFlat(EnemyPos);
    const GameObject* tmpl = Projectile.get();
    if (!tmpl) return;
    if (throwsFromHand()) {
        // Created as the thrower's child so that the local offset below counts from the thrower,
        // then detached so that its flight does not follow the thrower.
        GameObject& p = world().instantiate(*tmpl, &gameObject());
        arm(p);
        markDoer(p, *this);
        p.setLocalPosition({0.4f, 0.89f, 0.75f});
        world().service<engine::TweenService>().jump(p, EnemyPos, 2.0f, 1, 0.5f, false);
        p.setParent(nullptr, true);
    } else {
        GameObject& p = world().instantiate(*tmpl, EnemyPos + Vec3{0, 0.5f, 0}, engine::Quat{});
        arm(p);
        markDoer(p, *this);
    }
}

void Thrower::findUnfrozenTarget() {
    GameObject* enemies = enemiesParent.get();
    if (!enemies) {
        // Clearing the target keeps an earlier one from being attacked once the enemy root is
        // gone.
        currentTarget = nullptr;
        return;
    }
    currentTarget = targetSearch().nearest(*enemies, gameObject().position(), [](GameObject& e) {
        Character* c = of(&e);
        return c && c->freezAmount > 0;
    });
}

}  // namespace game
