#pragma once
// The loader of the game's two content files. It never guesses: every value is given in the file,
// and anything missing, of the wrong type, out of range, unknown or repeated is a ContentError
// naming the file, the entry (index and kind or name) and the field.
//
// units.json: { "units": [ entry, ... ] }, one entry for each of the 22 kinds exactly once; the
// file order is the catalogue order. An entry holds exactly these fields:
//   kind (identifier name), class ("Character"), type (melee|ranged|magic|special|monster),
//   light (bool), lives (>0), damage (>=0), minAttackDistance (>0), AttackFreq (>=0),
//   agentFreq (>0), spwanTime (>0, seconds), belief (>=0), freezAmount (>=0),
//   electricityFactor (>0), isEvil (bool), myColor ([r,g,b,a]), speed (>0), stoppingDistance
//   (>=0 and below minAttackDistance), radius (>0), height (>= 2 x radius), clips ({name: seconds},
//   in controller order, one name at least containing "Attack"), states ({state: clip} for exactly
//   the eight names of kUnitStateNames), markers (1 to 3 "TeamMarker" children; exactly 3 for the
//   air strike, whose signal lights are children 3 and 4).
//   The clips of "Running", "Walk" and "Idle" loop; the others play once.
//
// battlefields.json: { "battlefields": [ entry, ... ] }, at least eight, each holding exactly:
//   name (unique), theme, groundColor, obstacleColor ([r,g,b,a]), ground ({minX, maxX, minZ, maxZ}),
//   obstacles ([{center: [x, z], size: [w, h, d], yaw: degrees}], at most 8, centres on the
//   ground), playerBase ([x, z], z < 0), enemyBase ([x, z], z > 0). A base and its base point
//   (1.1 further out along z, where the other side's units head) lie at least 0.5 inside the
//   ground and clear of every obstacle.

#include <filesystem>
#include <vector>

#include "content/ContentSpecs.h"

namespace game {

/// The unit kinds of a units.json file, in file order. Throws ContentError.
std::vector<UnitSpec> loadUnits(const std::filesystem::path& file);

/// The battlefields of a battlefields.json file, in file order. Throws ContentError.
std::vector<BattlefieldSpec> loadBattlefields(const std::filesystem::path& file);

/// How far beyond its base the point lies that the other side's units run to (world units, along z).
inline constexpr float kBasePointOffset = 1.1f;
/// The least distance of a base or a base point from the ground's edges and from obstacles.
inline constexpr float kBaseMargin = 0.5f;

}  // namespace game
