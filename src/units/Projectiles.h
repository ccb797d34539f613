#pragma once
// What the field objects units leave behind share (shells, gas, lightning, frost, vortex holes
// and mines: each in its own file, named after its class): the services they call and how they
// hurt, freeze and copy.

#include "platform/GameObject.h"
#include "platform/Math.h"

namespace engine {
class World;
}

namespace game {

class Character;
class GlobalAudioManager;
class particleManager;
struct Doer;

namespace projectile {

GlobalAudioManager* audio(engine::World& w);
particleManager* effects(engine::World& w);
/// Takes `amount` lives from the unit, which dies when none are left.
void hurt(Character& c, float amount, const Doer& by);
/// Drains a freeze budget; true when it went below 0 (the caller freezes the unit).
bool drainFreeze(Character& c, float amount);
/// A frozen gunner's muzzle flash goes out with it.
void hideMuzzleFlash(Character& c);
/// A copy of the template at `at`, or null when there is no template.
engine::GameObject* cloneAt(engine::World& w, const engine::ObjectRef& tmpl, const engine::Vec3& at,
                            const engine::Quat& rot);

}  // namespace projectile
}  // namespace game
