/*
 * Runs a hole that kills the enemy units entering its trigger: start() shows the effect and
 * schedules removal, and onTriggerEnter() starts the sinking tweens before it kills the victim.
 */
#include "units/VortexHole.h"

#include "platform/Tween.h"
#include "platform/World.h"
#include "units/Projectiles.h"
#include "battle/GlobalAudioManager.h"

namespace game {

using projectile::audio;
using projectile::cloneAt;

using engine::GameObject;
using engine::Vec3;

void VortexHole::start() {
    reportCreated("VortexHole");
    Vec3 p = gameObject().position();
    if (GameObject* fx = cloneAt(world(), vortexEffect, {p.x, 0.1f, p.z}, engine::Quat::angleAxis(-90, Vec3::right())))
        world().destroy(*fx, 1.25);
    if (auto* a = audio(world())) a->playVortex();
    world().destroy(gameObject(), 1.25);
}

void VortexHole::onTriggerEnter(engine::Collider& other) {
    Character* c = enemyUnit(other);
    if (!c) return;
    GameObject& victim = c->gameObject();
    Vec3 p = victim.position();
    auto& tweens = world().service<engine::TweenService>();
    if (c->agent) c->agent->setEnabled(false);  // the tweens carry it into the ground
    // Both tweens take the same 0.75, so the victim reaches y = -2 as its turn ends.
    tweens.jump(victim, {p.x, -2, p.z}, 2, 1, 0.75f, false);
    tweens.rotate(victim, gameObject().eulerAngles() + Vec3{90, 0, 0}, 0.75f);
    if (auto* a = audio(world())) a->playVortexVictim();
    c->dieBy(by);
}

// With a vortexEffect set, that object is the visible part and the hole reports no look.
FieldLook VortexHole::fieldLook() const { return vortexEffect ? FieldLook::none : FieldLook::vortex; }

}  // namespace game
