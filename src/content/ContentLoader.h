#pragma once
// The loader of the game's three content files. It never guesses: every value is given in the file,
// and anything missing, of the wrong type, out of range, unknown or repeated is a ContentError
// naming the file, the entry (index and kind or name) and the field.
//
// units.json: { "units": [ entry, ... ] }, one entry for each of the 22 kinds exactly once; the
// file order is the catalogue order. An entry holds exactly these fields:
//   kind (identifier name), class (Character or a unit class, below), type
//   (melee|ranged|magic|special|monster), light (bool), the content values of Character's field list
//   (battle/Character.h: spwanTime, lives, damage...; each within the limit written beside it there),
//   speed (>0), stoppingDistance
//   (>=0 and below minAttackDistance), radius (>0), height (>= 2 x radius), clips ({name: seconds},
//   in controller order, one name at least containing the class's blow clip word, "Attack" or for a
//   LandMiner "Attacking"),
//   states ({state: clip} for exactly the eight names of kUnitStateNames), markers (1 to 3
//   "TeamMarker" children; exactly 3 for the air strike, whose signal lights are children 3 and 4),
//   and the fields of its class, no others: the content values its own field list adds (the
//   class's header under units/, with their limits; a maxApprochAttack below minAttackDistance;
//   a switched field such as a GanMan's maxAttackNumber only with its switch, isRifle, true),
//   gunBlast ({offset: [x,y,z], color}) where that list holds the muzzle flash, and the template
//   field the class table names (UnitClasses.cpp: "Projectile", "bomb"..., a hazard of
//   projectiles.json of the classes it accepts; Character's airStrikeBomb for the air strike
//   only). A class whose hazard carries the damage has damage 0.
//   The medik and the air strike are of class Character: their routines start with its start-up.
//   The clips of "Running", "Walk" and "Idle" loop; the others play once.
//
// projectiles.json: { "effects": [ effect, ... ], "hazards": [ hazard, ... ] }, names unique
// across both lists.
//   effect: name, mesh, color, scale ([x,y,z] > 0), playTime (seconds >= 0: a one-shot effect that
//     hides itself after that long; 0 for none, the object shows until its hazard destroys it).
//   hazard: name, class (ArtileryProjectile|smokeBall|ThunderBall|FreezerBall|agonyHole|VortexHole|
//     LandMine), trigger ({shape: "sphere", radius} or {shape: "box", size: [w,h,d]}), looks (the
//     visible children: [{mesh, color, offset, scale, teamMarker}], teamMarker looks only and at
//     least one on a LandMine), and the fields of its class, no others:
//     ArtileryProjectile: damage, destroyAfter, enableTriggerTime (below destroyAfter), isLandManie,
//       isAirStrike (not both). smokeBall: damage (per physics step, at most 50), destroyAfter,
//       enableTriggerTime, Explosion (an effect). ThunderBall: damage, destroyAfter. FreezerBall:
//       damage. agonyHole: damage, vortexEffect (an effect). VortexHole: vortexEffect (an effect).
//     LandMine: Explosion (an ArtileryProjectile hazard). Each class's field list (units/Projectiles.h)
//     names its values with their limits.
//   The colliders of ArtileryProjectile and smokeBall templates start disabled (they arm on a
//   timer); the others are live from the start.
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

namespace content {

/// The effects and hazards of a projectiles.json file. Throws ContentError.
ProjectileSpecs loadProjectiles(const std::filesystem::path& file);

/// The unit kinds of a units.json file, in file order; their template fields name hazards of
/// `projectiles`. Throws ContentError.
std::vector<UnitSpec> loadUnits(const std::filesystem::path& file, const ProjectileSpecs& projectiles);

/// The battlefields of a battlefields.json file, in file order. Throws ContentError.
std::vector<BattlefieldSpec> loadBattlefields(const std::filesystem::path& file);

}  // namespace content

/// How far beyond its base the point lies that the other side's units run to (world units, along z).
inline constexpr float kBasePointOffset = 1.1f;
/// The least distance of a base or a base point from the ground's edges and from obstacles.
inline constexpr float kBaseMargin = 0.5f;

}  // namespace game
