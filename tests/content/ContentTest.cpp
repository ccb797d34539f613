// The content files, their loader and the templates and catalogue built from them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "common/BattleContext.h"
#include "battle/Character.h"
#include "content/ContentLoader.h"
#include "content/TemplateBuilder.h"
#include "content/UnitClasses.h"
#include "flow/Campaign.h"
#include "platform/Animation.h"
#include "platform/NavAgent.h"
#include "platform/OneShotEffect.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/ui/Popup.h"
#include "units/GanMan.h"
#include "battle/GlobalAudioManager.h"
#include "units/Kamikazi.h"
#include "units/LandMiner.h"
#include "units/LandMine.h"
#include "units/VortexHole.h"
#include "units/agonyHole.h"
#include "units/FreezerBall.h"
#include "units/ThunderBall.h"
#include "units/smokeBall.h"
#include "units/ArtileryProjectile.h"
#include "units/Thrower.h"
#include "units/Vortex.h"

using namespace testctx;
using game::UnitsData;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

using T = UnitsData::unitType;
// The catalogue's types in identifier order.
// clang-format off
const T kTypes[UnitsData::kKindCount] = {
    T::melee,   T::melee,   T::melee,   T::melee,   T::melee,   T::melee,   T::melee,   T::ranged,
    T::ranged,  T::ranged,  T::ranged,  T::magic,   T::ranged,  T::magic,   T::magic,   T::magic,
    T::special, T::special, T::monster, T::monster, T::special, T::special,
};
// The class each kind's template is built with, in identifier order.
const char* const kClasses[UnitsData::kKindCount] = {
    "Character", "Character", "Character", "Hammer",   "Character", "Character", "Character", "GanMan",
    "GanMan",    "Artilery",  "Artilery",  "Freezer2", "Pitcher",   "Mage",      "Freezer",   "Vortex",
    "Kamikazi",  "LandMiner", "Character", "Character", "Character", "Character",
};
// The shipped catalogue order: identifier order, but for the mage standing at position 11, where the
// first tutorial's enemy caster is taken from, and the freezer in its place. The campaign's candidate
// pools are scanned in this order, so moving a kind of a pool changes every generated army.
const unitIdentification kCatalogueOrder[UnitsData::kKindCount] = {
    K::karate,   K::heavy,    K::spear,   K::hammer,  K::twoHanded,  K::knight, K::brute,    K::hunter,
    K::ak47,     K::grenade,  K::gas,     K::mage,    K::thunder,    K::freezer, K::disruption, K::vortex,
    K::kamikazi, K::landmine, K::spider,  K::skeleton, K::medik,     K::airstrike,
};
// clang-format on

const char* const kContentFiles[] = {"units.json", "battlefields.json", "projectiles.json"};

// Reads a whole file by streaming its buffer into a string. A file that cannot be opened raises
// nothing here and gives an empty string, so the trouble shows up in the caller, for instance when
// the text is parsed as JSON.
std::string readText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder of its own under the system's temporary folder, removed afterwards.
struct TempDir {
    // The process number and a serial counted within the process together make the name: the
    // second folder made by process 4711 ends in "4711-2". Test processes running side by side
    // thus keep apart, and so do the cases of one test.
    fs::path path;
    TempDir() {
        static int serial = 0;
        path = fs::temp_directory_path() / ("sl-content-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(path);
    }
    // The overload taking an error code reports a failed removal through it instead of throwing. A
    // destructor is noexcept by default, so an exception leaving it would end the whole test
    // process.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // The stream is a temporary that dies at the end of this statement, which flushes and closes
    // the file. A load that follows at once therefore reads the complete text. Writing the same
    // name again replaces the earlier contents.
    void write(const std::string& name, const std::string& text) const { std::ofstream(path / name) << text; }
};

// Turns a load into text that the tests can search. A load that succeeds gives a phrase holding no
// file name, so a case expecting an error fails on it and prints that phrase. An exception other
// than ContentError passes through and fails the test by itself.
std::string loadError(const fs::path& dir) {
    try {
        game::GameContent::load(dir);
    } catch (const game::ContentError& e) {
        return e.what();
    }
    return "(loaded without an error)";
}

}  // namespace

// Walks the units in file order and holds each against the tables above, then compares the kinds
// in pairs. The size is asserted first because the loop uses its position as an index into
// kCatalogueOrder.
TEST(ContentTest, ShippedUnitsFollowTheCatalogueAndTheirRoles) {
    const auto& units = shippedContent().units();
    ASSERT_EQ(units.size(), static_cast<size_t>(UnitsData::kKindCount));
    float dearestSpawn = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        const game::UnitSpec& u = units[i];
        SCOPED_TRACE(u.kind);
        EXPECT_EQ(u.id, kCatalogueOrder[i]);
        // File position and identifier differ for two kinds, so the type and class tables are read
        // by identifier. At position 11 stands the mage, whose identifier is 13, and entry 13 of
        // kClasses is "Mage"; reading entry 11 would give the freezer's "Freezer2".
        const auto id = static_cast<size_t>(u.id);
        EXPECT_EQ(u.type, kTypes[id]);
        // Identifiers 0 to 2 are karate, heavy and spear, the kinds expected to carry the light
        // flag. The melee distance ranges below depend on that flag.
        EXPECT_EQ(u.light, id <= 2);
        EXPECT_EQ(u.className, kClasses[id]);
        EXPECT_EQ(u.values->isEvil, u.id == unitIdentification::skeleton);
        if (u.type == T::ranged) {
            EXPECT_GE(u.values->minAttackDistance, 6.0f);
            EXPECT_LE(u.values->minAttackDistance, 9.0f);
        }
        if (u.type == T::melee) {
            // The cheap crowds strike over their own front rank; the dearer melee kinds at arm's length.
            EXPECT_GE(u.values->minAttackDistance, u.light ? 2.0f : 1.2f);
            EXPECT_LE(u.values->minAttackDistance, u.light ? 2.6f : 1.6f);
        }
        EXPECT_GE(u.values->spwanTime, 1.5f);
        EXPECT_LE(u.values->spwanTime, 5.0f);
        EXPECT_GT(u.blowCycle(), 1.0f);
        // Kept for the check after the loops: the range test alone would pass if all the kinds
        // deployed quickly, while the maximum shows that the upper end of 5 seconds is really
        // reached.
        dearestSpawn = std::max(dearestSpawn, u.values->spwanTime);
    }
    // A dearer kind never deploys faster than a cheaper one.
    for (const auto& a : units)
        for (const auto& b : units) {
            // The comparison is strict, so two kinds of equal price may deploy at different
            // speeds. Both loops run over all the units, so a pair comes up in both orders and it
            // does not matter which of the two is the cheaper.
            if (game::Campaign::getUnitPrice(a.id) < game::Campaign::getUnitPrice(b.id)) {
                EXPECT_LE(a.values->spwanTime, b.values->spwanTime) << a.kind << " vs " << b.kind;
            }
        }
    // Together with the maximum below, this pins both ends of the deployment range: karate at 1.5
    // seconds and the slowest kind at 5.
    EXPECT_FLOAT_EQ(shippedContent().unit(unitIdentification::karate).values->spwanTime, 1.5f);
    EXPECT_FLOAT_EQ(dearestSpawn, 5.0f);
}

TEST(ContentTest, ShippedBattlefieldsAreEightDistinctFieldsAndOneForHugeBattles) {
    const auto& fields = shippedContent().battlefields();
    // The count has to stop the test when it is wrong, because the code below reads entries 0 to 7
    // in a loop and entry 8 directly.
    ASSERT_EQ(fields.size(), 9u);
    // A set drops repeats, so eight names and eight themes remain at the end just when no two of
    // the first eight fields share one. The ninth field is compared by name alone; its theme may
    // repeat.
    std::set<std::string> names, looks;
    for (size_t i = 0; i < 8; ++i) {
        const auto& b = fields[i];
        names.insert(b.name);
        looks.insert(b.theme);
        EXPECT_GE(b.obstacles.size(), 2u) << b.name;
        EXPECT_LE(b.obstacles.size(), 4u) << b.name;
        EXPECT_GT(b.enemyBaseZ - b.playerBaseZ, 25.0f) << b.name;
    }
    EXPECT_EQ(names.size(), 8u);
    EXPECT_EQ(looks.size(), 8u);
    // The studio's ninth field holds 8000 units a side with room to move: packed as tightly as
    // bodies fit they would cover at most 40 % of its ground.
    const auto& huge = fields[8];
    EXPECT_FALSE(names.count(huge.name));
    // Circles packed as tightly as possible cover about 0.9069 of a plane, so area times that,
    // divided by the area of a body of radius 0.35, is how many bodies fit. Two sides of 8000 make
    // 16000, and 2.5 times that is 40000, of which 16000 is 40 %. The ground must then exceed
    // roughly 16974 square units, about 130 by 130.
    const double area = (huge.maxX - huge.minX) * (huge.maxZ - huge.minZ);
    EXPECT_GT(area * 0.9069 / (3.14159 * 0.35 * 0.35), 2.5 * 16000.0) << huge.name;
}

// Neither side's half of a battlefield is its own: each field is its own image under the half-turn
// about the middle between the bases (ground, bases and every obstacle), so a mirror match offers
// both sides the same fight.
TEST(ContentTest, EveryBattlefieldLooksTheSameFromEitherBase) {
    constexpr float kTolerance = 1e-3f;
    for (const game::BattlefieldSpec& b : shippedContent().battlefields()) {
        SCOPED_TRACE(b.name);
        // A half-turn about the centre c sends a point p to 2c - p. With bases at z = -14 and z =
        // 16 the centre is z = 1, so an obstacle at z = 5 needs its image at z = -3. The centre
        // comes from the bases, not from the ground, which is why the ground is tested against it
        // next.
        const float cx = (b.playerBaseX + b.enemyBaseX) * 0.5f, cz = (b.playerBaseZ + b.enemyBaseZ) * 0.5f;
        // The two edges of the ground add up to twice its middle, so comparing the sums tests the
        // centring without a division.
        EXPECT_NEAR(b.minX + b.maxX, 2 * cx, kTolerance) << "the ground is not centred on the bases' middle";
        EXPECT_NEAR(b.minZ + b.maxZ, 2 * cz, kTolerance) << "the ground is not centred on the bases' middle";
        for (size_t i = 0; i < b.obstacles.size(); ++i) {
            const game::ObstacleSpec& o = b.obstacles[i];
            // A box turned half round is the same box, so its image keeps its size and its yaw.
            const bool imaged = std::any_of(b.obstacles.begin(), b.obstacles.end(), [&](const game::ObstacleSpec& m) {
                // All the properties have to match on the same candidate, or two different
                // obstacles could each supply half of an image. The yaw goes through
                // std::remainder, which gives the signed distance to the nearest multiple of 180:
                // 170 and -10 differ by 180 and give 0, and a difference of 179.9995 gives
                // -0.0005, where fmod would leave nearly 180.
                return std::abs(m.x - (2 * cx - o.x)) < kTolerance && std::abs(m.z - (2 * cz - o.z)) < kTolerance &&
                       std::abs(m.size.x - o.size.x) < kTolerance && std::abs(m.size.y - o.size.y) < kTolerance &&
                       std::abs(m.size.z - o.size.z) < kTolerance &&
                       std::abs(std::remainder(m.yaw - o.yaw, 180.0f)) < kTolerance;
            });
            EXPECT_TRUE(imaged) << "obstacles[" << i << "] at (" << o.x << ", " << o.z << ") has no image at ("
                                << 2 * cx - o.x << ", " << 2 * cz - o.z << ")";
        }
    }
}

// Changes one thing in a shipped file, loads the folder and searches the error text for the pieces
// that lead a content author to the spot. The pieces are matched as substrings, so the wording
// around them may change but the entry label, the field name and the named reason may not.
TEST(ContentTest, BrokenInputsNameTheFileEntryAndField) {
    struct Case {
        const char* file;
        std::function<void(Json&)> mutate;
        std::vector<std::string> expect;
    };
    // The helpers spell out Json& as their return type. Without it a lambda returns a copy, the
    // mutation would change that copy, and the document written to disk would still be the intact
    // one.
    auto units = [](Json& d) -> Json& { return d["units"]; };
    auto fields = [](Json& d) -> Json& { return d["battlefields"]; };
    auto hazards = [](Json& d) -> Json& { return d["hazards"]; };
    // The shipped hazards by name, so that a case names what it breaks.
    auto hazard = [&](Json& d, const char* name) -> Json& {
        // The name is looked up in the document being changed, so the order of the hazards in the
        // file does not matter. The units are addressed by position instead, and their cases
        // depend on the shipped catalogue order.
        for (Json& h : hazards(d))
            if (h["name"] == name) return h;
        // Mutations run outside loadError, so this exception leaves the test body and fails the
        // test. A renamed hazard is therefore noticed at once rather than leaving a case that
        // breaks nothing.
        throw std::runtime_error(std::string("no shipped hazard ") + name);
    };
    // The first case, traced: "lives" is erased from units[3], the hammer, and the message must
    // then hold units.json, units[3] (hammer), "lives" and missing. The label uses the entry as
    // changed, so renaming units[1] to karate makes it units[1] (karate). To add a case, break a
    // single rule, because a second fault could be the one reported.
    const std::vector<Case> cases = {
        {"units.json", [&](Json& d) { units(d)[3].erase("lives"); }, {"units[3] (hammer)", "\"lives\"", "missing"}},
        {"units.json",
         [&](Json& d) { units(d)[0]["damage"] = "strong"; },
         {"units[0] (karate)", "\"damage\"", "must be a number"}},
        {"units.json",
         [&](Json& d) { units(d)[5]["spwanTime"] = 0; },
         {"units[5] (knight)", "\"spwanTime\"", "above 0"}},
        {"units.json", [&](Json& d) { units(d)[1]["damage"] = -1; }, {"units[1] (heavy)", "\"damage\"", "from 0"}},
        {"units.json", [&](Json& d) { units(d)[2]["kind"] = "ninja"; }, {"units[2]", "\"kind\"", "ninja"}},
        {"units.json",
         [&](Json& d) { units(d)[4]["class"] = "Wizard"; },
         {"units[4] (twoHanded)", "\"class\"", "Wizard"}},
        {"units.json", [&](Json& d) { units(d)[6]["type"] = "flying"; }, {"units[6] (brute)", "\"type\"", "flying"}},
        {"units.json",
         [&](Json& d) { units(d)[1]["kind"] = "karate"; },
         {"units[1] (karate)", "duplicate kind", "units[0]"}},
        {"units.json",
         [&](Json& d) { units(d)[7]["stoppingDistance"] = units(d)[7]["minAttackDistance"]; },
         {"units[7] (hunter)", "\"stoppingDistance\"", "below minAttackDistance"}},
        {"units.json",
         [&](Json& d) {
             // Two edits are needed for one fault. Erasing the attack clip alone could leave the
             // Attacking state naming a clip that is gone, which is a different error, so the
             // state is moved to the running clip first to last and what remains is the lack of a
             // clip with "Attack" in its name.
             units(d)[0]["clips"].erase("karate_Attack");
             units(d)[0]["states"]["Attacking"] = "karate_Run";
         },
         {"units[0] (karate)", "\"clips\"", "Attack"}},
        {"units.json", [&](Json& d) { units(d)[0]["states"]["Win"] = "karate_Dance"; }, {"\"states\"", "karate_Dance"}},
        {"units.json", [&](Json& d) { units(d)[0]["states"].erase("Crouch"); }, {"\"states\"", "Crouch"}},
        {"units.json",
         [&](Json& d) { units(d)[0]["AttackFrq"] = 1; },
         {"units[0] (karate)", "\"AttackFrq\"", "not a known field"}},
        {"units.json", [&](Json& d) { units(d)[21]["markers"] = 2; }, {"units[21] (airstrike)", "\"markers\""}},
        {"units.json", [&](Json& d) { units(d)[0]["markers"] = 1.5; }, {"\"markers\"", "whole number"}},
        {"units.json", [&](Json& d) { units(d).erase(20); }, {"medik", "no entry"}},
        {"units.json",
         [&](Json& d) {
             // A braced list of plain numbers becomes a JSON array, here with three entries where
             // the colour needs four.
             units(d)[0]["myColor"] = {1, 0, 0};
         },
         {"\"myColor\"", "4 numbers"}},
        {"units.json", [&](Json& d) { units(d)[0]["height"] = 0.5; }, {"\"height\"", "twice the radius"}},
        {"units.json", [&](Json& d) { units(d)[0]["light"] = 1; }, {"\"light\"", "true or false"}},
        // The unit classes' own fields and their references into projectiles.json.
        {"units.json",
         [&](Json& d) { units(d)[9]["Projectile"] = "nothing"; },
         {"units[9] (grenade)", "\"Projectile\"", "nothing", "projectiles.json"}},
        {"units.json",
         [&](Json& d) { units(d)[9]["Projectile"] = "frostBall"; },
         {"units[9] (grenade)", "\"Projectile\"", "FreezerBall", "an ArtileryProjectile or a smokeBall"}},
        {"units.json",
         [&](Json& d) { units(d)[17]["Mine"] = "grenadeShell"; },
         {"units[17] (landmine)", "\"Mine\"", "LandMine"}},
        {"units.json",
         [&](Json& d) { units(d)[7].erase("gunBlast"); },
         {"units[7] (hunter)", "\"gunBlast\"", "missing"}},
        {"units.json",
         [&](Json& d) { units(d)[7]["rechargeTime"] = 2; },
         {"units[7] (hunter)", "\"rechargeTime\"", "isRifle"}},
        {"units.json",
         [&](Json& d) { units(d)[8]["maxApprochAttack"] = units(d)[8]["minAttackDistance"]; },
         {"units[8] (ak47)", "\"maxApprochAttack\"", "below minAttackDistance"}},
        {"units.json",
         [&](Json& d) { units(d)[3]["bomb"] = "kamikaziBomb"; },
         {"units[3] (hammer)", "\"bomb\"", "not a field of the class Hammer"}},
        {"units.json",
         [&](Json& d) { units(d)[0]["airStrikeBomb"] = "airStrikeBomb"; },
         {"units[0] (karate)", "\"airStrikeBomb\"", "read only for the kind \"airstrike\""}},
        {"units.json",
         [&](Json& d) { units(d)[20]["class"] = "Hammer"; },
         {"units[20] (medik)", "\"class\"", "Character"}},
        {"units.json",
         [&](Json& d) {
             // A braced list of pairs that begin with a string becomes a JSON object, so the kind
             // is left with a single clip. Its name contains "Attack" but not "Attacking", which
             // this kind needs as well, so the general rule for attack clips is met and the
             // stricter one is not.
             units(d)[17]["clips"] = {{"landmine_Attack", 1.0}};
             // The states are pointed at the one remaining clip so that none of them names a clip
             // that has been dropped. The binding refers to the stored value, so assigning to it
             // changes the document.
             for (auto& [state, clip] : units(d)[17]["states"].items()) clip = "landmine_Attack";
         },
         {"units[17] (landmine)", "\"clips\"", "\"Attacking\""}},
        {"units.json", [&](Json& d) { units(d)[16].erase("bomb"); }, {"units[16] (kamikazi)", "\"bomb\"", "missing"}},
        {"units.json",
         [&](Json& d) { units(d)[12]["damage"] = 170; },
         {"units[12] (thunder)", "\"damage\"", "must be 0"}},
        // projectiles.json
        {"projectiles.json",
         [&](Json& d) { hazard(d, "grenadeShell").erase("damage"); },
         {"(grenadeShell)", "\"damage\"", "missing"}},
        {"projectiles.json",
         [&](Json& d) { hazard(d, "gasBall")["damage"] = 80; },
         {"(gasBall)", "\"damage\"", "at most 50"}},
        {"projectiles.json",
         [&](Json& d) { hazard(d, "grenadeShell")["enableTriggerTime"] = 9; },
         {"(grenadeShell)", "\"enableTriggerTime\"", "below destroyAfter"}},
        {"projectiles.json",
         [&](Json& d) { hazard(d, "frostBall")["class"] = "IceBall"; },
         {"(frostBall)", "\"class\"", "IceBall"}},
        {"projectiles.json",
         [&](Json& d) { hazard(d, "frostBall")["destroyAfter"] = 2; },
         {"(frostBall)", "\"destroyAfter\"", "not a field of the class FreezerBall"}},
        {"projectiles.json",
         [&](Json& d) { hazard(d, "thunderBolt")["destroyAftr"] = 1; },
         {"(thunderBolt)", "\"destroyAftr\"", "not a known field"}},
        {"projectiles.json",
         [&](Json& d) { hazard(d, "frostField")["damage"] = 1001; },
         {"(frostField)", "\"damage\"", "at most 1000"}},
        {"projectiles.json",
         [&](Json& d) {
             // This replaces the whole trigger object. A radius is supplied so that the unknown
             // shape is what the message has to be about.
             hazard(d, "thunderBolt")["trigger"] = {{"shape", "cone"}, {"radius", 1}};
         },
         {"(thunderBolt), trigger", "\"shape\"", "cone"}},
        {"projectiles.json",
         [&](Json& d) { hazard(d, "frostField")["trigger"].erase("size"); },
         {"(frostField), trigger", "\"size\"", "missing"}},
        {"projectiles.json",
         [&](Json& d) { hazard(d, "vortexHole")["trigger"]["radius"] = 0; },
         {"(vortexHole), trigger", "\"radius\"", "above 0"}},
        {"projectiles.json",
         [&](Json& d) { hazard(d, "gasBall")["Explosion"] = "smoke"; },
         {"(gasBall)", "\"Explosion\"", "smoke"}},
        {"projectiles.json",
         [&](Json& d) { hazard(d, "landMine")["Explosion"] = "frostBall"; },
         {"(landMine)", "\"Explosion\"", "ArtileryProjectile"}},
        {"projectiles.json",
         [&](Json& d) {
             // The marker is taken from all the looks, because the expected message is about the
             // list "looks" as a whole and one look still carrying a marker could satisfy it.
             for (Json& l : hazard(d, "landMine")["looks"]) l["teamMarker"] = false;
         },
         {"(landMine)", "\"looks\"", "teamMarker"}},
        {"projectiles.json",
         [&](Json& d) {
             // Two numbers stand where the scale of a look is read. The expected label goes down
             // to looks[0], so an error inside a nested list must name the position within it too.
             hazard(d, "airStrikeBomb")["looks"][0]["scale"] = {1, 1};
         },
         {"(airStrikeBomb), looks[0]", "\"scale\""}},
        {"projectiles.json",
         [&](Json& d) { hazard(d, "mineBlast")["isAirStrike"] = true; },
         {"(mineBlast)", "\"isAirStrike\"", "isLandManie"}},
        {"projectiles.json",
         [&](Json& d) { hazard(d, "kamikaziBomb")["name"] = "grenadeShell"; },
         {"(grenadeShell)", "duplicate name"}},
        {"projectiles.json",
         [&](Json& d) { d["effects"][0]["playTime"] = -1; },
         {"effects[0] (gasCloud)", "\"playTime\""}},
        {"projectiles.json", [&](Json& d) { d.erase("effects"); }, {"top level", "\"effects\"", "missing"}},
        {"battlefields.json", [&](Json& d) { fields(d).erase(8); fields(d).erase(7); }, {"\"battlefields\"", "at least 8"}},
        {"battlefields.json",
         [&](Json& d) { fields(d)[3]["name"] = fields(d)[0]["name"]; },
         {"battlefields[3]", "duplicate name"}},
        {"battlefields.json",
         [&](Json& d) {
             fields(d)[2]["playerBase"] = {0, 5};
         },
         {"battlefields[2] (Desert Outpost)", "\"playerBase\"", "below 0"}},
        {"battlefields.json",
         [&](Json& d) {
             // The second number of a base is its z, so this moves the enemy base along the
             // field's length. The message is expected to speak of the base point and not of an
             // obstacle.
             fields(d)[1]["enemyBase"] = {0, 16.2};
         },
         {"\"enemyBase\"", "base point"}},
        {"battlefields.json",
         [&](Json& d) {
             // The point is chosen to collide with the first obstacle of this field, and the
             // message must name that obstacle as well as the base. Moving obstacles[0] in the
             // shipped file means choosing another point here.
             fields(d)[0]["playerBase"] = {-5, -12};
         },
         {"\"playerBase\"", "obstacles[0]"}},
        {"battlefields.json",
         [&](Json& d) {
             fields(d)[1]["obstacles"][0]["size"] = {0, 1, 1};
         },
         {"battlefields[1] (Old Bridge), obstacles[0]", "\"size\""}},
        {"battlefields.json",
         [&](Json& d) { fields(d)[4]["ground"]["maxX"] = -6.5; },
         {"ground", "\"maxX\"", "above minX"}},
        {"battlefields.json",
         [&](Json& d) { fields(d)[5].erase("theme"); },
         {"battlefields[5] (Castle Yard)", "\"theme\"", "missing"}},
        {"battlefields.json",
         [&](Json& d) {
             fields(d)[6]["obstacles"][0]["center"] = {10, 0};
         },
         {"obstacles[0]", "\"center\"", "on the ground"}},
    };
    const fs::path shipped = SL_CONTENT_DIR;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // The cases have no names, so a failure is found by its zero-based position in the list
        // above.
        SCOPED_TRACE("case " + std::to_string(i));
        // Created inside the loop, so a case starts with an empty folder and the previous one is
        // removed before it.
        TempDir dir;
        // All three files are written although one is changed, because a missing file is an error
        // of its own and would hide the one being tested.
        for (const char* name : kContentFiles) {
            // The shipped text is parsed again for each case, so one mutation cannot carry over
            // into the next.
            Json doc = Json::parse(readText(shipped / name));
            // One side is made a std::string so that the characters are compared; two plain
            // character pointers would be compared by address.
            if (std::string(name) == c.file) c.mutate(doc);
            dir.write(name, doc.dump(2));
        }
        const std::string message = loadError(dir.path);
        // The file name is checked apart from the other pieces, so the list of a case need not
        // repeat it.
        EXPECT_NE(message.find(c.file), std::string::npos) << message;
        for (const std::string& part : c.expect) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
}

// Covers faults that cannot be made by editing a parsed document: broken syntax, a repeated key,
// absent files, the wrong outer shape, extreme nesting and a number out of range. The files are
// therefore handled as raw text and changed by cutting into the string.
TEST(ContentTest, UnreadableFilesAreNamed) {
    const fs::path shipped = SL_CONTENT_DIR;
    const std::string units = readText(shipped / "units.json");
    const std::string fields = readText(shipped / "battlefields.json");
    const std::string projectiles = readText(shipped / "projectiles.json");
    std::string twice = units;
    // The first unit's lives, whatever their value, stand in for a number of the file.
    const size_t livesAt = units.find("\"lives\": ");
    // The search text includes the space after the colon, so it depends on how the shipped file is
    // laid out. Without a match the positions computed below would be meaningless, hence the
    // assertion.
    ASSERT_NE(livesAt, std::string::npos);
    // The search text is 9 characters long, so the value starts 9 past the match, and its length
    // runs to the next comma. For "lives": 120, the length is 3. The field must not be the last of
    // its entry, or the stretch would reach beyond the entry.
    const size_t number = livesAt + 9, numberLength = units.find(',', number) - number;
    // The old value is put back and followed by a second key, giving "lives": 120, "lives": 900. A
    // reader that keeps one of two equal keys would accept this silently, so the loader has to
    // refuse the repeat.
    twice.replace(number, numberLength, units.substr(number, numberLength) + ", \"lives\": 900");
    // A value nested 300,000 deep once overflowed the stack when its message printed it.
    std::string deep = units, huge = units;
    // The positions were measured in units, and they fit here because both strings are still exact
    // copies of it. The brackets balance, so the text is well-formed JSON and the depth limit is
    // the reason to refuse it.
    deep.replace(number, numberLength, std::string(300000, '[') + std::string(300000, ']'));
    // A double ends near 1.8e308, so this is valid JSON syntax with a value that cannot be held.
    // The message must quote the number as it was written.
    huge.replace(number, numberLength, "1e400");
    struct Case {
        std::string units, fields, projectiles;  // "" leaves the file out
        std::vector<std::string> expect;
    };
    // The list gives the first expected piece as the file at fault while the other two files stay
    // as shipped. "[]" and an object in place of the hazards array parse without trouble, so those
    // two cases test the check of shape that comes after parsing.
    for (const Case& c :
         {Case{"{ \"units\": [", fields, projectiles, {"units.json", "not valid JSON"}},
          Case{twice, fields, projectiles, {"units.json", "\"lives\"", "appears twice"}},
          Case{units, "", projectiles, {"battlefields.json", "missing"}},
          Case{units, fields, "", {"projectiles.json", "missing"}},
          Case{units, fields, "{\"effects\": [], \"hazards\": {}}", {"projectiles.json", "\"hazards\"", "array"}},
          Case{"[]", fields, projectiles, {"units.json", "top level", "JSON object"}},
          Case{deep, fields, projectiles, {"units.json", "deeper than 64 levels"}},
          Case{huge, fields, projectiles, {"units.json", "not valid JSON", "number overflow", "1e400"}}}) {
        TempDir dir;
        if (!c.units.empty()) dir.write("units.json", c.units);
        if (!c.fields.empty()) dir.write("battlefields.json", c.fields);
        if (!c.projectiles.empty()) dir.write("projectiles.json", c.projectiles);
        const std::string message = loadError(dir.path);
        for (const std::string& part : c.expect) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
}

// Compares each built template with the spec it was built from, reading both from the same
// content. A changed value in the files therefore needs no change here, while a value lost on the
// way into a component is caught.
TEST(ContentTest, UnitTemplatesCarryTheirKindsValuesAndParts) {
    const game::GameContent& content = shippedContent();
    for (const game::UnitSpec& u : content.units()) {
        SCOPED_TRACE(u.kind);
        const engine::GameObject& t = content.unitTemplate(u.id);
        EXPECT_EQ(t.name(), u.kind);
        const game::Character* c = game::Character::of(&t);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->id, u.id);
        EXPECT_FLOAT_EQ(c->lives, u.values->lives);
        EXPECT_FLOAT_EQ(c->spwanTime, u.values->spwanTime);
        EXPECT_FLOAT_EQ(c->minAttackDistance, u.values->minAttackDistance);
        const auto* agent = t.getComponent<engine::NavAgent>();
        ASSERT_NE(agent, nullptr);
        EXPECT_FLOAT_EQ(agent->speed(), u.speed);
        // An agent that halted at or beyond the attack distance would come to rest without getting
        // within reach, so the stopping distance has to stay strictly below it.
        EXPECT_LT(agent->stoppingDistance(), c->minAttackDistance);
        const auto* anim = t.getComponent<engine::Animator>();
        ASSERT_NE(anim, nullptr);
        EXPECT_EQ(anim->defaultState, "Idle");
        // Follows names in two steps: the state must exist in the animator, and the clip it names
        // must be among that animator's own clips. A match on the state alone would leave a state
        // with nothing to play.
        for (const char* s : game::kUnitStateNames) {
            auto it = std::find_if(anim->states.begin(), anim->states.end(), [&](auto& st) { return st.name == s; });
            ASSERT_NE(it, anim->states.end()) << s;
            EXPECT_TRUE(
                std::any_of(anim->clips.begin(), anim->clips.end(), [&](auto& cl) { return cl.name == it->clip; }));
        }
        ASSERT_NE(anim->findClipContaining("Attack"), nullptr);
        const auto* capsule = t.getComponent<engine::CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        // With the centre at half the height the capsule stands on the object's origin: a unit 1.8
        // high has it at 0.9 and reaches from 0 to 1.8.
        EXPECT_FLOAT_EQ(capsule->center.y, u.height / 2);
        ASSERT_NE(t.getComponent<engine::Renderer>(), nullptr);
        EXPECT_EQ(t.getComponent<engine::Renderer>()->mesh, u.kind);
        // Counts direct children that have both the tag and a renderer, so a tagged child that
        // draws nothing does not count towards the spec's number.
        int markers = 0;
        for (const engine::GameObject* ch : t.children())
            if (ch->compareTag("TeamMarker") && ch->getComponent<engine::Renderer>()) ++markers;
        EXPECT_EQ(markers, u.markers);
    }
    // The air strike: signal lights off at children 3 and 4, and its bomb.
    const engine::GameObject& air = content.unitTemplate(unitIdentification::airstrike);
    // The count must hold before the children at 3 and 4 are read. Both are found by position, so
    // inserting a child ahead of them changes what is read as a signal light.
    ASSERT_GE(air.childCount(), 5u);
    EXPECT_TRUE(air.child(3)->compareTag("airStrikeSignal"));
    EXPECT_FALSE(air.child(3)->activeSelf());
    EXPECT_FALSE(air.child(4)->activeSelf());
    // Addresses are compared, which shows that the unit refers to the content's one bomb template
    // and not to a copy that looks the same.
    EXPECT_EQ(game::Character::of(&air)->airStrikeBomb.get(), &content.airStrikeBombTemplate());
}

namespace {

using K = unitIdentification;

// The cast to a reference throws std::bad_cast when the kind's class is not a Thrower, so asking
// for the wrong kind fails loudly. The returned pointer itself may still be null if no projectile
// was set, which the first caller asserts.
const engine::GameObject* thrown(const game::GameContent& content, K kind) {
    return dynamic_cast<const game::Thrower&>(*game::Character::of(&content.unitTemplate(kind))).Projectile.get();
}

// A null object and an object without a renderer both give the placeholder, so a failed comparison
// prints it instead of crashing. The placeholder is static because a reference is returned; a
// string made inside the call would be gone by the time it was read.
const std::string& meshOf(const engine::GameObject* g) {
    static const std::string none = "(no renderer)";
    const auto* r = g ? g->getComponent<engine::Renderer>() : nullptr;
    return r ? r->mesh : none;
}

}  // namespace

TEST(ContentTest, KindTemplatesCarryTheirClassAndWhatItPutsOnTheField) {
    const game::GameContent& content = shippedContent();
    for (const game::UnitSpec& u : content.units()) {
        const engine::GameObject& t = content.unitTemplate(u.id);
        // The type name comes from the component that was actually built, so this tests the
        // builder's choice of class and not the text of the spec.
        EXPECT_EQ(game::Character::of(&t)->typeName(), kClasses[static_cast<size_t>(u.id)]) << u.kind;
        EXPECT_EQ(game::Character::of(&t), t.getComponent<game::Character>()) << u.kind;
    }

    // The throwers' projectiles.
    const engine::GameObject* shell = thrown(content, K::grenade);
    ASSERT_NE(shell, nullptr);
    // A projectile has no Character, so code that looks for units with Character::of gets null for
    // it.
    EXPECT_EQ(game::Character::of(shell), nullptr);
    EXPECT_NE(shell->getComponent<game::ArtileryProjectile>(), nullptr);
    // The grenade and the gas thrower share the class Artilery, which takes either projectile
    // class. This check and the next tell apart which of the two each kind was given.
    EXPECT_EQ(shell->getComponent<game::smokeBall>(), nullptr);
    const auto* gas = thrown(content, K::gas)->getComponent<game::smokeBall>();
    ASSERT_NE(gas, nullptr);
    EXPECT_EQ(meshOf(gas->Explosion.get()), "gasCloud");
    EXPECT_NE(thrown(content, K::freezer)->getComponent<game::FreezerBall>(), nullptr);
    EXPECT_NE(thrown(content, K::thunder)->getComponent<game::ThunderBall>(), nullptr);
    const auto* field = thrown(content, K::disruption)->getComponent<game::agonyHole>();
    ASSERT_NE(field, nullptr);
    EXPECT_NE(field->vortexEffect.get(), nullptr);

    // The casters' and close-combat specialists' templates.
    const auto& vortex = static_cast<const game::Vortex&>(*game::Character::of(&content.unitTemplate(K::vortex)));
    ASSERT_NE(vortex.vortexHole.get(), nullptr);
    const auto* hole = vortex.vortexHole->getComponent<game::VortexHole>();
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(meshOf(hole->vortexEffect.get()), "vortex");
    const auto& kamikazi = static_cast<const game::Kamikazi&>(*game::Character::of(&content.unitTemplate(K::kamikazi)));
    ASSERT_NE(kamikazi.bomb.get(), nullptr);
    EXPECT_NE(kamikazi.bomb->getComponent<game::ArtileryProjectile>(), nullptr);
    const engine::GameObject& minerT = content.unitTemplate(K::landmine);
    const auto& miner = static_cast<const game::LandMiner&>(*game::Character::of(&minerT));
    // The spec's values are an object of the same class as the component, so a field of the
    // derived class can be compared as well as those of Character. It shows that the copy into the
    // template covers the class's own fields.
    EXPECT_FLOAT_EQ(miner.atackFreq2, static_cast<const game::LandMiner&>(*content.unit(K::landmine).values).atackFreq2);
    EXPECT_NE(minerT.getComponent<engine::Animator>()->findClipContaining("Attacking"), nullptr);
    ASSERT_NE(miner.Mine.get(), nullptr);
    // Follows the chain of references from the miner to its mine, to the mine's explosion and to
    // the blast on it. Each link is asserted before it is used, so a broken chain stops at the
    // link that is missing. The flag at the end marks the blast as a mine's.
    const auto* mine = miner.Mine->getComponent<game::LandMine>();
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(mine->Explosion.get(), nullptr);
    const auto* blast = mine->Explosion->getComponent<game::ArtileryProjectile>();
    ASSERT_NE(blast, nullptr);
    EXPECT_TRUE(blast->isLandManie);
    EXPECT_TRUE(
        std::any_of(miner.Mine->children().begin(), miner.Mine->children().end(), [](const engine::GameObject* c) {
            return c->compareTag("TeamMarker") && c->getComponent<engine::Renderer>();
        }));

    // The air strike: five children, the signal lights at 3 and 4, and a bomb that is an air-strike blast.
    const engine::GameObject& air = content.unitTemplate(K::airstrike);
    EXPECT_EQ(air.childCount(), 5u);
    EXPECT_TRUE(air.child(3)->compareTag("airStrikeSignal"));
    const auto* nuke = content.airStrikeBombTemplate().getComponent<game::ArtileryProjectile>();
    ASSERT_NE(nuke, nullptr);
    EXPECT_TRUE(nuke->isAirStrike);
    // A hazard's looks are its children and not its root, so the mesh is read from the first
    // child.
    EXPECT_EQ(meshOf(content.airStrikeBombTemplate().child(0)), "bomb");

    // The gunmen's muzzle flashes are their own hidden children; only the AK has a magazine.
    for (K kind : {K::hunter, K::ak47}) {
        const engine::GameObject& t = content.unitTemplate(kind);
        const auto& gun = static_cast<const game::GanMan&>(*game::Character::of(&t));
        ASSERT_NE(gun.gunBlast.get(), nullptr);
        // The flash belongs to the unit's own tree, unlike a projectile, which is a template
        // standing apart. That is what gives a cloned gunman a flash of its own.
        EXPECT_EQ(gun.gunBlast->parent(), &t);
        EXPECT_FALSE(gun.gunBlast->activeSelf());
        EXPECT_EQ(meshOf(gun.gunBlast.get()), "gunBlast");
        EXPECT_GT(gun.maxApprochAttack, 0.0f);
        EXPECT_EQ(gun.isRifle, kind == K::ak47);
        // The magazine's size and recharge time are checked for the rifle alone; the loader
        // refuses a recharge time on the hunter, as a case above expects.
        if (gun.isRifle) {
            EXPECT_GT(gun.maxAttackNumber, 0);
            EXPECT_GT(gun.rechargeTime, 0.0f);
        }
    }
}

// Rebuilds the expected shape of each hazard from its spec: one component of the named class, one
// collider of the given form and one child for each look, in the listed order.
TEST(ContentTest, HazardTemplatesHaveTheirVolumesLooksAndTimers) {
    const game::GameContent& content = shippedContent();
    ASSERT_EQ(content.projectiles().hazards.size(), 10u);
    for (const game::HazardSpec& h : content.projectiles().hazards) {
        SCOPED_TRACE(h.name);
        const engine::GameObject* t = content.projectileTemplate(h.name);
        ASSERT_NE(t, nullptr);
        const auto* hazard = t->getComponent<game::Hazard>();
        ASSERT_NE(hazard, nullptr);
        EXPECT_EQ(hazard->typeName(), h.className);
        const auto colliders = t->getComponents<engine::Collider>();
        // Exactly one collider is asserted because the next check reads the first as the hazard's
        // volume. A second one would add a region that the spec does not mention.
        ASSERT_EQ(colliders.size(), 1u);
        // A shell or a gas ball harms nobody until it goes off; the others act from the start.
        const bool armsLater = h.className == "ArtileryProjectile" || h.className == "smokeBall";
        EXPECT_EQ(colliders[0]->enabled(), !armsLater);
        // The spec's trigger has either a size or a radius in use, chosen by the box flag, so only
        // the matching field is compared.
        if (h.trigger.box) {
            ASSERT_NE(t->getComponent<engine::BoxCollider>(), nullptr);
            EXPECT_EQ(t->getComponent<engine::BoxCollider>()->size, h.trigger.size);
        } else {
            ASSERT_NE(t->getComponent<engine::SphereCollider>(), nullptr);
            EXPECT_FLOAT_EQ(t->getComponent<engine::SphereCollider>()->radius, h.trigger.radius);
        }
        // Children and looks are matched by position, so the counts must agree before the loop
        // reads both with one index.
        ASSERT_EQ(t->childCount(), h.looks.size());
        for (size_t i = 0; i < h.looks.size(); ++i) EXPECT_EQ(meshOf(t->child(i)), h.looks[i].mesh);
    }
    // A thrown shell goes off where it lands (its flight lasts 0.5 s), the air strike's bomb once it
    // has fallen (0.35 s); the gas cloud is seen for as long as it harms.
    const auto* shell = thrown(content, K::grenade)->getComponent<game::ArtileryProjectile>();
    EXPECT_GE(shell->enableTriggerTime, 0.5f);
    EXPECT_GE(content.airStrikeBombTemplate().getComponent<game::ArtileryProjectile>()->enableTriggerTime, 0.35f);
    const auto* gas = thrown(content, K::gas)->getComponent<game::smokeBall>();
    // The cloud has no timer of its own for disappearing. Its time on the field then does not end
    // ahead of the harm through an effect's play time.
    EXPECT_EQ(gas->Explosion->getComponent<engine::OneShotEffect>(), nullptr);
    // The gas hurts once per physics step while its trigger is on, so the active time divided by
    // the step length gives the number of hits. With damage 2, active from 1 to 4 seconds and a
    // step of 0.02, that is 150 hits and 300 damage, which must not exceed the lives of a karate
    // unit.
    EXPECT_LE(gas->damage * (gas->destroyAfter - gas->enableTriggerTime) / engine::Time::fixedDeltaTime,
              content.unit(K::karate).values->lives);  // a full stay in one cloud never kills the lightest unit outright
}

// A clone has to redirect references that lead into its own tree and keep those that lead outside
// it. The hunter's flash is the first sort; the grenade's projectile and the air strike's bomb are
// the second.
TEST(ContentTest, ClonedKindsPointAtTheirOwnPartsAndAtSharedTemplates) {
    const game::GameContent& content = shippedContent();
    engine::World w;
    const engine::GameObject& hunterT = content.unitTemplate(K::hunter);
    engine::GameObject& hunter = w.instantiate(hunterT);
    const auto& gun = *hunter.getComponent<game::GanMan>();
    ASSERT_NE(gun.gunBlast.get(), nullptr);
    EXPECT_EQ(gun.gunBlast->parent(), &hunter);
    // Had the reference been copied as it stood, firing would switch on the flash of the template
    // instead of the one the unit carries.
    EXPECT_NE(gun.gunBlast.get(), hunterT.getComponent<game::GanMan>()->gunBlast.get());
    EXPECT_FALSE(gun.gunBlast->activeSelf());
    // Projectiles and bombs stay the content's templates: each throw clones them afresh.
    engine::GameObject& grenade = w.instantiate(content.unitTemplate(K::grenade));
    EXPECT_EQ(grenade.getComponent<game::Thrower>()->Projectile.get(),
              content.projectileTemplate(content.unit(K::grenade).hazard));
    engine::GameObject& air = w.instantiate(content.unitTemplate(K::airstrike));
    EXPECT_EQ(game::Character::of(&air)->airStrikeBomb.get(), &content.airStrikeBombTemplate());
}

TEST(ContentTest, EveryClassOfTheTableBuildsItsOwnComponent) {
    const game::GameContent& content = shippedContent();
    // The templates of this test go into a world of their own, so the shipped content is read but
    // gains no objects.
    engine::World templates(engine::World::Kind::Templates);
    const game::TemplateIndex hazards = game::buildProjectileTemplates(templates, content.projectiles());
    // The shipped kinds use eleven class names between them, while the table has twelve rules.
    // Looping over the rules rather than the kinds therefore also reaches a class that no kind
    // uses.
    ASSERT_EQ(game::unitClassRules().size(), 12u);
    for (const game::UnitClassRule& rule : game::unitClassRules()) {
        SCOPED_TRACE(std::string(rule.name));
        // A copy of the hunter's spec is adapted to each rule in turn. Starting from a fresh copy
        // keeps the hazard and class of one round out of the next.
        game::UnitSpec u = content.unit(K::hunter);  // has a muzzle flash for the gunmen
        u.className = std::string(rule.name);
        // The values are replaced along with the class name, because the builder has to find an
        // object of the class that the name announces and the hunter's own values are those of a
        // GanMan.
        u.values = rule.make();
        u.hazard.clear();
        // Takes the first shipped hazard whose class the rule accepts and leaves the name empty
        // when there is none.
        for (const game::HazardSpec& h : content.projectiles().hazards)
            if (u.hazard.empty() && rule.accepts(h.className)) u.hazard = h.name;
        // Holds in both directions: a class with a hazard field must find something among the
        // shipped hazards to fill it, and a class without one must accept none of them.
        EXPECT_EQ(u.hazard.empty(), rule.hazardField.empty());
        const engine::GameObject& t = game::buildUnitTemplate(templates, u, hazards);
        EXPECT_EQ(game::Character::of(&t)->typeName(), rule.name);
        // The copied spec describes a muzzle flash for each class, so this also checks that the
        // builder leaves it out where the class has no such field.
        EXPECT_EQ(t.findChild("gunBlast") != nullptr, rule.fields().hasObject("gunBlast"));
    }
    // A valid spec is spoiled in its class name alone, so the exception can be put down to the
    // unknown class.
    game::UnitSpec wizard = content.unit(K::mage);
    wizard.className = "Wizard";
    EXPECT_THROW(game::buildUnitTemplate(templates, wizard, hazards), game::ContentError);
}

TEST(ContentTest, EffectTemplatesReturnThemselvesToTheirPools) {
    const game::GameContent& content = shippedContent();
    // The pools are numbered from 0 without gaps up to kPoolCount, so the counter can be cast to
    // the enumerator. A pool added before kPoolCount is covered without a change here.
    for (int p = 0; p < game::particleManager::kPoolCount; ++p) {
        const engine::GameObject& e = content.effectTemplate(static_cast<game::particleManager::Pool>(p));
        ASSERT_NE(e.getComponent<engine::ParticleSystem>(), nullptr) << e.name();
        const auto* shot = e.getComponent<engine::OneShotEffect>();
        ASSERT_NE(shot, nullptr) << e.name();
        EXPECT_GE(shot->playTime, 0.5f);
        EXPECT_LE(shot->playTime, 1.5f);
    }
    const engine::GameObject& death = content.effectTemplate(game::particleManager::Death);
    // The two children are found by position, so the order in which the death effect's parts are
    // built matters.
    for (size_t i : {size_t{2}, size_t{3}}) {
        ASSERT_NE(death.child(i), nullptr);
        EXPECT_NE(death.child(i)->getComponent<engine::ParticleSystem>(), nullptr);
    }
    // In a running world a pooled clone plays and then frees itself.
    engine::World w;
    engine::GameObject& clone = w.instantiate(content.effectTemplate(game::particleManager::Blood));
    EXPECT_TRUE(clone.activeSelf());
    // 120 steps of a sixtieth of a second make 2 seconds, longer than the 1.5 seconds allowed
    // above as the longest play time. Raising that limit means running more steps.
    for (int i = 0; i < 120; ++i) w.step(1.0f / 60.0f);
    // Freeing means switching itself off, not being destroyed: the object is still there to be
    // asked, and a pool can use it again.
    EXPECT_FALSE(clone.activeSelf());
}

TEST(ContentTest, EveryBattleCueHasItsClips) {
    engine::World w;
    // The manager starts as a bare component and gets its clips from assignTo, so the checks below
    // test that the assignment reaches each of the listed fields.
    auto& m = w.createObject("audio").addComponent<game::GlobalAudioManager>();
    shippedContent().cues().assignTo(m);
    // These four cues have several clips to choose from. The size is checked apart from the
    // entries, because a list of the right length could still hold null pointers.
    for (const auto* clips : {&m.ElectricAttacks, &m.PainAndDeath, &m.PunchAndKick, &m.caugh}) {
        EXPECT_GE(clips->size(), 2u);
        EXPECT_LE(clips->size(), 4u);
        for (const auto& c : *clips) EXPECT_NE(c, nullptr);
    }
    // The loop runs over the addresses of the manager's fields, so the fields themselves are read
    // and nothing is copied.
    for (const auto* clip :
         {&m.HuntRifleSound, &m.Ak47Sound, &m.nuke, &m.explosion, &m.grenadeSound, &m.VortexVictim, &m.GasDecompression,
          &m.frostBlast, &m.mageSound, &m.vortexSound, &m.morseMessage, &m.loseSound, &m.winSound})
        EXPECT_NE(*clip, nullptr);
    EXPECT_EQ(m.winSound->name, "win");
    // The durations are checked on the full list of clips rather than through the manager, so a
    // clip counts here whether or not one of the fields above holds it.
    for (const auto& c : shippedContent().cues().all()) {
        EXPECT_GE(c->duration(), 0.2f) << c->name;
        EXPECT_LE(c->duration(), 2.0f) << c->name;
    }
}

TEST(ContentTest, CatalogueListsEveryKindInFileOrderAndSurvivesSceneLoads) {
    BattleContext f;
    const auto& data = f.catalogue()._unitsData;
    ASSERT_EQ(data.size(), static_cast<size_t>(UnitsData::kKindCount));
    for (size_t i = 0; i < data.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(data[i]->id, kCatalogueOrder[i]);
        EXPECT_EQ(data[i]->type, kTypes[static_cast<size_t>(data[i]->id)]);
        // Position can stand for identifier here, since the first three places of the catalogue
        // order are the identifiers 0 to 2. Putting another kind among them would break this
        // check.
        EXPECT_EQ(data[i]->isLightWeightMelee, i <= 2);
        // The catalogue refers to the content's template itself, so what is spawned through the
        // catalogue and what the template tests inspect are the same object.
        EXPECT_EQ(data[i]->UnitPrefab.get(), &f.content.unitTemplate(data[i]->id));
        EXPECT_EQ(data[i]->UnitIcon.name, UnitsData::kindName(data[i]->id));
    }
    // A new record starts with -1, which is no valid position in a list, so it cannot be mistaken
    // for the first location at 0.
    EXPECT_EQ(f.record().locationIndex, -1);
    // A second install (a menu scene loaded again) keeps the first catalogue and record.
    UnitsData* first = &f.catalogue();
    // Both addresses are taken before the second install, so a replacement with equal contents
    // would still be told apart from the original.
    game::selectedUnitsDetails* firstRecord = &f.record();
    f.content.installCatalogue(f.world);
    f.world.loadSceneNow("LevelSelection");
    f.step();
    EXPECT_EQ(UnitsData::Instance(f.world).get(), first);
    EXPECT_EQ(game::selectedUnitsDetails::Instance(f.world).get(), firstRecord);
    // Comparing the instance would not reveal a second catalogue left lying in the world, so the
    // objects are counted as well, after the scene load and a step have passed.
    EXPECT_EQ(f.world.findAllOfType<UnitsData>().size(), 1u);
    EXPECT_NE(f.world.find("Title"), nullptr);
}
