/*
 * Keeps two constant tables, one of unit classes and one of hazard classes, and answers questions
 * about their rows. A caller finds a row by name, asks it which hazards it accepts or which fields
 * it has, and calls its make pointer for a fresh component. The field names are not in the tables:
 * fields() builds a throwaway component and collects what its visitFields reports. The tables are
 * static and constant, so the spans and row pointers handed out stay valid for the whole run.
 */
#include "content/UnitClasses.h"

#include <string>

#include "units/Artilery.h"
#include "units/Freezer.h"
#include "units/Freezer2.h"
#include "units/GanMan.h"
#include "units/Hammer.h"
#include "units/Kamikazi.h"
#include "units/LandMiner.h"
#include "units/Mage.h"
#include "units/Pitcher.h"
#include "units/LandMine.h"
#include "units/VortexHole.h"
#include "units/agonyHole.h"
#include "units/FreezerBall.h"
#include "units/ThunderBall.h"
#include "units/smokeBall.h"
#include "units/ArtileryProjectile.h"
#include "units/RifleMan.h"
#include "units/Vortex.h"

namespace game {

using engine::GameObject;

namespace {

// Gives each table row a plain function pointer with one common type. The returned pointer
// converts from K to its base, so K must derive from Character (or be it) and have a default
// constructor.
template <class K>
std::unique_ptr<Character> makeUnit() {
    return std::make_unique<K>();
}

template <class H>
std::unique_ptr<Hazard> makeHazard() {
    return std::make_unique<H>();
}

// clang-format off
constexpr auto kAirStrike = unitIdentification::airstrike;

// Rows are positional and must follow the member order of UnitClassRule. Lookup stops at the first
// matching name, so names must be unique, and the "Character" row must stay because
// classFieldNames in the loader uses it without a null check.
const UnitClassRule kUnitClasses[] = {
    // name, template field, its hazard classes, only for, switch and switched fields, own damage, blow clip
    {"Character", "airStrikeBomb", {"ArtileryProjectile", ""},          kAirStrike, "", {},                                         true,  "Attack",    &makeUnit<Character>},
    {"GanMan",    "",              {},                                  {},         "isRifle", {"maxAttackNumber", "rechargeTime"}, true,  "Attack",    &makeUnit<GanMan>},
    {"RifleMan",  "",              {},                                  {},         "", {},                                         true,  "Attack",    &makeUnit<RifleMan>},
    {"Hammer",    "",              {},                                  {},         "", {},                                         true,  "Attack",    &makeUnit<Hammer>},
    {"Artilery",  "Projectile",    {"ArtileryProjectile", "smokeBall"}, {},         "", {},                                         false, "Attack",    &makeUnit<Artilery>},
    {"Freezer2",  "Projectile",    {"FreezerBall", ""},                 {},         "", {},                                         false, "Attack",    &makeUnit<Freezer2>},
    {"Pitcher",   "Projectile",    {"ThunderBall", ""},                 {},         "", {},                                         false, "Attack",    &makeUnit<Pitcher>},
    {"Freezer",   "Projectile",    {"agonyHole", ""},                   {},         "", {},                                         false, "Attack",    &makeUnit<Freezer>},
    {"Mage",      "",              {},                                  {},         "", {},                                         true,  "Attack",    &makeUnit<Mage>},
    {"Vortex",    "vortexHole",    {"VortexHole", ""},                  {},         "", {},                                         false, "Attack",    &makeUnit<Vortex>},
    {"Kamikazi",  "bomb",          {"ArtileryProjectile", ""},          {},         "", {},                                         true,  "Attack",    &makeUnit<Kamikazi>},
    {"LandMiner", "Mine",          {"LandMine", ""},                    {},         "", {},                                         true,  "Attacking", &makeUnit<LandMiner>},
};

// The names must match the hazardClasses spellings in the unit table exactly, since accepts
// compares plain text. A row renamed here alone would be refused by the template field of the
// units that use it.
const HazardClassRule kHazardClasses[] = {
    // name                arming  effect field    effect is a hazard  made by
    {"ArtileryProjectile", true,   "",             false,              &makeHazard<ArtileryProjectile>},
    {"smokeBall",          true,   "Explosion",    false,              &makeHazard<smokeBall>},
    {"ThunderBall",        false,  "",             false,              &makeHazard<ThunderBall>},
    {"FreezerBall",        false,  "",             false,              &makeHazard<FreezerBall>},
    {"agonyHole",          false,  "vortexEffect", false,              &makeHazard<agonyHole>},
    {"VortexHole",         false,  "vortexEffect", false,              &makeHazard<VortexHole>},
    {"LandMine",           false,  "Explosion",    true,               &makeHazard<LandMine>},
};
// clang-format on

}  // namespace

bool UnitClassRule::accepts(std::string_view hazardClass) const {
    // Free slots are skipped, so an empty class name is not accepted by a class that takes one
    // hazard or none.
    for (std::string_view c : hazardClasses)
        if (!c.empty() && c == hazardClass) return true;
    return false;
}

std::string UnitClassRule::acceptedText() const {
    std::string out;
    for (std::string_view c : hazardClasses) {
        if (c.empty()) continue;
        // The article follows the first letter alone, so "agonyHole" gives "an agonyHole" and
        // "LandMine" gives "a LandMine". Reading c[0] is valid because empty slots were skipped
        // just above.
        out += (out.empty() ? "" : " or ") +
               std::string(std::string_view("AEIOUaeiou").find(c[0]) != std::string_view::npos ? "an " : "a ") +
               std::string(c);
    }
    return out;
}

bool ClassFields::hasValue(std::string_view name) const {
    for (std::string_view v : values)
        if (v == name) return true;
    return false;
}

bool ClassFields::hasObject(std::string_view name) const {
    for (std::string_view o : objects)
        if (o == name) return true;
    return false;
}

// Sorts the visited names into values and objects and ignores limits and contents. The component
// dies at the end of the make() statement while the collected views live on, so field names must
// be text that outlives it, such as string literals. Each call builds a new component, so keep the
// result when several questions follow.
ClassFields UnitClassRule::fields() const {
    struct List : engine::FieldVisitor {
        ClassFields out;
        void number(std::string_view n, float&, const engine::Limit&) override { out.values.push_back(n); }
        void integer(std::string_view n, int32_t&, const engine::Limit&) override { out.values.push_back(n); }
        void flag(std::string_view n, bool&) override { out.values.push_back(n); }
        void color(std::string_view n, engine::Color&) override { out.values.push_back(n); }
        void object(std::string_view n, engine::ObjectRef&) override { out.objects.push_back(n); }
    } list;
    make()->visitFields(list);
    return list.out;
}

// Without a switch flag no field counts as switched, and a free slot matches nothing. For GanMan
// "rechargeTime" gives true; for RifleMan the same name gives false.
bool UnitClassRule::switched(std::string_view field) const {
    if (switchFlag.empty()) return false;
    for (std::string_view f : switchedFields)
        if (!f.empty() && f == field) return true;
    return false;
}

std::span<const UnitClassRule> unitClassRules() { return kUnitClasses; }

// Matches the exact spelling, case included. The pointer leads into the static table, so the
// caller must not free it.
const UnitClassRule* findUnitClass(std::string_view name) {
    for (const UnitClassRule& r : kUnitClasses)
        if (r.name == name) return &r;
    return nullptr;
}

std::span<const HazardClassRule> hazardClassRules() { return kHazardClasses; }

const HazardClassRule* findHazardClass(std::string_view name) {
    for (const HazardClassRule& r : kHazardClasses)
        if (r.name == name) return &r;
    return nullptr;
}

}  // namespace game
