#include "units/Projectiles.h"

#include "battle/BattleStats.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "units/GanMan.h"
#include "battle/GlobalAudioManager.h"
#include "battle/particleManager.h"

namespace game {

using engine::GameObject;
using engine::Vec3;

namespace {

GlobalAudioManager* audio(engine::World& w) { return GlobalAudioManager::Instance(w).get(); }
particleManager* effects(engine::World& w) { return particleManager::instance(w).get(); }

void hurt(Character& c, float amount, const Doer& by) {
    c.loseLives(amount, by);
    if (c.lives <= 0) c.Die();
}

// Drains a freeze budget; true when it went below 0 (the caller freezes the unit).
bool drainFreeze(Character& c, float amount) {
    if (c.freezAmount < 0) return false;
    c.freezAmount -= amount;
    return c.freezAmount < 0;
}

void hideMuzzleFlash(Character& c) {
    if (auto* g = dynamic_cast<GanMan*>(&c)) g->hideGunBlast();
}

GameObject* cloneAt(engine::World& w, const engine::ObjectRef& tmpl, const Vec3& at, const engine::Quat& rot) {
    const GameObject* t = tmpl.get();
    return t ? &w.instantiate(*t, at, rot) : nullptr;
}

}  // namespace

// --- ArtileryProjectile ---------------------------------------------------------------------------

void ArtileryProjectile::describe(engine::ClassInfo::Builder<ArtileryProjectile>& b) {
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
    if (!fx) return;
    GameObject* blast = isAirStrike ? fx->getNukeeffect() : isLandManie ? fx->getBoomeffect() : fx->getGrenadeffect();
    float lift = isAirStrike ? 0.5f : isLandManie ? 0.75f : 1.0f;
    playEffectAt(blast, gameObject().position() + Vec3{0, lift, 0});
}

void ArtileryProjectile::onTriggerEnter(engine::Collider& other) {
    if (Character* c = enemyUnit(other)) hurt(*c, damage, by);
}

// --- smokeBall ----------------------------------------------------------------------------------------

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

// --- ThunderBall ----------------------------------------------------------------------------------------

void ThunderBall::start() {
    reportCreated("ThunderBall");
    world().destroy(gameObject(), destroyAfter);
    if (particleManager* fx = effects(world())) playEffectAt(fx->getElectroffect(), gameObject().position() + Vec3{0, 0.15f, 0});
    if (auto* a = audio(world())) a->playElectricAttack();
}

void ThunderBall::onTriggerEnter(engine::Collider& other) {
    if (Character* c = enemyUnit(other)) hurt(*c, damage / c->electricityFactor, by);
}

// --- FreezerBall ----------------------------------------------------------------------------------------

void FreezerBall::describe(engine::ClassInfo::Builder<FreezerBall>& b) { b.op("DestroyMe", &FreezerBall::DestroyMe); }

void FreezerBall::start() {
    reportCreated("FreezerBall");
    invoke("DestroyMe", 2.0);
}

void FreezerBall::DestroyMe() { world().destroy(gameObject()); }

void FreezerBall::onTriggerEnter(engine::Collider& other) {
    Character* c = enemyUnit(other);
    if (!c || !drainFreeze(*c, damage)) return;
    if (particleManager* fx = effects(world())) playEffectAt(fx->getFrostEffect(), c->gameObject().position());
    BattleStats::of(world()).froze(by, *c);
    c->Freeze();
    hideMuzzleFlash(*c);
}

// --- agonyHole ------------------------------------------------------------------------------------------

void agonyHole::start() {
    reportCreated("agonyHole");
    Vec3 p = gameObject().position();
    if (GameObject* fx = cloneAt(world(), vortexEffect, {p.x, 1, p.z}, engine::Quat::angleAxis(90, Vec3::right())))
        world().destroy(*fx, 2.1);
    if (auto* a = audio(world())) a->playFrostBlast();
    world().destroy(gameObject(), 2.0);
}

void agonyHole::onTriggerEnter(engine::Collider& other) {
    Character* c = enemyUnit(other);
    if (!c || !drainFreeze(*c, damage)) return;
    BattleStats::of(world()).froze(by, *c);
    c->QuickFreeze();
    hideMuzzleFlash(*c);
}

// --- VortexHole -------------------------------------------------------------------------------------------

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
    tweens.jump(victim, {p.x, -2, p.z}, 2, 1, 0.75f, false);
    tweens.rotate(victim, gameObject().eulerAngles() + Vec3{90, 0, 0}, 0.75f);
    if (auto* a = audio(world())) a->playVortexVictim();
    c->dieBy(by);
}

// --- LandMine ---------------------------------------------------------------------------------------------

void LandMine::init(GameObject* t, const engine::Material& mat) {
    enemyParent = t;
    for (GameObject* c : gameObject().children())
        if (c->compareTag("TeamMarker"))
            if (auto* r = c->getComponent<engine::Renderer>()) r->setMaterial(mat);
}

void LandMine::start() { reportCreated("LandMine"); }

void LandMine::onTriggerEnter(engine::Collider& other) {
    if (used_) return;
    engine::GameObject* root = enemyParent.get();
    if (!root || other.gameObject().parent() != root) return;
    used_ = true;
    if (Character* c = enemyUnit(other)) c->dieBy(by);
    if (GameObject* blast = cloneAt(world(), Explosion, gameObject().position() + Vec3{0, 0.5f, 0}, engine::Quat{}))
        if (auto* p = blast->getComponent<ArtileryProjectile>()) {
            p->init(root);
            p->by = by;
        }
    world().destroy(gameObject());
}

}  // namespace game

// --- how each looks on the field --------------------------------------------------------------------------

namespace game {

FieldLook ArtileryProjectile::fieldLook() const {
    if (volumeOn()) return FieldLook::scorch;  // gone off: the pooled blast shows the rest
    if (isLandManie) return FieldLook::none;
    return isAirStrike ? FieldLook::bomb : FieldLook::shell;
}

// A cloud, frost blast or swirl that comes as an effect object of its own shows itself; the
// hazard shows it only when it has none.
FieldLook smokeBall::fieldLook() const {
    if (!volumeOn()) return FieldLook::gasBall;
    return Explosion ? FieldLook::none : FieldLook::gasCloud;
}

FieldLook ThunderBall::fieldLook() const { return FieldLook::lightning; }
FieldLook FreezerBall::fieldLook() const { return FieldLook::iceBall; }
FieldLook agonyHole::fieldLook() const { return vortexEffect ? FieldLook::none : FieldLook::freezeField; }
FieldLook VortexHole::fieldLook() const { return vortexEffect ? FieldLook::none : FieldLook::vortex; }
FieldLook LandMine::fieldLook() const { return FieldLook::mine; }

}  // namespace game
