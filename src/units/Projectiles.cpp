/*
 * Collects small helpers for field objects, covering damage, freezing, effects and copying, so
 * that each object applies them in the same way.
 */
#include "units/Projectiles.h"

#include "battle/Character.h"
#include "battle/GlobalAudioManager.h"
#include "battle/particleManager.h"
#include "platform/World.h"
#include "units/GanMan.h"

namespace game::projectile {

using engine::GameObject;
using engine::Vec3;

GlobalAudioManager* audio(engine::World& w) { return GlobalAudioManager::Instance(w).get(); }
particleManager* effects(engine::World& w) { return particleManager::instance(w).get(); }

void hurt(Character& c, float amount, const Doer& by) {
    c.loseLives(amount, by);
    if (c.lives <= 0) c.Die();
}

bool drainFreeze(Character& c, float amount) {
    // Returning false for a spent budget makes the crossing report true just once. A budget of 15
    // drained by 15 stands at 0 and is not yet frozen.
    if (c.freezAmount < 0) return false;
    c.freezAmount -= amount;
    return c.freezAmount < 0;
}

void hideMuzzleFlash(Character& c) {
    // Units that are not a GanMan pass through unchanged.
    if (auto* g = dynamic_cast<GanMan*>(&c)) g->hideGunBlast();
}

GameObject* cloneAt(engine::World& w, const engine::ObjectRef& tmpl, const Vec3& at, const engine::Quat& rot) {
    const GameObject* t = tmpl.get();
    return t ? &w.instantiate(*t, at, rot) : nullptr;
}

}  // namespace game::projectile
