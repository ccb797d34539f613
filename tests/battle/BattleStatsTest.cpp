// The battle's statistics record, read from battle-sim's summary: battles whose outcome is known,
// and whole battles whose record must agree with their events.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/ShippedContent.h"
#include "common/SimRun.h"
#include "battle/Character.h"
#include "content/GameContent.h"
#include "tools/Sim.h"

using namespace game;
using json = nlohmann::json;

namespace {

// One simulated battle, split into its events in output order and the closing summary.
struct Battle {
    std::vector<json> events;
    json summary;
};

// Armies are written as kind:count pairs, such as "karate:10,knight:5". The run must print at
// least one line, because back() on an empty vector is undefined.
Battle fight(const std::string& player, const std::string& enemy, uint64_t seed = 7, int location = 3) {
    std::vector<json> lines = testctx::runLines(testctx::studioRun(player, enemy, location, seed));
    Battle b;
    // The summary is the last line, so it is copied out before pop_back() drops it; what remains
    // are the events.
    b.summary = lines.back();
    lines.pop_back();
    b.events = std::move(lines);
    return b;
}

// Adds one field over the unit kinds of a side; a side without kinds gives 0. The json is const,
// so operator[] cannot create a missing field, and each kind must have it.
double sideSum(const json& side, const char* field) {
    double s = 0;
    for (auto& [kind, k] : side.items()) s += k[field].get<double>();
    return s;
}

}  // namespace

TEST(BattleStatsTest, OneOnOneTheWinnerKillsAndTheDamageMatchesTheLoserLives) {
    Battle b = fight("karate:1", "karate:1");
    const json& s = b.summary["stats"];
    ASSERT_TRUE(s.contains("player") && s.contains("enemy")) << b.summary.dump();
    const std::string winner = b.summary["winner"], loser = winner == "player" ? "enemy" : "player";
    const json& w = s[winner]["karate"];
    const json& l = s[loser]["karate"];
    EXPECT_EQ(w["deployed"], 1);
    EXPECT_EQ(l["deployed"], 1);
    EXPECT_EQ(w["kills"], 1);
    EXPECT_EQ(w["lost"], 0);
    EXPECT_EQ(l["lost"], 1);
    EXPECT_EQ(l["kills"], 0);
    // The loser had a karate's lives: exactly that much was dealt, whatever the last blow's overkill.
    const double lives = testctx::shippedContent().unit(unitIdentification::karate).values->lives;
    EXPECT_DOUBLE_EQ(w["damage_dealt"].get<double>(), lives);
    EXPECT_DOUBLE_EQ(l["damage_taken"].get<double>(), lives);
    EXPECT_DOUBLE_EQ(l["damage_dealt"].get<double>(), w["damage_taken"].get<double>());
    EXPECT_GT(w["damage_taken"].get<double>(), 0.0);
    EXPECT_LT(w["damage_taken"].get<double>(), lives);  // it survived
    for (const json* k : {&w, &l}) {
        EXPECT_EQ((*k)["healed"], 0.0);
        EXPECT_EQ((*k)["freezes"], 0);
        EXPECT_EQ((*k)["conversions"], 0);
    }
}

TEST(BattleStatsTest, AMedicHealsItsSideAndAMageConvertsToItsOwn) {
    Battle heal = fight("medik:1,knight:2", "spear:3");
    int healEvents = 0;
    for (const json& e : heal.events) healEvents += e["event"] == "heal";
    ASSERT_GT(healEvents, 0);
    const json& medic = heal.summary["stats"]["player"]["medik"];
    EXPECT_DOUBLE_EQ(medic["healed"].get<double>(), 30.0 * healEvents);
    EXPECT_DOUBLE_EQ(sideSum(heal.summary["stats"]["enemy"], "healed"), 0.0);

    Battle conv = fight("spear:8", "mage:5");
    int converts = 0;
    for (const json& e : conv.events) {
        if (e["event"] != "convert") continue;
        ++converts;
        EXPECT_EQ(e["to"], "enemy");  // spearmen turned by an enemy mage
    }
    ASSERT_GT(converts, 0) << conv.summary.dump();
    const json& st = conv.summary["stats"];
    EXPECT_EQ(st["enemy"]["mage"]["conversions"], converts);
    EXPECT_EQ(sideSum(st["player"], "conversions"), 0);
    // Converted spearmen fight for the enemy: what they did or suffered after counts there, and
    // none of them was deployed by it.
    ASSERT_TRUE(st["enemy"].contains("spear"));
    EXPECT_EQ(st["enemy"]["spear"]["deployed"], 0);
    EXPECT_EQ(st["player"]["spear"]["deployed"], 8);
    // The end card's count: a side with none left has lost every unit it deployed, turned or dead.
    ASSERT_EQ(conv.summary["player"]["alive"], 0) << conv.summary.dump();
    EXPECT_EQ(st["player"]["spear"]["lost"], 8);
}

TEST(BattleStatsTest, TheRecordAgreesWithTheEventsOfWholeBattles) {
    struct Case {
        const char* player;
        const char* enemy;
        uint64_t seed;
    };
    for (const Case& c : {Case{"karate:10,knight:5,medik:2", "spear:12,mage:4", 3},
                          Case{"gas:4,freezer:3,hunter:4,airstrike:2", "brute:6,vortex:2,landmine:3,kamikazi:4", 5},
                          Case{"thunder:3,grenade:4,heavy:4,freezer:2", "ak47:5,disruption:3,skeleton:8,hammer:3", 11},
                          Case{"spider:6,twoHanded:4,mage:2", "medik:2,grenade:4,gas:3,karate:6", 2}}) {
        SCOPED_TRACE(std::string(c.player) + " vs " + c.enemy);
        Battle b = fight(c.player, c.enemy, c.seed);
        const json& st = b.summary["stats"];
        // A side loses a unit when it dies on it or is turned away from it.
        std::map<std::pair<std::string, std::string>, int> spawns, losses;
        std::map<int, std::string> kindOf;
        int heals = 0, converts = 0, freezes = 0, deaths = 0;
        for (const json& e : b.events) {
            const std::string ev = e["event"];
            if (ev == "spawn") {
                ++spawns[{e["side"], e["kind"]}];
                kindOf[e["unit"].get<int>()] = e["kind"];
            }
            if (ev == "death") {
                ++losses[{e["side"], e["kind"]}];
                ++deaths;
            }
            if (ev == "convert") {
                ASSERT_TRUE(kindOf.count(e["unit"].get<int>())) << e.dump();
                ++losses[{e["to"] == "player" ? "enemy" : "player", kindOf[e["unit"].get<int>()]}];
                ++converts;
            }
            heals += ev == "heal";
            freezes += ev == "freeze";
        }
        int recordedLost = 0;
        for (const char* side : {"player", "enemy"})
            for (auto& [kind, k] : st[side].items()) {
                EXPECT_EQ(k["deployed"], (spawns[{side, kind}])) << side << " " << kind;
                EXPECT_EQ(k["lost"], (losses[{side, kind}])) << side << " " << kind;
                recordedLost += k["lost"].get<int>();
            }
        EXPECT_EQ(recordedLost, deaths + converts);
        EXPECT_DOUBLE_EQ(sideSum(st["player"], "healed") + sideSum(st["enemy"], "healed"), 30.0 * heals);
        EXPECT_EQ(sideSum(st["player"], "conversions") + sideSum(st["enemy"], "conversions"), converts);
        EXPECT_EQ(sideSum(st["player"], "freezes") + sideSum(st["enemy"], "freezes"), freezes);
        // Every lost life was taken by someone. Without mages it was someone of the other side; a
        // unit converted in mid-swing may land its blow on a new comrade.
        const double dealt = sideSum(st["player"], "damage_dealt") + sideSum(st["enemy"], "damage_dealt");
        EXPECT_NEAR(dealt, sideSum(st["player"], "damage_taken") + sideSum(st["enemy"], "damage_taken"), 1e-3);
        EXPECT_GT(dealt, 0);
        if (std::string(c.player).find("mage") == std::string::npos && std::string(c.enemy).find("mage") == std::string::npos) {
            EXPECT_NEAR(sideSum(st["player"], "damage_dealt"), sideSum(st["enemy"], "damage_taken"), 1e-3);
            EXPECT_NEAR(sideSum(st["enemy"], "damage_dealt"), sideSum(st["player"], "damage_taken"), 1e-3);
        }
        // A kill is a death; the losers' deaths at the end are nobody's kill.
        EXPECT_LE(sideSum(st["player"], "kills"), sideSum(st["enemy"], "lost"));
        EXPECT_LE(sideSum(st["enemy"], "kills"), sideSum(st["player"], "lost"));
        EXPECT_GT(sideSum(st["player"], "kills") + sideSum(st["enemy"], "kills"), 0);
    }
}
