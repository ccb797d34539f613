#pragma once
// The content data as the loader hands it over: one record per unit kind and per battlefield,
// already checked (see ContentLoader.h for the rules).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Animation.h"
#include "platform/Math.h"
#include "setup/UnitsData.h"

namespace game {

class Character;
class Hazard;

/// The muzzle flash a gunman carries as a child: shown only while a shot is fired.
struct GunBlastSpec {
    engine::Vec3 offset;  ///< from the unit's origin in its own frame (+z ahead), world units
    engine::Color color;  ///< tint of the flash
};

/// One unit kind of units.json.
struct UnitSpec {
    unitIdentification id = unitIdentification::karate;     ///< from `kind`
    std::string kind;                                       ///< identifier name ("twoHanded")
    std::string className;                                  ///< behaviour class: "Character" or one of the unit classes
    UnitsData::unitType type = UnitsData::unitType::melee;  ///< broad class, for the campaign generator
    bool light = false;                                     ///< light melee mark of the catalogue

    /// The kind's unit-class component with every content value of its field list read from the
    /// entry (the template gets a copy): Character's values (lives, damage, spwanTime...) and the
    /// class's own (maxApprochAttack, isRifle, atackFreq2...).
    std::shared_ptr<const Character> values;

    float speed = 0;             ///< agent top speed, units per second
    float stoppingDistance = 0;  ///< agent halts this far from its target, below minAttackDistance
    float radius = 0;            ///< agent and capsule radius, world units
    float height = 0;            ///< capsule height, caps included (>= 2 x radius)

    std::vector<engine::AnimationClip> clips;   ///< file order; at least one name contains "Attack"
    std::vector<engine::AnimatorState> states;  ///< the eight state names, each onto one of `clips`
    int markers = 1;                            ///< "TeamMarker" children (1 to 3; the air strike has 3)

    // What the class's references are made from (see ContentLoader.h for which class reads which).
    std::string hazard;           ///< the projectiles.json template the class puts on the field; "" for none
    std::optional<GunBlastSpec> gunBlast;  ///< gunmen: the muzzle flash child

    /// The word that picks the clip the unit's blow is timed by (its class's blowClip).
    std::string_view attackClipWord() const;
    /// Length of the first clip whose name contains attackClipWord() (what the unit's blow timing uses).
    float attackClipLength() const;
    /// The pause after a melee blow, as the class's decision loop takes it (AttackFreq unless the class says otherwise).
    float pauseAfterBlow() const;
    /// Seconds from one decision to the next while striking in melee: attack clip / 3 + pause + agentFreq.
    float blowCycle() const;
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

/// A trigger volume: a sphere or a box (turned with its object about +y).
struct TriggerSpec {
    bool box = false;   ///< a BoxCollider rather than a SphereCollider
    float radius = 0;   ///< sphere radius, world units
    engine::Vec3 size;  ///< box width, height, depth, world units
};

/// A visible part of a hazard: a child object with a Renderer.
struct LookSpec {
    std::string mesh;         ///< the client's shape name ("shell", "mine"...)
    engine::Color color;      ///< tint
    engine::Vec3 offset;      ///< local position under the hazard, world units
    engine::Vec3 scale;       ///< local scale (> 0)
    bool teamMarker = false;  ///< tagged "TeamMarker": takes the laying side's colour (mines)
};

/// A visible effect object a hazard clones (a gas cloud, a frost blast, a vortex).
struct EffectSpec {
    std::string name;     ///< unique among the effects and hazards
    std::string mesh;     ///< the client's shape name
    engine::Color color;  ///< tint
    engine::Vec3 scale;   ///< local scale (> 0)
    float playTime = 0;   ///< seconds a one-shot effect plays before hiding itself; 0: no one-shot, it
                          ///< shows until the hazard that cloned it destroys it
};

/// An object a unit throws, places or leaves on the field: one of the seven hazard classes.
struct HazardSpec {
    std::string name;       ///< unique; what unit entries name it by
    std::string className;  ///< one of the seven hazard classes (ContentLoader.h lists them)
    /// A component of the class holding every content value of its field list as read from the
    /// entry (the template gets a copy): damage, lifetime, arming delay, flags.
    std::shared_ptr<const Hazard> values;
    std::string effect;  ///< smokeBall Explosion, agonyHole/VortexHole vortexEffect (effects); LandMine Explosion
                         ///< (an ArtileryProjectile hazard); "" for the others
    TriggerSpec trigger;
    std::vector<LookSpec> looks;  ///< children in order; hidden when a shell or gas ball goes off
};

/// The content of projectiles.json.
struct ProjectileSpecs {
    std::string file;                 ///< the file they were read from, for messages
    std::vector<EffectSpec> effects;  ///< file order
    std::vector<HazardSpec> hazards;  ///< file order

    /// The hazard named `name`, or nullptr.
    const HazardSpec* findHazard(std::string_view name) const;
    /// The effect named `name`, or nullptr.
    const EffectSpec* findEffect(std::string_view name) const;
};

/// The eight animation state names every unit maps onto its clips, in this order.
inline constexpr const char* kUnitStateNames[] = {"Running", "Walk", "Idle", "Attacking",
                                                  "Block",   "Die",  "Win",  "Crouch"};

}  // namespace game
