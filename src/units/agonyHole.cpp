/*
 * Runs a freezing hazard: start() shows the blast and schedules removal, and an enemy unit that
 * enters is frozen only if drainFreeze() returns true.
 */
#include "units/agonyHole.h"

#include "battle/BattleStats.h"
#include "platform/World.h"
#include "units/Projectiles.h"
#include "battle/GlobalAudioManager.h"

namespace game {

using projectile::audio;
using projectile::drainFreeze;
using projectile::hideMuzzleFlash;
using projectile::cloneAt;

using engine::GameObject;
using engine::Vec3;

void agonyHole::start() {
    reportCreated("agonyHole");
    Vec3 p = gameObject().position();
    if (GameObject* fx = cloneAt(world(), vortexEffect, {p.x, 1, p.z}, engine::Quat::angleAxis(90, Vec3::right())))
        world().destroy(*fx, 2.1);
    if (auto* a = audio(world())) a->playFrostBlast();
    // The effect was given 2.1, so the blast slightly outlasts the hazard.
    world().destroy(gameObject(), 2.0);
}

void agonyHole::onTriggerEnter(engine::Collider& other) {
    Character* c = enemyUnit(other);
    // Returning here keeps BattleStats from counting an entry that did not freeze the unit.
    if (!c || !drainFreeze(*c, damage)) return;
    BattleStats::of(world()).froze(by, *c);
    c->QuickFreeze();
    hideMuzzleFlash(*c);
}

FieldLook agonyHole::fieldLook() const { return vortexEffect ? FieldLook::none : FieldLook::freezeField; }

}  // namespace game
