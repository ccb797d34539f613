#include "units/Thrower.h"

#include <limits>

#include "platform/Tween.h"
#include "platform/World.h"

namespace game {

using engine::GameObject;
using engine::wait;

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
        GameObject& p = world().instantiate(*tmpl, &gameObject());
        arm(p);
        p.setLocalPosition({0.4f, 0.89f, 0.75f});
        world().service<engine::TweenService>().jump(p, EnemyPos, 2.0f, 1, 0.5f, false);
        p.setParent(nullptr, true);
    } else {
        GameObject& p = world().instantiate(*tmpl, EnemyPos + Vec3{0, 0.5f, 0}, engine::Quat{});
        arm(p);
    }
}

void Thrower::findUnfrozenTarget() {
    currentTarget = nullptr;
    GameObject* enemies = enemiesParent.get();
    if (!enemies) return;
    Vec3 here = gameObject().position();
    float best = std::numeric_limits<float>::infinity();
    bool have = false;
    for (GameObject* e : enemies->children()) {
        Character* c = of(e);
        if (!c || c->freezAmount <= 0) continue;
        float d = engine::distance(here, e->position());
        if (!have || d < best) {
            currentTarget = e;
            best = d;
            have = true;
        }
    }
}

}  // namespace game
