// Replays: a battle recorded with line presses plays again to the same summary, byte for byte.

#include <gtest/gtest.h>

#include "common/ScratchDir.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/ShippedContent.h"
#include "content/GameContent.h"
#include "play/Play.h"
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

// A battle run on the player's preferences replays without them: the same battle, though its
// summary printed preferences the replay cannot know.
TEST(ReplayTest, ABattleRunOnAPreferencesFileReplays) {
    const GameContent& content = testctx::shippedContent();
    const fs::path dir = testctx::freshTestFolder("replay-prefs-test");
    std::ofstream(dir / "preferences.json") << "{\"PPA\": 1}\n";
    sim::RunOptions o;
    o.mode = UiState::random;
    o.seed = 3;
    o.prefsPath = (dir / "preferences.json").string();
    o.record = (dir / "battle.json").string();
    std::ostringstream played;
    sim::runBattle(content, o, played);
    ASSERT_NE(played.str().find("\"prefs\":{\"PPA\":1}"), std::string::npos) << played.str();
    sim::RunOptions r;
    r.replay = o.record;
    std::ostringstream again;
    EXPECT_NO_THROW(sim::runBattle(content, r, again));
    auto battle = [](const std::string& line) {
        nlohmann::json j = nlohmann::json::parse(line);
        j.erase("prefs");
        return j;
    };
    EXPECT_EQ(battle(again.str()), battle(played.str()));
}

// The history screen in a scripted run plays the chosen entry again with its presses at their
// frames (one of them of a line that has retired by then): every battle event of battle-sim's
// replay of that entry comes in the same order at the same time.
TEST(ReplayTest, TheHistoryScreenPlaysTheChosenBattleAgainInAScriptedRun) {
    const GameContent& content = testctx::shippedContent();
    const fs::path dir = testctx::scratchPath("history-replay-test");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string history = (dir / "history.json").string();
    sim::RunOptions pressed;
    pressed.player = "karate:6,heavy:5,spear:4";
    pressed.enemy = "karate:5,hammer:4";
    pressed.location = 3;
    pressed.seed = 11;
    pressed.selects = {{2.0, 1}, {6.0, 0}, {9.0, 2}, {15.0, 1}, {30.0, 0}};  // line 0 has retired at 30 s
    pressed.history = history;
    std::ostringstream ignored;
    sim::runBattle(content, pressed, ignored);
    sim::RunOptions other;
    other.mode = game::UiState::random;
    other.seed = 5;
    other.history = history;
    sim::runBattle(content, other, ignored);

    sim::RunOptions again;
    again.replay = history;
    again.replayEntry = 0;
    again.events = true;
    std::stringstream replayed;
    sim::runBattle(content, again, replayed);
    std::vector<std::string> events;
    for (std::string line; std::getline(replayed, line);)
        if (line.rfind("{\"t\":", 0) == 0) events.push_back(line);
    ASSERT_GT(events.size(), 20u);

    play::PlayOptions o = play::playOptions(
        (dir / "preferences.json").string(), {"TutorialPlayed=1", "UI_TUTO_DONE=1", "force_campaign_first_time=1", "PPA=1"},
        "", {"wait 1", "press history", "wait 0.5", "press replay 0", "until scene=Game", "until game_over 300", "wait 3"},
        "");
    o.contentDir = SL_CONTENT_DIR;
    std::stringstream out;
    ASSERT_EQ(play::runPlay(content, o, out), 0) << out.str();
    size_t found = 0;
    for (std::string line; found < events.size() && std::getline(out, line);)
        if (line == events[found]) ++found;
    EXPECT_EQ(found, events.size()) << "first missing: " << events[found] << "\n" << out.str();
    fs::remove_all(dir);
}
