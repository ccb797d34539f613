// The client's fixed-step clock and game speed, and battles recorded into the history and played
// again in the client and by battle-sim.

#include <gtest/gtest.h>

#include "common/ScratchDir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "common/ShippedContent.h"
#include "common/StudioLaunch.h"
#include "battle/BattleControls.h"
#include "battle/GameManager.h"
#include "flow/SavedKeys.h"
#include "flow/UiManager.h"
#include "flow/BattleLaunch.h"
#include "flow/battleEndControls.h"
#include "flow/nextLevelButton.h"
#include "flow/randomNextLevel.h"
#include "battle/Spawner.h"
#include "client/App.h"
#include "battle/unitSelectionButton.h"
#include "session/BattleClock.h"
#include "session/Session.h"
#include "content/GameContent.h"
#include "platform/Localization.h"
#include "platform/Png.h"
#include "platform/PreferencesStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/UiElements.h"
#include "play/Play.h"
#include "setup/BattleRecording.h"
#include "setup/UnitsData.h"
#include "setup/selectedUnitsDetails.h"
#include "tools/Sim.h"

namespace fs = std::filesystem;

namespace {

const game::GameContent& content() { return testctx::shippedContent(); }

// The clicks in the replay test go to widgets 1 and 2, so the player's army here needs at least
// three lines.
game::LaunchOptions studio() { return testctx::studioLaunch("karate:8,hunter:2,knight:3", "spear:10,brute:3", 5); }

// The player's line widgets as numbered at launch.
std::vector<engine::Ref<game::unitSelectionButton>> launchWidgets(engine::World& w) {
    game::GameManager* gm = game::GameManager::Instance(w).get();
    return gm ? gm->unitSelectionButtons : std::vector<engine::Ref<game::unitSelectionButton>>{};
}

// Clicks widget `k` the way the pointer does: through its button.
void click(const std::vector<engine::Ref<game::unitSelectionButton>>& widgets, int k) {
    // A failed ASSERT in a helper leaves only the helper; the calling test is marked as failed but
    // runs on.
    ASSERT_LT(static_cast<size_t>(k), widgets.size());
    game::unitSelectionButton* sel = widgets[static_cast<size_t>(k)].get();
    ASSERT_NE(sel, nullptr);
    sel->gameObject().getComponent<engine::Button>()->press();
}

// A run of the play driver from `prefs` (a fresh first start unless `sets` says otherwise): its
// output, after checking that every step ran.
std::string drive(const fs::path& prefs, const std::vector<std::string>& sets, const std::vector<std::string>& steps,
                  std::optional<game::BattleRecording> replay = std::nullopt) {
    game::play::PlayOptions o = game::play::playOptions(prefs.string(), sets, "", steps, "");
    o.contentDir = SL_CONTENT_DIR;
    o.replay = std::move(replay);
    std::ostringstream out;
    EXPECT_EQ(game::play::runPlay(content(), o, out), 0) << out.str();
    return out.str();
}

// The output lines of `out` that hold `needle`.
std::vector<nlohmann::json> linesWith(const std::string& out, const std::string& needle) {
    std::vector<nlohmann::json> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.find(needle) != std::string::npos) found.push_back(nlohmann::json::parse(line));
    return found;
}

// The studio battle the replay tests record with battle-sim (its presses and frame time set by
// each test), written to DIR/battle.json.
game::sim::RunOptions recordedStudio(const fs::path& dir) {
    game::sim::RunOptions o;
    o.player = "karate:8,hunter:2,knight:3";
    o.enemy = "spear:10,brute:3";
    o.location = 4;
    o.seed = 12;
    o.record = (dir / "battle.json").string();
    return o;
}

// Runs `o` through battle-sim and reads back the recording it wrote.
game::BattleRecording runAndLoad(const game::sim::RunOptions& o) {
    std::ostringstream ignored;
    game::sim::runBattle(content(), o, ignored);
    return game::loadRecording(*o.record);
}

// Steps the window's way until the battle's end popup: uneven real frames, a tutorial page's
// start control pressed when one halts the battle.
void playToTheEnd(game::Session& s) {
    for (int i = 0; i < 60 * 900 && !s.battleOver(); ++i) {
        game::BattleControls(s.world()).startHaltedTutorial();
        s.advance(i % 3 == 0 ? 1.0 / 30 : 1.0 / 60);
    }
}

}  // namespace

TEST(BattleClockTest, StepsFollowRealTimeAtTheChosenSpeed) {
    struct Case {
        double speed;
        int frames;
        double frameSeconds;
        int steps;
        double step = game::BattleClock::kStep;
    };
    for (const Case& c : {Case{1, 60, 1.0 / 60, 60}, Case{0.5, 60, 1.0 / 60, 30}, Case{2, 60, 1.0 / 60, 120},
                          Case{4, 60, 1.0 / 60, 240}, Case{1, 30, 1.0 / 30, 60}, Case{1, 144, 1.0 / 144, 60},
                          // A stall is dropped past 16/60 s of game time, whatever the step.
                          Case{1, 1, 5.0, 16}, Case{4, 10, 0, 0}, Case{1, 1, 5.0, 266, 0.001},
                          Case{4, 1, 5.0, 1, 0.25}, Case{4, 3, 0.1, 48},
                          // A recording at a thousandth of a second keeps up with real time at
                          // every speed, as one at 1/4 s does.
                          Case{1, 60, 1.0 / 60, 1000, 0.001}, Case{0.5, 60, 1.0 / 60, 500, 0.001},
                          Case{2, 60, 1.0 / 60, 2000, 0.001}, Case{4, 60, 1.0 / 60, 4000, 0.001},
                          Case{1, 30, 1.0 / 30, 1000, 0.001}, Case{4, 60, 1.0 / 60, 16, 0.25}}) {
        game::BattleClock clock;
        clock.setStep(c.step);
        clock.setSpeed(c.speed);
        EXPECT_EQ(clock.speed(), c.speed);
        int steps = 0;
        for (int i = 0; i < c.frames; ++i) steps += clock.advance(c.frameSeconds);
        EXPECT_EQ(steps, c.steps) << c.speed << "x, " << c.frames << " frames of " << c.frameSeconds << " s at a step of "
                                  << c.step << " s";
    }
    game::BattleClock clock;
    clock.faster();
    clock.faster();
    clock.faster();
    EXPECT_EQ(clock.speed(), 4) << "held at the top";
    for (int i = 0; i < 5; ++i) clock.slower();
    EXPECT_EQ(clock.speed(), 0.5) << "held at the bottom";
    clock.reset();
    EXPECT_EQ(clock.speed(), 1);
}

TEST(GameSpeedTest, AHaltedBattleStaysHaltedAtAnySpeedAndTheMenusRunAt1x) {
    game::Session s(content(), 4, 540, 960);
    s.startBattle(studio());
    for (int i = 0; i < 60; ++i) s.advance(1.0 / 60);
    EXPECT_NEAR(s.world().time().time, 1.0, 1e-3);

    game::GameManager* gm = game::GameManager::Instance(s.world()).get();
    ASSERT_NE(gm, nullptr);
    gm->halt(false);  // the app lost focus
    ASSERT_EQ(s.world().time().timeScale, 0);
    s.clock().setSpeed(4);
    const double halted = s.world().time().time;
    int steps = 0;
    for (int i = 0; i < 60; ++i) steps += s.advance(1.0 / 60);
    EXPECT_EQ(steps, 240) << "the clock runs; the battle's own time scale holds it";
    EXPECT_EQ(s.world().time().time, halted);
    EXPECT_EQ(s.clock().speed(), 4);

    gm->unHalt();  // the pause screen's resume control
    for (int i = 0; i < 60; ++i) s.advance(1.0 / 60);
    EXPECT_NEAR(s.world().time().time, halted + 4.0, 1e-3);

    // The HUD's control steps through the speeds; past 4x it wraps to 0.5x.
    engine::GameObject* control = s.world().find("SpeedControl");
    ASSERT_NE(control, nullptr);
    control->getComponent<engine::Button>()->press();
    EXPECT_EQ(s.clock().speed(), 0.5);
    control->getComponent<engine::Button>()->press();
    EXPECT_EQ(s.clock().speed(), 1);
    s.clock().setSpeed(2);

    ASSERT_TRUE(s.world().hasScene("LevelSelection"));
    s.world().loadSceneNow("LevelSelection");
    s.advance(1.0 / 60);
    EXPECT_EQ(s.clock().speed(), 1) << "the menus run at 1x";
    // ... in real time whatever the frame rate: a second of 70 or of 45 frames is 60 steps.
    for (int rate : {70, 45}) {
        int menuSteps = 0;
        for (int i = 0; i < rate; ++i) menuSteps += s.advance(1.0 / rate);
        EXPECT_NEAR(menuSteps, 60, 1) << rate << " frames a second";
    }
}

TEST(ClientReplayTest, EveryBattleOfAClientRunReplaysInTheClientAndInBattleSim) {
    const fs::path dir = testctx::scratchPath("client-replay-test");
    fs::remove_all(dir);
    fs::create_directories(dir);
    game::BattleHistory history(dir / "history.json");
    // How each battle of the run starts: from the command line, or prepared by the menus (their
    // random controls, their launch of a studio battle) and loaded as the menus load it.
    struct Start {
        const char* what;
        std::function<void(game::Session&)> start;
        bool halted = false;  // the app loses focus for a while in the middle of the battle
    };
    auto fromMenus = [](const std::function<void(engine::World&)>& prepare) {
        return [prepare](game::Session& s) {
            s.world().loadScene("LevelSelection");
            s.advance(1.0 / 60);
            for (int i = 0; i < 30; ++i) s.advance(1.0 / 60);  // the menus run a little
            prepare(s.world());
            s.world().loadScene("Game");
            s.advance(1.0 / 60);
        };
    };
    const Start starts[] = {
        {"command line", [](game::Session& s) { s.startBattle(studio()); }},
        {"command line, same world", [](game::Session& s) { s.startBattle(studio()); }},
        {"menus, random", fromMenus([](engine::World& w) {
             game::UiManager* m = game::UiManager::Instance(w).get();
             ASSERT_NE(m, nullptr);
             m->_state = game::UiState::random;
             game::startRandomBattle(m->gameObject());
         })},
        // Next after a won random battle, Another battle after a lost one: either draws the
        // armies inside the battle scene and reloads it.
        {"random again, from the end popup's next control", [](game::Session& s) {
             engine::Popup* popup = engine::Popup::current(s.world());
             ASSERT_NE(popup, nullptr);
             engine::GameObject* next = nullptr;
             if (auto* won = popup->gameObject().getComponentInChildren<game::nextLevelButton>())
                 next = &won->gameObject();
             else if (auto* lost = popup->gameObject().getComponentInChildren<game::randomNextLevel>())
                 next = &lost->gameObject();
             ASSERT_NE(next, nullptr);
             next->getComponent<engine::Button>()->press();
             for (int i = 0; i < 600 && s.frames() > 0; ++i) s.advance(1.0 / 60);  // until the new battle stands
             ASSERT_EQ(s.frames(), 0u);
         }},
        {"menus, studio", fromMenus([](engine::World& w) { game::prepareLaunch(w, studio()); })},
        {"menus, campaign", fromMenus([](engine::World& w) {
             game::LaunchOptions o;
             o.mode = game::UiState::campaign;
             o.battle = 3;
             o.player = "heavy:8,knight:4,brute:3";
             game::prepareLaunch(w, o);
         })},
        // The tutorial as "How to play" sets it up, and its second battle as the first one's
        // next control does (which drops the second set of troops as it takes them).
        {"menus, tutorial 1", fromMenus([](engine::World& w) {
             game::UnitsData::Instance(w).get()->prepareTutorial();
             game::UnitsData::Instance(w).get()->prepareTutorial2();
         })},
        {"menus, tutorial 2", fromMenus([](engine::World& w) {
             game::UnitsData::Instance(w).get()->prepareTutorial();
             game::UnitsData::Instance(w).get()->prepareTutorial2();
             game::selectedUnitsDetails::Instance(w).get()->prepareNextTutorial();
         })},
        {"command line, halted for a while", [](game::Session& s) { s.startBattle(studio()); }, true},
    };
    {
        game::Session s(content(), 8, 540, 960);
        s.setHistory(&history);
        for (size_t b = 0; b < std::size(starts); ++b) {
            SCOPED_TRACE(starts[b].what);
            starts[b].start(s);
            ASSERT_EQ(s.world().activeSceneName(), "Game");
            EXPECT_NE(s.world().find("SpeedControl"), nullptr) << "every battle has the speed control";
            const auto widgets = launchWidgets(s.world());
            for (int i = 0; i < 60 * 900 && !s.battleOver(); ++i) {
                if (s.frames() == 300) click(widgets, 1);
                // The first tutorial battle has two lines.
                if (s.frames() == 900 + 60 * b && widgets.size() > 2 && widgets[2]) click(widgets, 2);
                if (starts[b].halted && s.frames() == 600) {
                    game::GameManager::Instance(s.world()).get()->halt(false);
                    for (int k = 0; k < 90; ++k) s.advance(1.0 / 60);
                    EXPECT_EQ(s.frames(), 600u) << "still frames are not the battle's";
                    game::GameManager::Instance(s.world()).get()->unHalt();
                }
                game::BattleControls(s.world()).startHaltedTutorial();  // a tutorial page's start control
                s.advance(i % 3 == 0 ? 1.0 / 30 : 1.0 / 60);  // uneven frames, fixed steps
            }
            ASSERT_TRUE(s.battleOver());
        }
    }
    ASSERT_EQ(history.entries().size(), std::size(starts));
    std::set<uint64_t> seeds;
    for (const game::BattleRecording& played : history.entries()) seeds.insert(played.seed);
    EXPECT_EQ(seeds.size(), std::size(starts)) << "each battle of a run has a seed of its own";
    for (size_t e = 0; e < std::size(starts); ++e) {
        SCOPED_TRACE(starts[e].what);
        const game::BattleRecording& played = history.entries()[e];
        std::vector<game::LinePress> presses{{300, 1}, {900 + 60 * e, 2}};
        if (played.launch.mode == game::UiState::tutorial && played.launch.tutorial == 1) presses.pop_back();
        EXPECT_EQ(played.presses, presses);
        ASSERT_TRUE(played.winner.has_value());
        EXPECT_GT(played.frames, 0u);

        {
            // One world at a time: the game's managers are single instances for the process.
            game::Session again(content(), 99, 540, 960);
            again.startReplay(played);
            for (int i = 0; i < 60 * 900 && !again.battleOver(); ++i) {
                game::BattleControls(again.world()).startHaltedTutorial();
                again.advance(1.0 / 60);
            }
            ASSERT_TRUE(again.battleOver());
            EXPECT_EQ(again.recording().winner, played.winner);
            EXPECT_EQ(again.recording().time, played.time);
            EXPECT_EQ(again.recording().frames, played.frames);
        }

        game::sim::RunOptions r;
        r.replay = (dir / "history.json").string();
        r.replayEntry = static_cast<int>(e);
        std::ostringstream out, out2;
        game::sim::runBattle(content(), r, out);  // fails if the battle went otherwise
        game::sim::runBattle(content(), r, out2);
        EXPECT_EQ(out.str(), out2.str());
        nlohmann::json summary = nlohmann::json::parse(out.str());
        EXPECT_EQ(summary["winner"], *played.winner);
        EXPECT_EQ(summary["game_over_time"].get<double>(), played.time);
        EXPECT_EQ(summary["frames"].get<uint64_t>(), played.frames);
    }
    EXPECT_EQ(history.entries()[2].launch.mode, game::UiState::random);
    EXPECT_EQ(history.entries()[3].launch.mode, game::UiState::random);
    EXPECT_EQ(history.entries()[4].launch.mode, game::UiState::studio);
    EXPECT_EQ(history.entries()[5].launch.mode, game::UiState::campaign);
    EXPECT_EQ(history.entries()[5].launch.battle, 3);
    for (size_t e : {6, 7}) {
        EXPECT_EQ(history.entries()[e].launch.mode, game::UiState::tutorial);
        EXPECT_EQ(history.entries()[e].launch.tutorial, static_cast<int>(e) - 5);
    }
    if (!HasFailure()) fs::remove_all(dir);
}

TEST(HistoryScreenTest, TheHomeScreensHistoryListsTheBattlesNewestFirstAndReplaysOne) {
    const fs::path dir = testctx::scratchPath("client-history-screen-test");
    fs::remove_all(dir);
    fs::create_directories(dir);
    game::BattleHistory history(dir / "history.json");
    game::Session s(content(), 3, 540, 960);
    s.setHistory(&history);
    for (int b = 0; b < 2; ++b) {
        game::LaunchOptions o = studio();
        o.location = 2 + b;
        s.startBattle(o);
        for (int i = 0; i < 60 * 900 && !s.battleOver(); ++i) s.advance(1.0 / 60);
    }
    ASSERT_EQ(history.entries().size(), 2u);
    EXPECT_EQ(s.world().find("ReplayLabel"), nullptr) << "a battle played is no replay";

    s.startMenu();
    s.advance(1.0 / 60);
    engine::GameObject* control = s.world().find("History");
    ASSERT_NE(control, nullptr);
    control->getComponent<engine::Button>()->press();
    for (int i = 0; i < 5; ++i) s.advance(1.0 / 60);
    engine::Popup* popup = engine::Popup::current(s.world());
    ASSERT_NE(popup, nullptr);
    engine::GameObject* rows = popup->gameObject().findChild("Rows");
    ASSERT_NE(rows, nullptr);
    std::vector<std::string> shown;
    for (engine::GameObject* row : rows->children())
        if (row->activeSelf()) shown.push_back(row->child(0)->getComponent<engine::Text>()->text);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].rfind("#2 ", 0), 0u) << shown[0];
    EXPECT_EQ(shown[1].rfind("#1 ", 0), 0u) << shown[1];

    // The second row's control plays the oldest battle again.
    rows->child(1)->findChild("Replay")->getComponent<engine::Button>()->press();
    s.advance(1.0 / 60);
    ASSERT_TRUE(s.replaying());
    EXPECT_NE(s.world().find("ReplayLabel"), nullptr) << "a replay is not labelled";
    for (int i = 0; i < 60 * 900 && !s.battleOver(); ++i) s.advance(1.0 / 60);
    ASSERT_TRUE(s.battleOver());
    EXPECT_EQ(s.recording().launch.location, 2);
    EXPECT_EQ(s.recording().winner, history.entries()[0].winner);
    EXPECT_EQ(s.recording().time, history.entries()[0].time);
    EXPECT_EQ(s.recording().frames, history.entries()[0].frames);
    EXPECT_EQ(history.entries().size(), 2u) << "a replay is not recorded again";
    if (!HasFailure()) fs::remove_all(dir);
}

TEST(HistoryScreenTest, RowsNameTheModeBattleAndKindsInThePlayersLanguage) {
    const fs::path dir = testctx::scratchPath("client-history-words-test");
    fs::remove_all(dir);
    fs::create_directories(dir);
    game::BattleHistory history(dir / "history.json");
    game::BattleRecording campaign;
    campaign.launch.mode = game::UiState::campaign;
    campaign.launch.battle = 4;
    campaign.date = "2027-01-04T20:15:00Z";
    campaign.playerArmy = "karate:8,medik:2";
    campaign.enemyArmy = "spear:12";
    campaign.winner = "player";
    campaign.time = 45.3;
    game::BattleRecording random = campaign;
    random.launch.mode = game::UiState::random;
    random.winner = "enemy";
    random.time = 61.0;
    ASSERT_TRUE(history.add(campaign));
    ASSERT_TRUE(history.add(random));

    game::Session s(content(), 3, 540, 960);
    s.installTexts(SL_CONTENT_DIR);
    ASSERT_TRUE(s.world().service<engine::LocalizationService>().localization().setLanguage("de"));
    s.setHistory(&history);
    s.startMenu();
    s.advance(1.0 / 60);
    s.world().find("History")->getComponent<engine::Button>()->press();
    for (int i = 0; i < 5; ++i) s.advance(1.0 / 60);
    engine::Popup* popup = engine::Popup::current(s.world());
    ASSERT_NE(popup, nullptr);
    engine::GameObject* rows = popup->gameObject().findChild("Rows");
    ASSERT_NE(rows, nullptr);
    auto line = [&](size_t row, size_t l) { return rows->child(row)->child(l)->getComponent<engine::Text>()->text; };
    EXPECT_EQ(line(0, 0), "#2  2027-01-04 20:15  Zufallsschlacht");
    EXPECT_EQ(line(0, 2), "Verloren in 61,0 s");
    EXPECT_EQ(line(1, 0), "#1  2027-01-04 20:15  Kampagne \u00b7 Schlacht 4");
    EXPECT_EQ(line(1, 1), "Karatekämpfer 8, Sanitäter 2  vs  Speerträger 12");
    EXPECT_EQ(line(1, 2), "Gewonnen in 45,3 s");
    if (!HasFailure()) fs::remove_all(dir);
}

// Every battle of a history made by playing through the menus with the play driver (the tutorial's
// two battles from "How to play", the campaign's first from its demonstration, two random battles
// and a studio battle) replays in battle-sim and in the window with its recorded winner, end time
// and frame count; each has a seed of its own; and the window, given the same launch, seed and
// presses, writes the very entry the driver wrote.
TEST(DrivenHistoryTest, EveryMenuBattleOfADrivenRunReplaysInBattleSimAndInTheWindow) {
    const fs::path dir = testctx::freshTestFolder("driven-history-");
    const std::vector<std::string> steps = {
        "until popup=consent 1", "press accept", "until popup=none", "press howToPlay", "until popup=tutorialPages",
        "press pushButton", "wait 1", "press pushButton", "press pushButton", "until scene=Game", "battle 8:1",
        "press pressNext", "until scene=Game", "battle 5:1 20:0", "press home",
        // Home after the tutorial: the campaign opens with its demonstration.
        "until popup=campaignRecPopUp", "wait 5.1", "press close", "until popup=none", "press remove", "press add",
        "press PlayGame", "until scene=Game", "battle 1:2", "press home", "until scene=LevelSelection", "wait 1",
        "press goRandom", "until scene=Game", "battle 3:1", "press home", "until scene=LevelSelection", "wait 1",
        "press goRandom", "until scene=Game", "battle 3:1", "press home", "until scene=LevelSelection", "wait 1",
        "press goStudio", "until state=studio", "press location", "until popup=chooseLocation",
        "press setLocationIndexForStudioMode 3", "until popup=none", "hold add 1.4", "press nextUnit", "press add",
        "press selectEnemyInStudio", "hold add 0.9", "press PlayGame", "until scene=Game", "battle 4:1"};
    drive(dir / "preferences.json", {}, steps);
    const fs::path file = game::BattleHistory::besidePreferences(dir / "preferences.json");
    const game::BattleHistory history(file);
    struct Want {
        game::UiState mode;
        int tutorial;
    };
    const Want wants[] = {{game::UiState::tutorial, 1}, {game::UiState::tutorial, 2}, {game::UiState::campaign, 1},
                          {game::UiState::random, 1},   {game::UiState::random, 1},   {game::UiState::studio, 1}};
    ASSERT_EQ(history.entries().size(), std::size(wants)) << "every battle played is recorded";
    std::set<uint64_t> seeds;
    for (size_t e = 0; e < std::size(wants); ++e) {
        const game::BattleRecording& played = history.entries()[e];
        SCOPED_TRACE(std::string(game::launchModeName(played.launch.mode)) + ", entry " + std::to_string(e));
        EXPECT_EQ(played.launch.mode, wants[e].mode);
        EXPECT_EQ(played.launch.tutorial, wants[e].tutorial);
        EXPECT_FALSE(played.presses.empty());
        ASSERT_TRUE(played.winner.has_value());
        seeds.insert(played.seed);

        game::sim::RunOptions r;
        r.replay = file.string();
        r.replayEntry = static_cast<int>(e);
        std::ostringstream out;
        game::sim::runBattle(content(), r, out);  // fails if the battle went otherwise
        const nlohmann::json summary = nlohmann::json::parse(out.str());
        EXPECT_EQ(summary["winner"], *played.winner);
        EXPECT_EQ(summary["game_over_time"].get<double>(), played.time);
        EXPECT_EQ(summary["frames"].get<uint64_t>(), played.frames);

        {
            game::Session again(content(), 99, 540, 960);
            again.startReplay(played);
            playToTheEnd(again);
            ASSERT_TRUE(again.battleOver());
            EXPECT_EQ(again.recording().winner, played.winner);
            EXPECT_EQ(again.recording().time, played.time);
            EXPECT_EQ(again.recording().frames, played.frames);
        }
        // The window's own battle of that launch and seed, its widgets tapped at the same frames.
        game::BattleHistory windows = game::BattleHistory::inMemory();
        game::Session window(content(), 99, 540, 960);
        window.setHistory(&windows);
        window.startBattle(played.launch, played.seed);
        const auto widgets = launchWidgets(window.world());
        size_t next = 0;
        for (int i = 0; i < 60 * 900 && !window.battleOver(); ++i) {
            for (; next < played.presses.size() && played.presses[next].frame == window.frames(); ++next)
                click(widgets, played.presses[next].line);
            game::BattleControls(window.world()).startHaltedTutorial();
            window.advance(1.0 / 60);
        }
        ASSERT_EQ(windows.entries().size(), 1u);
        game::BattleRecording written = windows.entries()[0];
        written.date = played.date;
        EXPECT_EQ(game::recordingToJson(written), game::recordingToJson(played));
    }
    EXPECT_EQ(seeds.size(), std::size(wants)) << "two battles shared a seed";
}

// The menus loaded by one of a frame's steps at 2x or 4x take the rest of that frame at 1x: the
// real time its steps left stood for, at 1x, and the menus' own time shows it.
TEST(GameSpeedTest, TheMenusLoadedPartWayThroughAFastFrameRunItsRestAt1x) {
    const struct {
        double speed;
        int frameSteps;  // the frame's real time in steps of 1/60 s
        int steps;       // taken in the frame: the battle's step that loads the menus, then the menus' at 1x
    } cases[] = {{4, 3, 1 + 2}, {2, 2, 1 + 1}, {4, 1, 1 + 0}};
    for (const auto& c : cases) {
        game::Session s(content(), 4, 540, 960);
        s.startBattle(studio());
        s.advance(1.0 / 60);
        s.clock().setSpeed(c.speed);
        s.world().loadScene("LevelSelection");  // at the end of the next step
        const double frame = c.frameSteps / 60.0;
        EXPECT_EQ(s.advance(frame), c.steps) << c.speed << "x, a frame of " << c.frameSteps << " steps";
        EXPECT_EQ(s.world().activeSceneName(), "LevelSelection");
        EXPECT_EQ(s.clock().speed(), 1);
        EXPECT_NEAR(s.world().time().time, (c.steps - 1) / 60.0, 1e-6) << c.speed << "x: the menus' steps in the frame";
    }
}

// The game speed in a driven battle: the HUD's control steps it (each change reported), a wait of
// one real second at 4x sees four seconds of game time, the menus go back to 1x, and the battle
// played at that speed is the battle of its recording.
TEST(DrivenHistoryTest, TheDriversGameSpeedIsTheWindowsAndItsBattlesReplay) {
    const fs::path dir = testctx::freshTestFolder("driven-speed-");
    const std::string out = drive(dir / "preferences.json", {"TutorialPlayed=1", "UI_TUTO_DONE=1", "PPA=1", "force_campaign_first_time=1"},
                                  {"press goRandom", "until scene=Game", "wait 1", "press speed", "press speed", "wait 1",
                                   "battle", "press home", "until scene=LevelSelection", "wait 0.1"});
    const auto speeds = linesWith(out, "\"event\":\"speed\"");
    ASSERT_EQ(speeds.size(), 3u) << out;
    EXPECT_EQ(speeds[0]["speed"], 2.0);
    EXPECT_EQ(speeds[1]["speed"], 4.0);
    EXPECT_EQ(speeds[2]["speed"], 1.0) << "the menus run at 1x";
    const auto menus = linesWith(out, "\"event\":\"scene\",\"scene\":\"LevelSelection\"");
    ASSERT_EQ(menus.size(), 2u) << out;
    EXPECT_EQ(speeds[2]["t"], menus[1]["t"]) << "the speed goes back in the frame the menus load in";
    const auto waits = linesWith(out, "\"do\":\"wait 1\"");
    const auto pressed = linesWith(out, "\"do\":\"press speed\"");
    ASSERT_EQ(waits.size(), 2u);
    ASSERT_EQ(pressed.size(), 2u);
    EXPECT_NEAR(waits[1]["t"].get<double>() - pressed[1]["t"].get<double>(), 4.0, 1e-6);

    const game::BattleHistory history(game::BattleHistory::besidePreferences(dir / "preferences.json"));
    ASSERT_EQ(history.entries().size(), 1u);
    game::sim::RunOptions r;
    r.replay = game::BattleHistory::besidePreferences(dir / "preferences.json").string();
    std::ostringstream replayed;
    game::sim::runBattle(content(), r, replayed);
    EXPECT_EQ(nlohmann::json::parse(replayed.str())["frames"].get<uint64_t>(), history.entries()[0].frames);
}

// In a replay the recording's presses are the only ones: a tap on a line widget, in a run of the
// driver's steps or in the window, presses nothing and the battle ends as it was recorded, while
// in a battle played the same tap is a press.
TEST(DrivenHistoryTest, AReplayTakesNoPressOfItsOwnAndABattlePlayedDoes) {
    const fs::path dir = testctx::freshTestFolder("replay-taps-");
    game::sim::RunOptions o = recordedStudio(dir);
    o.selects = {{3.0, 1}, {9.0, 2}};
    const game::BattleRecording rec = runAndLoad(o);
    ASSERT_TRUE(rec.winner.has_value());

    // The battle's events up to its end, in order.
    auto events = [](const std::string& out) {
        std::vector<nlohmann::json> found;
        for (nlohmann::json& e : linesWith(out, "\"event\":")) {
            if (e["event"] == "scene" || e["event"] == "speed") continue;
            found.push_back(e);
            if (e["event"] == "game_over") break;
        }
        return found;
    };
    const auto recorded = events(drive(dir / "plain.json", {}, {"until game_over 300"}, rec));
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.back()["event"], "game_over");
    EXPECT_EQ(recorded.back()["winner"], *rec.winner);
    EXPECT_EQ(recorded.back()["t"].get<double>(), rec.time);
    const std::vector<std::string> taps[] = {
        {"wait 5", "press selectUnit", "until game_over 300"},
        {"wait 0.5", "battle 1:0 2:2 5:1 7:0"},
    };
    for (const auto& steps : taps) {
        SCOPED_TRACE(steps[1]);
        const std::string out = drive(dir / "tapped.json", {}, steps, rec);
        EXPECT_EQ(events(out), recorded) << "the battle drifted from its recording";
        const auto presses = linesWith(out, "\"do\":\"press selectUnit\"");
        ASSERT_EQ(presses.size(), steps[1] == "press selectUnit" ? 1u : 0u) << out;
        for (const nlohmann::json& press : presses)
            EXPECT_EQ(press["why"], "a replay presses only its recording's lines") << "the driver says so";
    }

    // The window: a click on a widget and the session's own press.
    game::Session window(content(), 3, 540, 960);
    window.startReplay(rec);
    const auto widgets = launchWidgets(window.world());
    for (int i = 0; i < 60 * 900 && !window.battleOver(); ++i) {
        if (window.frames() == 120) click(widgets, 0);
        if (window.frames() == 300) {
            click(widgets, 2);
            EXPECT_EQ(window.press(1), game::BattleControls::Press::refused);
        }
        window.advance(1.0 / 60);
    }
    ASSERT_TRUE(window.battleOver());
    EXPECT_EQ(window.recording().winner, rec.winner);
    EXPECT_EQ(window.recording().time, rec.time);
    EXPECT_EQ(window.recording().frames, rec.frames);
    EXPECT_EQ(window.recording().presses, rec.presses);
    // The replay's pause and speed controls still work.
    window.startReplay(rec);
    for (int i = 0; i < 30; ++i) window.advance(1.0 / 60);
    window.world().find("SpeedControl")->getComponent<engine::Button>()->press();
    EXPECT_EQ(window.clock().speed(), 2);

    // A battle played takes the same tap as a press, recorded in its history.
    const fs::path prefs = dir / "preferences.json";
    drive(prefs, {"TutorialPlayed=1", "UI_TUTO_DONE=1", "PPA=1", "force_campaign_first_time=1"},
          {"press goRandom", "until scene=Game", "wait 5", "press selectUnit", "battle"});
    const game::BattleHistory history(game::BattleHistory::besidePreferences(prefs));
    ASSERT_EQ(history.entries().size(), 1u);
    const auto& played = history.entries()[0].presses;
    ASSERT_FALSE(played.empty());
    EXPECT_NEAR(static_cast<double>(played[0].frame), 300, 2);
}

// A recording's own frame time: a battle recorded by battle-sim at 1/50 s replays at 1/50 s in
// the window (whatever its frame rate) and in a run of the client's steps, which start in it.
TEST(DrivenHistoryTest, ARecordingReplaysAtItsOwnFrameTimeInTheWindowAndInARunOfSteps) {
    const fs::path dir = testctx::freshTestFolder("replay-dt-");
    game::sim::RunOptions o = recordedStudio(dir);
    o.dt = 0.02;
    o.selects = {{3.0, 1}, {9.0, 2}};
    const game::BattleRecording rec = runAndLoad(o);
    ASSERT_EQ(rec.dt, 0.02);
    ASSERT_TRUE(rec.winner.has_value());

    game::Session window(content(), 3, 540, 960);
    window.startReplay(rec);
    EXPECT_EQ(window.stepSeconds(), 0.02);
    playToTheEnd(window);
    ASSERT_TRUE(window.battleOver());
    EXPECT_EQ(window.recording().winner, rec.winner);
    EXPECT_EQ(window.recording().time, rec.time);
    EXPECT_EQ(window.recording().frames, rec.frames);
    window.startMenu();
    EXPECT_EQ(window.stepSeconds(), game::BattleClock::kStep) << "after the replay the game steps as before";

    const std::string out = drive(dir / "preferences.json", {}, {"until game_over 300"}, rec);
    const auto over = linesWith(out, "\"event\":\"game_over\"");
    ASSERT_EQ(over.size(), 1u) << out;
    EXPECT_EQ(over[0]["winner"], *rec.winner);
    EXPECT_EQ(over[0]["t"].get<double>(), rec.time);
    EXPECT_FALSE(game::BattleHistory(game::BattleHistory::besidePreferences(dir / "preferences.json")).entries().size())
        << "a replay is not recorded again";
}

// A screenshot of a replay draws the recorded battle: its presses and its frame time reach the
// picture. The same recording draws the same picture every time, one without its presses or at
// another frame time a battle that went otherwise.
TEST(ClientReplayTest, AScreenshotOfAReplayShowsItsPressesAtItsFrameTime) {
    const fs::path dir = testctx::freshTestFolder("replay-shot-");
    game::sim::RunOptions o = recordedStudio(dir);
    o.dt = 0.02;
    o.selects = {{1.0, 0}, {2.0, 1}, {3.0, 2}};
    const game::BattleRecording recorded = runAndLoad(o);
    ASSERT_EQ(recorded.presses.size(), 3u);

    // The picture at game time 6 s of `r`, drawn by the client's --screenshot.
    int shots = 0;
    auto shot = [&](const game::BattleRecording& r) {
        client::AppOptions a;
        a.replay = r;
        a.battle = testctx::studioLaunch("knight:1", "spear:1", 1);  // the replay goes before a launch
        a.at = 6;
        a.contentDir = SL_CONTENT_DIR;
        a.screenshot = (dir / ("shot" + std::to_string(shots++) + ".png")).string();
        EXPECT_EQ(client::runScreenshot(content(), a, 77), 0);
        std::ifstream f(*a.screenshot, std::ios::binary);
        const std::vector<uint8_t> file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        return engine::decodePng(file);
    };
    // The share of pixels that differ between two pictures of one size.
    auto differing = [](const engine::PngImage& a, const engine::PngImage& b) {
        EXPECT_EQ(a.rgba.size(), b.rgba.size());
        size_t n = 0;
        for (size_t i = 0; i + 3 < std::min(a.rgba.size(), b.rgba.size()); i += 4)
            n += !std::equal(&a.rgba[i], &a.rgba[i] + 4, &b.rgba[i]);
        return static_cast<double>(n) / static_cast<double>(a.rgba.size() / 4);
    };
    const engine::PngImage replayed = shot(recorded);
    EXPECT_EQ(differing(replayed, shot(recorded)), 0) << "the same recording, the same picture";
    game::BattleRecording unpressed = recorded;
    unpressed.presses.clear();
    EXPECT_GT(differing(replayed, shot(unpressed)), 0.01) << "the lines sent by the presses are on the field";
    game::BattleRecording steppedOtherwise = recorded;
    steppedOtherwise.dt = game::BattleClock::kStep;
    EXPECT_GT(differing(replayed, shot(steppedOtherwise)), 0.01) << "at 1/60 s the presses' frames come earlier";
}

// A tap on a line widget replays at the frame it was made, the one between the battle's load and
// its first step included.
TEST(ClientReplayTest, APressReplaysAtItsOwnFrameTheFirstIncluded) {
    for (uint64_t at : {uint64_t{0}, uint64_t{1}, uint64_t{3}}) {
        game::BattleHistory h = game::BattleHistory::inMemory();
        game::Session s(content(), 5, 540, 960);
        s.setHistory(&h);
        s.startBattle(studio(), 11);
        const auto widgets = launchWidgets(s.world());
        for (int i = 0; i < 60 * 900 && !s.battleOver(); ++i) {
            if (s.frames() == at && s.recording().presses.empty()) click(widgets, 2);
            s.advance(1.0 / 60);
        }
        ASSERT_EQ(h.entries().size(), 1u) << at;
        const game::BattleRecording played = h.entries()[0];
        ASSERT_EQ(played.presses, (std::vector<game::LinePress>{{at, 2}})) << at;
        game::Session again(content(), 99, 540, 960);
        again.startReplay(played);
        playToTheEnd(again);
        ASSERT_TRUE(again.battleOver()) << at;
        EXPECT_EQ(again.recording().winner, played.winner) << at;
        EXPECT_EQ(again.recording().time, played.time) << at;
        EXPECT_EQ(again.recording().frames, played.frames) << at;
    }
}

// A replay plays on a copy of the player's preferences: an old campaign battle won again neither
// sets the player's campaign back to it nor on past it, in the game or in the file, once the
// replay's scene is left (by the end popup's way home, a scene the menus load).
TEST(ClientReplayTest, AReplayLeavesThePlayersCampaignWhereItWas) {
    const fs::path dir = testctx::freshTestFolder("replay-prefs-");
    const fs::path prefs = dir / "preferences.json";
    game::LaunchOptions o;
    o.mode = game::UiState::campaign;
    o.battle = 1;
    o.player = "karate:14,heavy:13,spear:13";
    {
        game::Session s(content(), 5, 540, 960, prefs.string());
        game::BattleHistory h = game::BattleHistory::inMemory();
        s.setHistory(&h);
        s.startBattle(o, 3);
        playToTheEnd(s);
        ASSERT_EQ(h.entries().size(), 1u);
        const game::BattleRecording won = h.entries()[0];
        ASSERT_EQ(won.winner, "player");
        ASSERT_EQ(s.world().preferences().getInt(game::SavedKeys::battleNumber), 2) << "a battle won moves the campaign on";
        s.world().preferences().setInt(game::SavedKeys::battleNumber, 7);
        s.startReplay(won);
        playToTheEnd(s);
        ASSERT_TRUE(s.battleOver());
        EXPECT_EQ(s.recording().winner, won.winner) << "the replay is the battle recorded";
        s.world().loadSceneNow("LevelSelection");
        EXPECT_EQ(s.world().preferences().getInt(game::SavedKeys::battleNumber), 7);
    }
    EXPECT_EQ(engine::PreferencesStore(prefs).getInt(game::SavedKeys::battleNumber), 7) << "in the file";
}
