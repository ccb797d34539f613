#pragma once
// What the two casters (Mage and Vortex, each in its own file) share: the target a cast goes to.

namespace game {

class Character;

namespace caster {

/// The current target when it is alive and not yet on the caster's side.
Character* castTarget(const Character& caster);

}  // namespace caster
}  // namespace game
