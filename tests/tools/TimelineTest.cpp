// Battle timelines: units alive per side from the battle's events, and the files they go to.

#include <gtest/gtest.h>

#include "common/ScratchDir.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/ShippedContent.h"
#include "content/GameContent.h"
#include "tools/SimTimeline.h"

using namespace game;
using Kind = BattleEvent::Kind;

// Feeds timelineOf ten hand-made events and checks the counts, the end time and the marks. A point
// is expected only where a count changes: the freeze at 3 s adds none, while the conversion at 4 s
// turns 2 enemies against 1 player unit into 1 against 2.
TEST(TimelineTest, CountsFollowDeploymentsDeathsAndConversions) {
    auto ev = [](Kind k, double t, bool player, uint64_t unit) {
        BattleEvent e{k};
        e.time = t;
        e.player = player;
        e.unit = unit;
        return e;
    };
    std::vector<BattleEvent> events = {
        ev(Kind::spawn, 1, true, 10),   ev(Kind::spawn, 1.5, false, 20), ev(Kind::spawn, 2, false, 21),
        ev(Kind::freeze, 3, false, 20),  // unit 20 is the enemy's: the mark is the enemy's
        ev(Kind::convert, 4, true, 21),  // the enemy's 21 joins the player
        ev(Kind::death, 5, false, 20),  ev(Kind::alert, 5, false, 0), ev(Kind::game_over, 6, true, 0),
        ev(Kind::death, 6, true, 10),   // two changes at one time make one point
        ev(Kind::death, 6, true, 21)};
    sim::Timeline tl = sim::timelineOf(events);
    struct Want {
        double t;
        int enemy, player;
    };
    // The series opens with an empty field at time 0. At 6 s the player loses unit 10 and the
    // converted 21, and one point takes the count from 2 to 0.
    const Want want[] = {{0, 0, 0}, {1, 0, 1}, {1.5, 1, 1}, {2, 2, 1}, {4, 1, 2}, {5, 0, 2}, {6, 0, 0}};
    // Fatal on a mismatch, since the loop below indexes want by the length of the series.
    ASSERT_EQ(tl.series.size(), std::size(want));
    for (size_t i = 0; i < tl.series.size(); ++i) {
        EXPECT_EQ(tl.series[i].t, want[i].t) << i;
        EXPECT_EQ(tl.series[i].alive[0], want[i].enemy) << i;
        EXPECT_EQ(tl.series[i].alive[1], want[i].player) << i;
    }
    EXPECT_EQ(tl.end, 6);
    std::vector<std::string> marks;
    for (auto& m : tl.marks) marks.push_back(m.event + ":" + std::to_string(m.side));
    // Deaths lower the counts but leave no mark, so ten events give seven marks. The number is the
    // side, as in alive; the alert gets -1 although its event has player false.
    EXPECT_EQ(marks, (std::vector<std::string>{"spawn:1", "spawn:0", "spawn:0", "freeze:0", "convert:1", "alert:-1",
                                               "game_over:1"}));
}

TEST(TimelineTest, ABattleWritesItsChartOrSeriesAndBadPathsAreRefused) {
    const GameContent* content = &testctx::shippedContent();
    const auto dir = testctx::scratchPath("timeline-test");
    std::filesystem::create_directories(dir);
    sim::RunOptions o;
    o.player = "karate:4,medik:1";
    o.enemy = "spear:4";
    o.seed = 2;
    o.timeline = (dir / "t.json").string();
    std::ostringstream out;
    sim::runBattle(*content, o, out);
    std::ifstream f(*o.timeline);
    nlohmann::json j = nlohmann::json::parse(f);
    // Parsed before the later runs write to out as well, because two JSON texts in a row would not
    // parse.
    EXPECT_EQ(j["battle"], nlohmann::json::parse(out.str()));
    int spawns = 0;
    for (auto& m : j["marks"]) spawns += m["event"] == "spawn";
    EXPECT_EQ(spawns, j["battle"]["player"]["deployed"].get<int>() + j["battle"]["enemy"]["deployed"].get<int>());
    // The last point has to agree with the survivors in the battle's own summary.
    const auto& last = j["series"].back();
    EXPECT_EQ(last["player"], j["battle"]["player"]["alive"]);
    EXPECT_EQ(last["enemy"], j["battle"]["enemy"]["alive"]);

    o.timeline = (dir / "t.png").string();
    sim::runBattle(*content, o, out);
    EXPECT_GT(std::filesystem::file_size(*o.timeline), 1000u);

    o.timeline = (dir / "t.svg").string();
    EXPECT_THROW(sim::runBattle(*content, o, out), sim::ArgumentError);
    o.timeline = "/nonexistent-folder/t.json";
    // Caught by hand because the message has to name the path. ADD_FAILURE is not fatal, so the
    // folder is still removed below.
    try {
        sim::runBattle(*content, o, out);
        ADD_FAILURE() << "an unwritable timeline must fail";
    } catch (const sim::ArgumentError& e) {  // before the battle runs
        EXPECT_NE(e.message.find("/nonexistent-folder/t.json"), std::string::npos) << e.message;
    }
    std::filesystem::remove_all(dir);
}
