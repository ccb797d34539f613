// Replays: a battle recorded with line presses plays again to the same summary, byte for byte.

#include <gtest/gtest.h>

#include "common/ScratchDir.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/ShippedContent.h"
#include "content/GameContent.h"
#include "setup/BattleRecording.h"
#include "tools/Sim.h"

using namespace game;
namespace fs = std::filesystem;

TEST(ReplayTest, RecordedPressesPlayBackToTheSameSummaryAndATamperedRecordingIsCaught) {
    const GameContent* content = &testctx::shippedContent();
    const fs::path dir = testctx::scratchPath("replay-test");
    fs::remove_all(dir);
    fs::create_directories(dir);
    sim::RunOptions o;
    o.player = "karate:8,hunter:2,knight:3";
    o.enemy = "spear:10,brute:3";
    o.location = 5;
    o.seed = 8;
    o.selects = {{6.0, 1}, {14.5, 2}, {30.0, 0}};
    o.record = (dir / "battle.json").string();
    o.history = (dir / "history.json").string();
    std::ostringstream played;
    sim::runBattle(*content, o, played);

    // Without the presses the battle goes otherwise, so the presses are what the replay repeats.
    sim::RunOptions plain = o;
    plain.selects.clear();
    plain.record.reset();
    plain.history.reset();
    std::ostringstream unpressed;
    sim::runBattle(*content, plain, unpressed);
    EXPECT_NE(unpressed.str(), played.str());

    BattleRecording rec = loadRecording(*o.record);
    EXPECT_EQ(rec.presses, (std::vector<LinePress>{{360, 1}, {870, 2}, {1800, 0}}));
    EXPECT_EQ(rec.summary + "\n", played.str());
    for (const std::string& file : {*o.record, *o.history}) {
        sim::RunOptions r;
        r.replay = file;
        std::ostringstream again;
        sim::runBattle(*content, r, again);
        EXPECT_EQ(again.str(), played.str()) << file;
    }

    nlohmann::json j = recordingToJson(rec);
    j["seed"] = 9;  // the recording no longer matches its summary
    std::ofstream(dir / "tampered.json") << j.dump();
    sim::RunOptions t;
    t.replay = (dir / "tampered.json").string();
    std::ostringstream out;
    EXPECT_THROW(sim::runBattle(*content, t, out), std::runtime_error);
    fs::remove_all(dir);
}
