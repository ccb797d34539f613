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
    unitIdentification id = unitIdentification::karate;     ///< from `kind`
    std::string kind;                                       ///< identifier name ("twoHanded")
    std::string className;                                  ///< behaviour class; "Character" for every kind so far
    UnitsData::unitType type = UnitsData::unitType::melee;  ///< broad class, for the campaign generator
    bool light = false;                                     ///< light melee mark of the catalogue

    float lives = 0;              ///< hit points (> 0)
    float damage = 0;             ///< lives taken by one blow (>= 0; 0 never strikes)
    float minAttackDistance = 0;  ///< strikes when the target is closer, world units
    float AttackFreq = 0;         ///< pause after each blow, seconds
    float agentFreq = 0;          ///< seconds between two decisions
    float spwanTime = 0;          ///< deployment interval, seconds
    float belief = 0;             ///< resistance to conversion
    float freezAmount = 0;        ///< freeze budget
    float electricityFactor = 1;  ///< divides lightning damage (> 0)
    bool isEvil = false;          ///< dies with the skull, never bursts
    engine::Color myColor;        ///< body tint and burst-death colour

    float speed = 0;             ///< agent top speed, units per second
    float stoppingDistance = 0;  ///< agent halts this far from its target, below minAttackDistance
    float radius = 0;            ///< agent and capsule radius, world units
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
inline constexpr const char* kUnitStateNames[] = {"Running", "Walk", "Idle", "Attacking",
                                                  "Block",   "Die",  "Win",  "Crouch"};

}  // namespace game
