/*
 * Vets a caster's current target: two units under the same parent are on one side, so that yields
 * null.
 */
#include "units/Casters.h"

#include "battle/Character.h"
#include "platform/GameObject.h"

namespace game::caster {

Character* castTarget(const Character& caster) {
    engine::GameObject* t = caster.currentTarget.get();
    Character* c = Character::of(t);
    if (!c || c->dead || t->parent() == caster.gameObject().parent()) return nullptr;
    return c;
}

}  // namespace game::caster
