#pragma once
// The behaviour classes the content may name, in two tables that the loader checks entries
// against and the template builder builds from: the unit classes of units.json and the hazard
// classes of projectiles.json.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentSpecs.h"
#include "platform/GameObject.h"
#include "setup/UnitsData.h"

namespace game {

class Character;
class Hazard;

/// What a class's field list names: its content values (read from the content with the limits
/// written beside them) and its object references, in list order.
struct ClassFields {
    std::vector<std::string_view> values;
    std::vector<std::string_view> objects;
    bool hasValue(std::string_view name) const;
    bool hasObject(std::string_view name) const;
};

/// One unit class: how its component is made and what its units.json entry holds beyond the
/// content values of its field list, which the class's header is the one description of (a
/// `maxApprochAttack` there is read and checked against minAttackDistance, a `gunBlast` object
/// is the muzzle flash read from the entry's gunBlast field).
struct UnitClassRule {
    std::string_view name;         ///< as units.json spells it and typeName() reports it
    std::string_view hazardField;  ///< the entry field naming its template ("Projectile", "bomb"...); "" for none
    std::array<std::string_view, 2> hazardClasses;  ///< the hazard classes that field accepts ("" for a free slot)
    /// The only kind whose entry names the template (the air strike's bomb on the plain class); none: every kind.
    std::optional<unitIdentification> hazardKind;
    /// A flag of the field list that switches `switchedFields` on: they are read only where it is true.
    std::string_view switchFlag;
    std::array<std::string_view, 2> switchedFields;
    bool ownDamage = true;  ///< strikes with its own damage (false: its hazard carries the damage)
    std::string_view blowClip = "Attack";  ///< the word that picks the clip its blow is timed by
    /// A fresh component of the class, not attached (the loader fills its field list's values).
    std::unique_ptr<Character> (*make)() = nullptr;

    /// Whether the template field accepts a hazard of class `hazardClass`.
    bool accepts(std::string_view hazardClass) const;
    /// "an ArtileryProjectile or a smokeBall", for messages.
    std::string acceptedText() const;
    /// What the class's field list names.
    ClassFields fields() const;
    /// Whether `field` is one of the fields the switch flag switches on.
    bool switched(std::string_view field) const;
};

/// Character first, then the eleven unit classes.
std::span<const UnitClassRule> unitClassRules();
/// The rule of the unit class `name`, or nullptr.
const UnitClassRule* findUnitClass(std::string_view name);

/// One hazard class: how its component is made and wired. The values it reads from its
/// projectiles.json entry are its field list's content values, each with its limit.
struct HazardClassRule {
    std::string_view name;         ///< as projectiles.json spells it
    bool arming = false;           ///< its collider starts disabled and arms on a timer
    std::string_view effectField;  ///< "Explosion" or "vortexEffect"; "" for none
    bool effectIsHazard = false;   ///< the effect field names an ArtileryProjectile hazard rather than an effect
    /// A fresh component of the class, not attached (the loader fills its field list's values).
    std::unique_ptr<Hazard> (*make)() = nullptr;
};

/// The seven hazard classes.
std::span<const HazardClassRule> hazardClassRules();
/// The rule of the hazard class `name`, or nullptr.
const HazardClassRule* findHazardClass(std::string_view name);

}  // namespace game
