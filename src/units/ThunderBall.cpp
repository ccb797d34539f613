/*
 * Runs a short-lived electric hazard: start() schedules its removal, then plays the effect and the
 * sound, and an enemy unit is hurt as it enters the trigger.
 */
#include "units/ThunderBall.h"

#include "battle/particleManager.h"
#include "platform/World.h"
#include "units/Projectiles.h"
#include "battle/GlobalAudioManager.h"

namespace game {

using projectile::audio;
using projectile::effects;
using projectile::hurt;

using engine::Vec3;

void ThunderBall::start() {
    reportCreated("ThunderBall");
    world().destroy(gameObject(), destroyAfter);
    if (particleManager* fx = effects(world())) playEffectAt(fx->getElectroffect(), gameObject().position() + Vec3{0, 0.15f, 0});
    if (auto* a = audio(world())) a->playElectricAttack();
}

void ThunderBall::onTriggerEnter(engine::Collider& other) {
    // A higher electricityFactor softens the blow: with damage 60, a factor of 2 passes 30 to
    // hurt().
    if (Character* c = enemyUnit(other)) hurt(*c, damage / c->electricityFactor, by);
}

FieldLook ThunderBall::fieldLook() const { return FieldLook::lightning; }

}  // namespace game
