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
#include "units/Projectiles.h"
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
Hazard& addHazard(GameObject& t) {
    return t.addComponent<H>();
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
// clang-format on

void configureShell(Hazard& h, const HazardSpec& s, const GameObject*) {
    auto& p = static_cast<ArtileryProjectile&>(h);
    p.damage = s.damage;
    p.destroyAfter = s.destroyAfter;
    p.enableTriggerTime = s.enableTriggerTime;
    p.isLandManie = s.isLandManie;
    p.isAirStrike = s.isAirStrike;
}

void configureGas(Hazard& h, const HazardSpec& s, const GameObject* effect) {
    auto& g = static_cast<smokeBall&>(h);
    g.damage = s.damage;
    g.destroyAfter = s.destroyAfter;
    g.enableTriggerTime = s.enableTriggerTime;
    g.Explosion = effect;
}

void configureThunder(Hazard& h, const HazardSpec& s, const GameObject*) {
    auto& t = static_cast<ThunderBall&>(h);
    t.damage = s.damage;
    t.destroyAfter = s.destroyAfter;
}

void configureFrostBall(Hazard& h, const HazardSpec& s, const GameObject*) {
    static_cast<FreezerBall&>(h).damage = s.damage;
}

void configureFrostField(Hazard& h, const HazardSpec& s, const GameObject* effect) {
    auto& a = static_cast<agonyHole&>(h);
    a.damage = s.damage;
    a.vortexEffect = effect;
}

void configureHole(Hazard& h, const HazardSpec&, const GameObject* effect) {
    static_cast<VortexHole&>(h).vortexEffect = effect;
}

void configureMine(Hazard& h, const HazardSpec&, const GameObject* effect) {
    static_cast<LandMine&>(h).Explosion = effect;
}

// Gas acts at every physics step (50 a second): its damage is kept to a small per-step amount.
// clang-format off
const HazardClassRule kHazardClasses[] = {
    {"ArtileryProjectile", 100000, true,  true,  true,  "",             false, &addHazard<ArtileryProjectile>, &configureShell},
    {"smokeBall",          50,     true,  true,  false, "Explosion",    false, &addHazard<smokeBall>,          &configureGas},
    {"ThunderBall",        100000, true,  false, false, "",             false, &addHazard<ThunderBall>,        &configureThunder},
    {"FreezerBall",        1000,   false, false, false, "",             false, &addHazard<FreezerBall>,        &configureFrostBall},
    {"agonyHole",          1000,   false, false, false, "vortexEffect", false, &addHazard<agonyHole>,          &configureFrostField},
    {"VortexHole",         0,      false, false, false, "vortexEffect", false, &addHazard<VortexHole>,         &configureHole},
    {"LandMine",           0,      false, false, false, "Explosion",    true,  &addHazard<LandMine>,           &configureMine},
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
