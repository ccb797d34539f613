/*
 * Freezes enemy units that touch the ball. On start it announces itself and schedules its own
 * removal two seconds later. Until then each trigger entry drains the touched unit's freeze
 * budget, and the entry that takes the budget below zero records the freeze and applies it.
 */
#include "units/FreezerBall.h"

#include "battle/BattleStats.h"
#include "battle/particleManager.h"
#include "platform/World.h"
#include "units/Projectiles.h"

namespace game {

using projectile::effects;
using projectile::drainFreeze;
using projectile::hideMuzzleFlash;

void FreezerBall::describe(engine::ClassInfo::Builder<FreezerBall>& b) { b.op("DestroyMe", &FreezerBall::DestroyMe); }

void FreezerBall::start() {
    reportCreated("FreezerBall");
    invoke("DestroyMe", 2.0);
}

void FreezerBall::DestroyMe() { world().destroy(gameObject()); }

void FreezerBall::onTriggerEnter(engine::Collider& other) {
    Character* c = enemyUnit(other);
    // With damage 15, a budget of 20 goes to 5 and then to -10, so the second hit freezes. A unit
    // already below zero is skipped and not counted again.
    if (!c || !drainFreeze(*c, damage)) return;
    if (particleManager* fx = effects(world())) playEffectAt(fx->getFrostEffect(), c->gameObject().position());
    BattleStats::of(world()).froze(by, *c);
    c->Freeze();
    hideMuzzleFlash(*c);
}

FieldLook FreezerBall::fieldLook() const { return FieldLook::iceBall; }

}  // namespace game
