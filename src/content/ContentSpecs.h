#pragma once
// The content data as the loader hands it over: one record per unit kind and per battlefield,
// already checked (see ContentLoader.h for the rules).

#include <string>
#include <vector>

#include "platform/Animation.h"
#include "platform/Math.h"
#include "setup/UnitsData.h"

namespace game {

/// One unit kind of units.json.
struct UnitSpec {
    unitIdentification id = unitIdentification::karate;  ///< from `kind`
    std::string kind;                                     ///< identifier name ("twoHanded")
    std::string className;                                ///< behaviour class; "Character" for every kind so far
    UnitsData::unitType type = UnitsData::unitType::melee;
    bool light = false;                                   ///< light melee mark of the catalogue

    // Character values (seconds, world units, hit points).
    float lives = 0, damage = 0, minAttackDistance = 0, AttackFreq = 0, agentFreq = 0, spwanTime = 0;
    float belief = 0, freezAmount = 0, electricityFactor = 1;
    bool isEvil = false;
    engine::Color myColor;

    // Body: agent and capsule.
    float speed = 0;             ///< units per second
    float stoppingDistance = 0;  ///< below minAttackDistance
    float radius = 0;            ///< agent and capsule radius
    float height = 0;            ///< capsule height, caps included (>= 2 x radius)

    std::vector<engine::AnimationClip> clips;   ///< file order; at least one name contains "Attack"
    std::vector<engine::AnimatorState> states;  ///< the eight state names, each onto one of `clips`
    int markers = 1;                            ///< "TeamMarker" children (1 to 3; the air strike has 3)

    /// Length of the first clip whose name contains "Attack" (what the unit's blow timing uses).
    float attackClipLength() const;
    /// Seconds from one decision to the next while striking: attack clip / 3 + AttackFreq + agentFreq.
    float blowCycle() const { return attackClipLength() / 3.0f + AttackFreq + agentFreq; }
};

/// A box on a battlefield, standing on the ground.
struct ObstacleSpec {
    float x = 0, z = 0;  ///< footprint centre, world units
    engine::Vec3 size;   ///< full width (x), height (y), depth (z), world units
    float yaw = 0;       ///< turn about +y, degrees
};

/// One battlefield environment of battlefields.json.
struct BattlefieldSpec {
    std::string name;   ///< unique
    std::string theme;  ///< the client's look ("meadow", "desert"...)
    engine::Color groundColor, obstacleColor;
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;  ///< walkable ground rectangle
    std::vector<ObstacleSpec> obstacles;
    float playerBaseX = 0, playerBaseZ = 0;  ///< "PlayerBasePlaceHolder" (z < 0)
    float enemyBaseX = 0, enemyBaseZ = 0;    ///< "EnemyBasePlaceHolder" (z > 0)
};

/// The eight animation state names every unit maps onto its clips, in this order.
inline constexpr const char* kUnitStateNames[] = {"Running", "Walk", "Idle", "Attacking", "Block", "Die", "Win", "Crouch"};

}  // namespace game
