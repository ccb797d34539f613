#include "units/smokeBall.h"

#include "platform/World.h"
#include "units/Projectiles.h"
#include "battle/GlobalAudioManager.h"

namespace game {

using projectile::audio;
using projectile::hurt;
using projectile::cloneAt;

using engine::GameObject;
using engine::Vec3;

void smokeBall::describe(engine::ClassInfo::Builder<smokeBall>& b) { b.op("enableTrigger", &smokeBall::enableTrigger); }

void smokeBall::start() {
    reportCreated("smokeBall");
    scheduleArming();
    if (auto* a = audio(world())) a->playGasDecompression();
}

void smokeBall::enableTrigger() {
    hideChildren();
    setVolume(true);
    if (GameObject* cloud = cloneAt(world(), Explosion, gameObject().position() + Vec3{0, 0.5f, 0}, engine::Quat{}))
        world().destroy(*cloud, destroyAfter);
}

void smokeBall::onTriggerEnter(engine::Collider& other) {
    if (!enemyUnit(other)) return;
    if (auto* a = audio(world())) a->playCaugh();
}

void smokeBall::onTriggerStay(engine::Collider& other) {
    if (Character* c = enemyUnit(other)) hurt(*c, damage, by);
}

// A cloud, frost blast or swirl that comes as an effect object of its own shows itself; the
// hazard shows it only when it has none.
FieldLook smokeBall::fieldLook() const {
    if (!volumeOn()) return FieldLook::gasBall;
    return Explosion ? FieldLook::none : FieldLook::gasCloud;
}

}  // namespace game
