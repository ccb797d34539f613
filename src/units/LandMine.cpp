/*
 * Goes off once, on the first contact with a child of the enemy root. It kills that unit if it is
 * alive, leaves a blast with the same enemy side and doer, and removes itself.
 */
#include "units/LandMine.h"

#include "platform/World.h"
#include "units/ArtileryProjectile.h"
#include "units/Projectiles.h"

namespace game {

using projectile::cloneAt;

using engine::GameObject;
using engine::Vec3;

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
    // This test is looser than enemyUnit: a dead unit still under the root sets the mine off,
    // though only a living one is killed by the touch.
    if (!root || other.gameObject().parent() != root) return;
    // Set before the kill and the blast, so a further trigger entry finds the mine spent.
    used_ = true;
    if (Character* c = enemyUnit(other)) c->dieBy(by);
    if (GameObject* blast = cloneAt(world(), Explosion, gameObject().position() + Vec3{0, 0.5f, 0}, engine::Quat{}))
        if (auto* p = blast->getComponent<ArtileryProjectile>()) {
            p->init(root);
            p->by = by;
        }
    world().destroy(gameObject());
}

FieldLook LandMine::fieldLook() const { return FieldLook::mine; }

}  // namespace game
