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

template <class K>
std::unique_ptr<Character> makeUnit() {
    return std::make_unique<K>();
}

template <class H>
std::unique_ptr<Hazard> makeHazard() {
    return std::make_unique<H>();
}

// clang-format off
const UnitClassRule kUnitClasses[] = {
    // name       template field   accepted hazard classes                band   gun    own damage  made by
    {"Character", "airStrikeBomb", {"ArtileryProjectile", ""},             false, false, true,  &makeUnit<Character>},
    {"GanMan",    "",              {},                                     true,  true,  true,  &makeUnit<GanMan>},
    {"RifleMan",  "",              {},                                     true,  true,  true,  &makeUnit<RifleMan>},
    {"Hammer",    "",              {},                                     false, false, true,  &makeUnit<Hammer>},
    {"Artilery",  "Projectile",    {"ArtileryProjectile", "smokeBall"},    true,  false, false, &makeUnit<Artilery>},
    {"Freezer2",  "Projectile",    {"FreezerBall", ""},                    true,  false, false, &makeUnit<Freezer2>},
    {"Pitcher",   "Projectile",    {"ThunderBall", ""},                    true,  false, false, &makeUnit<Pitcher>},
    {"Freezer",   "Projectile",    {"agonyHole", ""},                      true,  false, false, &makeUnit<Freezer>},
    {"Mage",      "",              {},                                     false, false, true,  &makeUnit<Mage>},
    {"Vortex",    "vortexHole",    {"VortexHole", ""},                     false, false, false, &makeUnit<Vortex>},
    {"Kamikazi",  "bomb",          {"ArtileryProjectile", ""},             false, false, true,  &makeUnit<Kamikazi>},
    {"LandMiner", "Mine",          {"LandMine", ""},                       false, false, true,  &makeUnit<LandMiner>},
};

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
    for (std::string_view c : hazardClasses)
        if (!c.empty() && c == hazardClass) return true;
    return false;
}

std::string UnitClassRule::acceptedText() const {
    std::string out;
    for (std::string_view c : hazardClasses) {
        if (c.empty()) continue;
        out += (out.empty() ? "" : " or ") +
               std::string(std::string_view("AEIOUaeiou").find(c[0]) != std::string_view::npos ? "an " : "a ") +
               std::string(c);
    }
    return out;
}

std::span<const UnitClassRule> unitClassRules() { return kUnitClasses; }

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
