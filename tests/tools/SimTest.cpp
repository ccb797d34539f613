// The battle simulator: arguments, whole battles, determinism, generated armies.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/ShippedContent.h"
#include "common/SimRun.h"
#include "content/GameContent.h"
#include "setup/Launch.h"
#include "units/LandMine.h"
#include "units/VortexHole.h"
#include "units/ArtileryProjectile.h"
#include "platform/World.h"
#include "tools/Sim.h"
#include "tools/SimSolve.h"

using namespace game;
using json = nlohmann::json;

namespace {

// Tests the battle simulator from its argument checks up to whole battles, generated armies, the
// bench and the printed catalogue. Most tests fill an options struct, run the tool into a string
// stream and parse the JSON that comes out. For a battle that is a list of event lines with the
// summary as the last one, so tests take `back()` for the result and walk the earlier lines for
// the course of the fight. Battles repeat exactly for the same options and seed, which lets tests
// expect fixed results. The shipped content is shared by all of them and handed out as const.
const game::GameContent& content() { return testctx::shippedContent(); }

using testctx::runLines;
using testctx::studioRun;

// The bench refuses `o` with an argument error that names `option` and lists the choices, among
// them `listed`.
void expectBenchRefusal(const sim::BenchOptions& o, const std::string& option, const std::string& listed) {
    std::ostringstream out;
    try {
        sim::runBench(content(), o, out);
        // Reached only when the bench accepted the option; without it a missing refusal would pass
        // unnoticed.
        ADD_FAILURE() << "the bench took a bad " << option;
    } catch (const sim::ArgumentError& e) {
        EXPECT_NE(e.message.find(option), std::string::npos) << e.message;
        EXPECT_NE(e.message.find(listed), std::string::npos) << "the message lists the choices: " << e.message;
    }
}

}  // namespace

TEST(SimArgumentsTest, BadSpecsAndOptionsNameTheArgument) {
    struct Case {
        std::string spec;
        std::string needle;
    };
    for (const Case& c : {Case{"", "no army lines"}, Case{"karate", "malformed"}, Case{"ninja:3", "unknown kind"},
                          Case{"karate:0", "below 1"}, Case{"karate:x", "bad count"}, Case{"karate:+3", "bad count \"+3\""},
                          Case{"karate: 3", "bad count"}, Case{"karate:1000000", "bad count"},
                          Case{"karate:1,karate:2", "named twice"},
                          Case{"karate:1,heavy:1,spear:1,hammer:1,knight:1,brute:1", "more than five"}}) {
        try {
            sim::parseSpec(c.spec, "--player");
            ADD_FAILURE() << c.spec;
        } catch (const sim::ArgumentError& e) {
            EXPECT_NE(e.message.find("--player"), std::string::npos) << e.message;
            EXPECT_NE(e.message.find(c.needle), std::string::npos) << e.message;
        }
    }
    auto lines = sim::parseSpec("karate:10,hunter:3", "--player");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].kind, unitIdentification::hunter);
    EXPECT_EQ(lines[1].count, 3);

    sim::RunOptions o = studioRun("karate:1", "karate:1");
    for (int bad : {0, 10}) {
        o.location = bad;
        EXPECT_THROW(sim::validate(o), sim::ArgumentError) << bad;
    }
    o.location = 9;  // the field for huge battles
    EXPECT_NO_THROW(sim::validate(o));
    o.location = 1;
    EXPECT_THROW(game::launchModeNamed("arcade"), sim::ArgumentError);
    EXPECT_THROW(game::launchModeNamed("home"), sim::ArgumentError) << "home is no battle mode";
    EXPECT_EQ(game::launchModeNamed("tutorial"), game::UiState::tutorial);
    o.mode = game::UiState::home;
    EXPECT_THROW(sim::validate(o), sim::ArgumentError);
    o.mode = game::UiState::campaign;
    o.battle = 0;
    EXPECT_THROW(sim::validate(o), sim::ArgumentError);
}

TEST(SimBattleTest, AStudioBattleRunsToItsPopupWithOneEndAndTimersPerLine) {
    auto lines = runLines(studioRun("karate:10,knight:5", "spear:12,brute:4"));
    ASSERT_FALSE(lines.empty());
    json summary = lines.back();
    // Stops here if the battle reached no decision, since the checks below need a finished battle
    // with its popup.
    ASSERT_FALSE(summary["winner"].is_null()) << summary.dump();
    ASSERT_FALSE(summary["popup"].is_null());
    EXPECT_EQ(summary["environment"], 2);
    // The popup follows the end of the battle by 2.5 s. The margin of 0.02 s is a little over one
    // frame at 60 frames a second (0.0167 s).
    EXPECT_NEAR(summary["popup_time"].get<double>() - summary["game_over_time"].get<double>(), 2.5, 0.02);
    int gameOvers = 0, popups = 0;
    // Starts well before time 0, so each side's first spawn passes the gap check even if it comes
    // at once.
    double lastSpawn[2] = {-10, -10};
    std::vector<std::string> enemyKinds;
    // Leaves out the last line, which is the summary and not an event.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const json& e = lines[i];
        if (e["event"] == "game_over") ++gameOvers;
        if (e["event"] == "popup") ++popups;
        if (e["event"] == "spawn") {
            // Index 1 is the player and 0 the enemy, the same order as the simulator's `losses`.
            int side = e["side"] == "player" ? 1 : 0;
            double t = e["t"];
            // The gap is measured per side, so both sides may spawn at the same moment.
            EXPECT_GT(t - lastSpawn[side], 0.5) << "one unit at a time per side";
            lastSpawn[side] = t;
            if (side == 0) enemyKinds.push_back(e["kind"]);
        }
    }
    EXPECT_EQ(gameOvers, 1);
    EXPECT_EQ(popups, 1);
    // The enemy's lines take turns (the cheaper spear line first).
    ASSERT_GE(enemyKinds.size(), 4u);
    EXPECT_EQ(enemyKinds[0], "spear");
    EXPECT_EQ(enemyKinds[1], "brute");
    EXPECT_EQ(enemyKinds[2], "spear");
    double len = summary["game_over_time"];
    // Wide bounds: they catch a battle that ends at once or drags on, and leave room for changes
    // in balance.
    EXPECT_GT(len, 20);
    EXPECT_LT(len, 600);
}

TEST(SimBattleTest, TheSameArgumentsAndSeedGiveTheSameOutput) {
    auto o = studioRun("hunter:2,karate:6", "heavy:8,ak47:2", 5, 11);
    std::ostringstream a, b;
    sim::runBattle(content(), o, a);
    // The second battle runs in the same process as the first, so equal output also shows that the
    // first left nothing behind that matters.
    sim::runBattle(content(), o, b);
    EXPECT_EQ(a.str(), b.str());
    // Nothing but the seed changes, so different output proves that the seed really reaches the
    // battle.
    o.seed = 12;
    std::ostringstream c;
    sim::runBattle(content(), o, c);
    EXPECT_NE(a.str(), c.str());
}

TEST(SimArmyTest, CampaignArmiesRepeatAndRandomArmiesFollowTheirSeed) {
    // Prints one generated army and parses it as a single JSON document; no battle is fought.
    auto army = [](sim::ArmyOptions o) {
        std::ostringstream out;
        sim::printArmy(content(), o, out);
        return json::parse(out.str());
    };
    sim::ArmyOptions c;
    c.battle = 4;
    json a4 = army(c), b4 = army(c);
    // The campaign army is asked for twice without setting a seed and must come out the same, as
    // it depends on the battle number. The exact cost below pins its contents.
    EXPECT_EQ(a4, b4);
    EXPECT_EQ(a4["battle"], 4);
    EXPECT_EQ(a4["lines"].size(), 4u);
    EXPECT_EQ(a4["lines"][0]["kind"], "spear");
    EXPECT_EQ(a4["cost"], 16860);
    sim::ArmyOptions r;
    r.random = true;
    r.seed = 5;
    json r5 = army(r), r5b = army(r);
    r.seed = 6;
    json r6 = army(r);
    EXPECT_EQ(r5, r5b);
    EXPECT_NE(r5, r6);
    // A random army's cost varies with its seed, so this checks a lower bound instead of an exact
    // sum.
    EXPECT_GE(r5["cost"].get<int>(), 15000);
}

TEST(SimModesTest, CampaignWinStoresTheNextBattleAndTutorialsHaveTheirLines) {
    sim::RunOptions o;
    o.mode = game::UiState::campaign;
    o.battle = 1;
    o.player = "brute:20,twoHanded:10";
    o.seed = 3;
    json s = runLines(o).back();
    EXPECT_EQ(s["location"], 1);
    EXPECT_EQ(s["environment"], 1);
    if (s["winner"] == "player") {
        EXPECT_EQ(s["prefs"]["battleNumber"], 2);
    } else {
        EXPECT_EQ(s["prefs"]["battleNumber"], 1);
    }

    sim::RunOptions t;
    t.mode = game::UiState::tutorial;
    t.seed = 1;
    json t1 = runLines(t).back();
    EXPECT_EQ(t1["environment"], 0);
    EXPECT_EQ(t1["player"]["lines"], json::parse(R"([{"kind":"karate","count":10},{"kind":"heavy","count":3}])"));
    EXPECT_EQ(t1["enemy"]["lines"], json::parse(R"([{"kind":"spear","count":5},{"kind":"mage","count":3}])"));
    EXPECT_FALSE(t1["popup"].is_null());
    t.tutorial = 2;
    json t2 = runLines(t).back();
    EXPECT_EQ(t2["player"]["lines"],
              json::parse(R"([{"kind":"hammer","count":7},{"kind":"landmine","count":5},{"kind":"gas","count":2}])"));
    EXPECT_EQ(t2["enemy"]["lines"],
              json::parse(R"([{"kind":"karate","count":3},{"kind":"grenade","count":1},{"kind":"thunder","count":1}])"));
    EXPECT_EQ(t2["environment"], 0);

    sim::RunOptions r;
    r.mode = game::UiState::random;
    r.seed = 21;
    json ra = runLines(r).back(), rb = runLines(r).back();
    EXPECT_EQ(ra, rb);
    EXPECT_GE(ra["location"].get<int>(), 1);
    EXPECT_LE(ra["location"].get<int>(), 8);
    r.seed = 22;
    EXPECT_NE(runLines(r).back()["player"], ra["player"]);
}

// A first battle teaches: a player who deploys nothing by hand (each line in turn as it empties)
// wins either tutorial battle in at least nine of ten seeds.
TEST(SimModesTest, BothTutorialBattlesAreWonByAPlayerWhoOnlyWatches) {
    for (int tutorial : {1, 2}) {
        sim::RunOptions t;
        t.mode = game::UiState::tutorial;
        t.tutorial = tutorial;
        int won = 0;
        std::vector<uint64_t> lost;
        for (uint64_t seed = 1; seed <= 10; ++seed) {
            t.seed = seed;
            if (runLines(t).back()["winner"] == "player")
                ++won;
            else
                lost.push_back(seed);
        }
        EXPECT_GE(won, 9) << "tutorial " << tutorial << " lost with seeds " << testing::PrintToString(lost);
    }
}

// The campaign opens gently: the army a new player buys first (the three cheapest melee kinds,
// a unit to each line in turn) wins each of battles 1 to 10 in at least half of ten seeds, its
// lines pressed in turn.
TEST(SimModesTest, ThePlainArmyWinsEachOfTheFirstTenCampaignBattles) {
    for (int battle = 1; battle <= 10; ++battle) {
        const auto plain = sim::plainArmy(testctx::shippedContent(), sim::campaignEnemy(testctx::shippedContent(), battle));
        ASSERT_TRUE(plain) << "battle " << battle;
        sim::RunOptions o;
        o.mode = game::UiState::campaign;
        o.battle = battle;
        o.player = sim::armyText(*plain);
        o.playerPolicy = sim::PlayerPolicy::roundRobin;
        int won = 0;
        std::vector<uint64_t> lost;
        for (uint64_t seed = 1; seed <= 10; ++seed) {
            o.seed = seed;
            if (runLines(o).back()["winner"] == "player")
                ++won;
            else
                lost.push_back(seed);
        }
        EXPECT_GE(won, 5) << "battle " << battle << " (" << o.player << ") lost with seeds " << testing::PrintToString(lost);
    }
}

// --select names the widgets as they stand at launch: a press at time 0 lands before the first
// deployment, a press on the widget of a line that has retired (or one the army does not have) is
// reported on standard error and changes nothing, and the widget of a line whose number has
// shifted still selects that line.
TEST(SimBattleTest, SelectPressesTheWidgetsAsNumberedAtLaunch) {
    auto o = studioRun("karate:1,heavy:2,spear:3", "karate:5");
    // Pairs of time and widget, with widgets counted from 0: karate 0, heavy 1, spear 2. By 3.3 s
    // both heavies are out and widget 1 has retired, and widget 4 never existed.
    o.selects = {{0, 1}, {3.2, 2}, {3.3, 1}, {3.4, 4}};
    // The capture must start before the run, because the complaints are written to standard error
    // during it.
    testing::internal::CaptureStderr();
    auto lines = runLines(o);
    const std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> order;
    // The summary line has no "event", so the lookup uses a default, and "side" is read only on
    // lines already known to be spawns.
    for (const json& e : lines)
        if (e.value("event", "") == "spawn" && e["side"] == "player") order.push_back(e["kind"]);
    // The press at 0 puts the two heavies ahead of the karate, and the press at 3.2 s brings the
    // three spears next. Had widget 2 meant the third line still left, it would have missed the
    // spears, which have moved up. The karate comes last.
    EXPECT_EQ(order, (std::vector<std::string>{"heavy", "heavy", "spear", "spear", "spear", "karate"}));
    EXPECT_NE(err.find("--select 3.3:1: widget 1 has retired"), std::string::npos) << err;
    EXPECT_NE(err.find("--select 3.4:4: there is no widget 4 (the player has 3 lines)"), std::string::npos) << err;
    // Presses that worked must leave no message.
    EXPECT_EQ(err.find("--select 0:1"), std::string::npos) << err;
    EXPECT_EQ(err.find("--select 3.2:2"), std::string::npos) << err;
}

// The summary says which rule ended the battle, and none at the time cap.
TEST(SimBattleTest, SummaryNamesTheRuleThatEndedTheBattle) {
    auto capped = studioRun("freezer:1", "freezer:1", 2, 1);
    capped.maxTime = 60;
    // At the cap of 60 s no rule has been met, so the field is null rather than naming the cap.
    EXPECT_TRUE(runLines(capped).back()["end"].is_null());
    // One enemy unit against three: once it falls, the enemy has nobody on the field and nobody
    // left to deploy.
    EXPECT_EQ(runLines(studioRun("karate:3", "karate:1", 2, 1)).back()["end"], "deployed_and_empty");
    // Spiders outrun and outfight the slowly deployed mages and stand at the enemy base while the
    // enemy still has mages to come.
    const json atBase = runLines(studioRun("spider:30", "mage:20", 2, 1)).back();
    EXPECT_EQ(atBase["end"], "base");
    EXPECT_EQ(atBase["winner"], "player");
    // Fewer than 20 mages deployed means the enemy still had units to come, so the rule for an
    // empty, fully deployed side couldn't have ended this battle.
    EXPECT_LT(atBase["enemy"]["deployed"].get<int>(), 20);
}

// A battle won at the base ends while the loser still has units to come; its deployer (and the
// winner's) stops there, so nothing arrives under the end popup and the loser ends with none alive.
TEST(SimBattleTest, NoUnitIsDeployedAfterTheEnd) {
    struct Case {
        const char *player, *enemy;
        uint64_t seed;
        const char* loser;
    };
    for (const Case& c : {Case{"airstrike:20", "karate:30", 5, "player"}, Case{"spider:30", "mage:20", 1, "enemy"}}) {
        SCOPED_TRACE(c.player);
        const std::vector<json> lines = runLines(studioRun(c.player, c.enemy, 2, c.seed));
        const json& summary = lines.back();
        ASSERT_EQ(summary["end"], "base");
        ASSERT_NE(summary["winner"], c.loser);
        double over = -1;
        std::map<std::string, int> spawns;
        for (const json& e : lines) {
            if (e.value("event", "") == "game_over") over = e["t"];
            if (e.value("event", "") != "spawn") continue;
            EXPECT_LT(over, 0) << "a unit arrived at " << e["t"] << " after the end at " << over;
            ++spawns[e["side"]];
        }
        EXPECT_EQ(summary[c.loser]["alive"], 0);
        EXPECT_EQ(summary["player"]["deployed"], spawns["player"]);
        EXPECT_EQ(summary["enemy"]["deployed"], spawns["enemy"]);
    }
}

TEST(SimBenchTest, PicksTheFieldThatHoldsTheUnitsAndNamesABadOne) {
    struct Case {
        int perSide;
        std::string field;
        std::string expect;
    } cases[] = {{40, "", "Old Bridge"}, {600, "", "Grand Plain"}, {40, "Harbour", "Harbour"}};
    for (const Case& c : cases) {
        sim::BenchOptions o;
        o.perSide = c.perSide;
        o.field = c.field;
        o.seconds = 0.1;
        std::ostringstream out;
        sim::runBench(content(), o, out);
        json j = json::parse(out.str());
        EXPECT_EQ(j["field"], c.expect) << c.perSide;
        EXPECT_EQ(j["alive"], 2 * c.perSide) << "every unit placed over the spread, none lost";
        // 0.1 s at 60 frames a second.
        EXPECT_EQ(j["frames"], 6);
        EXPECT_LE(j["fill"].get<double>(), c.perSide > 500 ? 0.1 : 1.0);
    }
    sim::BenchOptions bad;
    bad.field = "Atlantis";
    expectBenchRefusal(bad, "--field", "Grand Plain");
    // Clears the bad name so that the spread is the remaining fault. That one is raised as a
    // LaunchError, not as an ArgumentError, so the refusal helper can't be used.
    bad.field.clear();
    bad.spread = -1;
    std::ostringstream out;
    EXPECT_THROW(sim::runBench(content(), bad, out), LaunchError);
}

TEST(SimBenchTest, BenchesAnyKindAndBreaksTheFrameIntoItsStages) {
    sim::BenchOptions o;
    o.perSide = 30;
    o.seconds = 0.5;
    o.kind = "gas";
    o.phases = true;
    std::ostringstream out;
    sim::runBench(content(), o, out);
    const json j = json::parse(out.str());
    EXPECT_EQ(j["kind"], "gas");
    EXPECT_EQ(j["alive"], 60);
    // Checked before the contents are read, since indexing a missing key of a const json object is
    // undefined.
    ASSERT_TRUE(j.contains("phase_ms_p50") && j.contains("phase_ms_mean"));
    // One mean for each stage: a stage added to the enum but not to the report makes the sizes
    // differ.
    EXPECT_EQ(j["phase_ms_mean"].size(), static_cast<size_t>(engine::FrameStageTimes::Count));
    // The stages are parts of the measured frames: together no longer than the frames.
    double sum = 0;
    for (const auto& [stage, ms] : j["phase_ms_mean"].items()) {
        EXPECT_GE(ms.get<double>(), 0) << stage;
        // Means are summed and not medians, because the means of the parts add up to the mean of
        // the whole, which medians don't do.
        sum += ms.get<double>();
    }
    // Most stages may measure as 0, but 60 units have to find their way, so this one must take
    // some time.
    EXPECT_GT(j["phase_ms_mean"]["navigation"].get<double>(), 0);
    // The right side is the mean frame in milliseconds: wall seconds times 1000, divided by the
    // frames. The factor 1.001 leaves room for rounding in the printed numbers.
    EXPECT_LE(sum, j["wall_seconds"].get<double>() * 1000 / j["frames"].get<double>() * 1.001);
    sim::BenchOptions plain;
    plain.perSide = 5;
    plain.seconds = 0.1;
    std::ostringstream plainOut;
    sim::runBench(content(), plain, plainOut);
    EXPECT_FALSE(json::parse(plainOut.str()).contains("phase_ms_p50")) << "stages only when asked";

    // Reuses the good options with an unknown kind, and the refusal must list the real ones,
    // karate among them.
    o.kind = "dragon";
    expectBenchRefusal(o, "--kind", "karate");
}

// The catalogue prints each kind's values from its class's field list, and the values of the
// hazard it puts on the field from the hazard class's list, as the templates hold them.
TEST(SimCatalogueTest, KindsShowTheirValuesAndTheirHazardsValues) {
    std::ostringstream out;
    sim::printCatalogue(content(), out);
    const json all = json::parse(out.str());
    ASSERT_EQ(all.size(), static_cast<size_t>(UnitsData::kKindCount));
    int withHazard = 0;
    for (const json& e : all) {
        unitIdentification kind{};
        ASSERT_TRUE(UnitsData::kindFromName(e["kind"].get<std::string>(), kind));
        // Adds the kind's name to any failure inside the loop, which would otherwise not say which
        // entry was wrong.
        SCOPED_TRACE(e["kind"].get<std::string>());
        const UnitSpec& u = content().unit(kind);
        EXPECT_FLOAT_EQ(e["lives"].get<float>(), u.values->lives);
        // The hazard block must be there exactly when the unit names a hazard. It stops the test
        // on a mismatch, as the lines below read from that block.
        ASSERT_EQ(e.contains("hazard"), !u.hazard.empty());
        // Kinds without a hazard are done here; the rest are counted, so a hazard lost from the
        // content shows in the total.
        if (u.hazard.empty()) continue;
        ++withHazard;
        const HazardSpec* h = content().projectiles().findHazard(u.hazard);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(e["hazard"]["class"], h->className);
        // A class that reads a damage prints it; a vortex hole or a mine carries none of its own.
        EXPECT_EQ(e["hazard"].contains("damage"), h->className != "VortexHole" && h->className != "LandMine");
    }
    EXPECT_EQ(withHazard, 9);  // the throwers, the vortex, the kamikaze, the mine layer and the air strike
    auto grenade = std::find_if(all.begin(), all.end(), [](const json& e) { return e["kind"] == "grenade"; });
    ASSERT_NE(grenade, all.end());
    const json& shell = (*grenade)["hazard"];
    // Compared with the damage on the projectile template itself, so the test follows a change of
    // balance and still catches a printed value taken from elsewhere.
    EXPECT_FLOAT_EQ(shell["damage"].get<float>(),
                    content().projectileTemplate("grenadeShell")->getComponent<ArtileryProjectile>()->damage);
    // The field is printed even when it is false, so a reader can tell an ordinary shell from an
    // air strike without guessing at a missing key.
    EXPECT_FALSE(shell["isAirStrike"].get<bool>());
}
