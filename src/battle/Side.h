#pragma once
// The two sides of a battle and the base tags that name them in the scene.

#include <string_view>

#include "platform/GlobalRandom.h"

namespace game {

enum class Side : unsigned char { player, enemy };

/// The tags of the two home bases (scene content).
inline constexpr std::string_view kPlayerBaseTag = "PlayerBase";
inline constexpr std::string_view kEnemyBaseTag = "EnemyBase";
/// The tags of the two team roots, under which a side's units stand.
inline constexpr std::string_view kPlayerRootTag = "PlayerParent";
inline constexpr std::string_view kEnemyRootTag = "EnemyParent";

constexpr Side otherSide(Side s) { return s == Side::player ? Side::enemy : Side::player; }
/// The side whose units attack the base tagged `attackedBaseTag`: the enemy attacks "PlayerBase",
/// the player every other base.
constexpr Side attackerOf(std::string_view attackedBaseTag) {
    return attackedBaseTag == kPlayerBaseTag ? Side::enemy : Side::player;
}
/// The tag of the base that `s`'s units attack.
constexpr std::string_view attackedBaseTag(Side s) { return s == Side::player ? kEnemyBaseTag : kPlayerBaseTag; }
/// Who goes first in a tie. Whatever the two sides do in the same frame or physics step happens
/// in the engine's order for ties (World.h): creation order, and for waits the order they began.
/// A side's units, their routines and their hazards all come from its deployer, so the side whose
/// deployer is made first goes first in every tie: its units update first, their decisions wake
/// first, their hazards report first (so of two units that kill each other in one step, the other
/// side's dies first). The first actor wins a tie, so a fixed choice would hand every exact tie,
/// and with them whole mirror matches, to one side. The battle scene takes it from the generator
/// as the battle is built, without advancing it (`derive`): one seed gives one battle, and over
/// many seeds each side goes first half the time.
inline Side firstInTies(const engine::GlobalRandom& random) {
    return (random.derive(0x7469'6573'6669'7273ull) & 1) ? Side::enemy : Side::player;
}
/// The tag of `s`'s team root.
constexpr std::string_view teamRootTag(Side s) { return s == Side::player ? kPlayerRootTag : kEnemyRootTag; }

}  // namespace game
