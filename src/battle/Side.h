#pragma once
// The two sides of a battle and the base tags that name them in the scene.

#include <string_view>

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
/// The tag of `s`'s team root.
constexpr std::string_view teamRootTag(Side s) { return s == Side::player ? kPlayerRootTag : kEnemyRootTag; }

}  // namespace game
