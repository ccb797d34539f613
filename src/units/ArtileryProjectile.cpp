/*
 * Carries one explosion from its start to its damage: start() sets the timers, enableTrigger()
 * plays the sound and the blast and switches the volume on, and onTriggerEnter() hurts the enemy
 * units that enter it. The flags isAirStrike and isLandManie choose sound, effect and look.
 */
#include "units/ArtileryProjectile.h"

#include "battle/particleManager.h"
#include "platform/World.h"
#include "units/Projectiles.h"
#include "battle/GlobalAudioManager.h"

namespace game {

using projectile::audio;
using projectile::effects;
using projectile::hurt;

using engine::GameObject;
using engine::Vec3;

void ArtileryProjectile::describe(engine::ClassInfo::Builder<ArtileryProjectile>& b) {
    // The name must match the one scheduleArming() invokes.
    b.op("enableTrigger", &ArtileryProjectile::enableTrigger);
}

void ArtileryProjectile::start() {
    reportCreated("ArtileryProjectile");
    scheduleArming();
}

void ArtileryProjectile::enableTrigger() {
    if (auto* a = audio(world())) {
        if (isAirStrike)
            a->playNuke();
        else if (isLandManie)
            a->playExplosion();
        else
            a->playGrenadeSound();
    }
    hideChildren();
    setVolume(true);
    particleManager* fx = effects(world());
    // The volume is already on, so without a particleManager only the visuals are lost.
    if (!fx) return;
    GameObject* blast = isAirStrike ? fx->getNukeeffect() : isLandManie ? fx->getBoomeffect() : fx->getGrenadeffect();
    float lift = isAirStrike ? 0.5f : isLandManie ? 0.75f : 1.0f;
    playEffectAt(blast, gameObject().position() + Vec3{0, lift, 0});
}

void ArtileryProjectile::onTriggerEnter(engine::Collider& other) {
    if (Character* c = enemyUnit(other)) hurt(*c, damage, by);
}

FieldLook ArtileryProjectile::fieldLook() const {
    // Tested first, so a mine's blast shows a scorch too.
    if (volumeOn()) return FieldLook::scorch;  // gone off: the pooled blast shows the rest
    if (isLandManie) return FieldLook::none;
    return isAirStrike ? FieldLook::bomb : FieldLook::shell;
}

}  // namespace game
