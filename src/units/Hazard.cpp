/*
 * Gives field objects their shared services: deciding whom they may harm, announcing themselves
 * and switching their colliders. Everything about sides rests on enemyParent, so until that is set
 * no unit counts as an enemy.
 */
#include "units/Hazard.h"

#include "battle/BattleEvents.h"
#include "platform/World.h"

namespace game {

Character* Hazard::enemyUnit(engine::Collider& other) const {
    engine::GameObject& g = other.gameObject();
    engine::GameObject* root = enemyParent.get();
    // The parent must be the team root itself; a collider on a deeper child of a unit is not
    // matched.
    if (!root || g.parent() != root) return nullptr;
    Character* c = Character::of(&g);
    return (c && !c->dead) ? c : nullptr;
}

void Hazard::reportCreated(std::string_view className) {
    engine::Vec3 p = gameObject().position();
    // The birth time stays at -1 until this call, so subclasses make it from start.
    bornAt_ = world().time().time;
    BattleEvents::report(world(), {.kind = BattleEvent::Kind::hazard, .kindName = std::string(className), .x = p.x, .z = p.z});
}

bool Hazard::forPlayer() const {
    const engine::GameObject* root = enemyParent.get();
    return root && root->compareTag("EnemyParent");
}

// One enabled collider is enough for true, whereas setVolume switches them all.
bool Hazard::volumeOn() const {
    for (const auto* c : gameObject().getComponents<engine::Collider>())
        if (c->enabled()) return true;
    return false;
}

void Hazard::setVolume(bool on) {
    for (auto* c : gameObject().getComponents<engine::Collider>()) c->setEnabled(on);
}

void Hazard::hideChildren() {
    for (engine::GameObject* c : gameObject().children()) c->setActive(false);
}

}  // namespace game
