// The battle manager: environments, widgets, the end of the battle, halting, the camera fit; on
// the shipped battle scene.

#include <gtest/gtest.h>

#include <cstdint>

#include "common/BattleContext.h"
#include "flow/SavedKeys.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiElements.h"
#include "battle/unitSelectionButton.h"
#include "battle/CameraScript.h"

using namespace testctx;
namespace SavedKeys = game::SavedKeys;

namespace {
// Each test builds a BattleContext, sets up and loads a battle, moves time on with step or run,
// then reads the manager, the scene objects, the logged events and the stored preferences. The
// order matters: the manager and scene objects are used only after the load, and objects removed
// during a frame leave their parent at its end, so child counts come after a step. Many tests
// check the same change in more than one place, such as a counter in the manager and the text in
// its widget, because both must agree.
int activeEnv(const GameObject& envs) {
    // With several active children the last one wins; -1 means none is active.
    int found = -1;
    for (size_t i = 0; i < envs.childCount(); ++i)
        if (envs.child(i)->activeSelf()) found = static_cast<int>(i);
    return found;
}
// The reference points into the Text component, so use it while the widget is alive. The widget
// must have a child named Count that carries a Text.
const std::string& countText(const GameObject& widget) { return widget.findChild("Count")->getComponent<engine::Text>()->text; }
}  // namespace

// A location that names no environment (a record left from the menus, or from another mode) is
// refused with one line on standard error, and the battle is fought on environment 0.
TEST(GameManagerTest, EnvironmentByModeAndLocation) {
    struct Case {
        UiState mode;
        int location;
        int env;
        // Left empty in rows whose load must print nothing.
        const char* error = "";
    };
    // The campaign rows fit location % 8: 8 gives 0, 9 gives 1, 5 stays 5, and -3 stays -3 because
    // the C++ remainder keeps the sign. The studio and random rows fit location - 1: 8 gives 7, 12
    // gives 11, 0 gives -1.
    for (Case c : {Case{UiState::campaign, 8, 0}, Case{UiState::campaign, 9, 1}, Case{UiState::campaign, 5, 5},
                   Case{UiState::random, 1, 0}, Case{UiState::studio, 8, 7}, Case{UiState::tutorial, 0, 0},
                   Case{UiState::studio, 12, 0, "location 12 names no battlefield (environment 11 of 9)"},
                   Case{UiState::studio, -1, 0, "location -1 names no battlefield (environment -2 of 9)"},
                   Case{UiState::random, 0, 0, "location 0 names no battlefield (environment -1 of 9)"},
                   Case{UiState::campaign, -3, 0, "location -3 names no battlefield (environment -3 of 9)"}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " " + std::to_string(c.location));
        BattleContext b;
        b.prefs.setInt(SavedKeys::TutorialPlayed, 1);
        b.prefs.setInt(SavedKeys::Tutorial2Played, 1);
        b.setUp(c.mode, c.location, {{K::karate, 3}}, {{K::karate, 3}});
        // Capturing starts after setUp, so only what the load itself prints is compared.
        testing::internal::CaptureStderr();
        b.loadBattle();
        const std::string err = testing::internal::GetCapturedStderr();
        if (*c.error) {
            EXPECT_EQ(err, "battle: " + std::string(c.error) + "; fought on environment 0\n");
        } else {
            EXPECT_EQ(err, "");
        }
        GameObject& envs = *b.found("envParents");
        EXPECT_EQ(b.manager().battleNumber, c.env);
        EXPECT_EQ(activeEnv(envs), c.env);
        // The active index must be read before this step: afterwards the kept environment is the
        // only child and sits at index 0, whatever its number was.
        b.step();
        ASSERT_EQ(envs.childCount(), 1u);  // the others are gone at the end of the frame
        const game::BattlefieldSpec& field = b.content.battlefields()[static_cast<size_t>(c.env)];
        EXPECT_EQ(envs.child(0)->name(), field.name);
        // Bases moved onto the kept environment's placeholders.
        EXPECT_EQ(b.base(true).position(), (Vec3{field.playerBaseX, 0, field.playerBaseZ}));
        EXPECT_EQ(b.base(false).position(), (Vec3{field.enemyBaseX, 0, field.enemyBaseZ}));
    }
}

TEST(GameManagerTest, MissingLineWidgetsGoAtStart) {
    struct Case {
        size_t lines, enemyWidgets, playerWidgets;
    };
    // A side keeps as many widgets as it has lines, but at least one: 0 lines still leave 1, 3
    // leave 3.
    for (Case c : {Case{0, 1, 1}, Case{1, 1, 1}, Case{3, 3, 3}, Case{5, 5, 5}}) {
        SCOPED_TRACE(c.lines);
        BattleContext b;
        std::vector<Line> lines(c.lines, Line{K::karate, 4});
        b.setUp(UiState::studio, 1, lines, lines);
        b.loadBattle();
        game::GameManager& gm = b.manager();
        EXPECT_EQ(gm.enemyUnitsCountText.size(), c.enemyWidgets);
        EXPECT_EQ(gm.animationSelectionObjs.size(), c.playerWidgets);
        EXPECT_EQ(gm.playerButtonsSelection.size(), 5u);  // the other arrays keep all five
        b.step();
        EXPECT_EQ(b.found("EnemyLines")->childCount(), c.enemyWidgets);
        ASSERT_EQ(b.found("PlayerLines")->childCount(), c.playerWidgets);
        // With no lines the one kept widget stands for no line, so its text is left out of the
        // check.
        if (c.lines > 0) {
            EXPECT_EQ(countText(*b.found("PlayerLines")->child(0)), "4");
        }
    }
}

TEST(GameManagerTest, ALineOfOneRetiresItsWidgetAndRenumbersTheOthers) {
    BattleContext b;
    b.setUp(UiState::studio, 1, {{K::karate, 1}, {K::spear, 2}, {K::heavy, 2}}, {{K::karate, 3}});
    b.loadBattle();
    b.step();
    game::GameManager& gm = b.manager();
    // Taken by value before the line retires, so the widget and mark can still be reached through
    // it.
    const game::LineView line0 = b.view().lines(true)[0];
    // The reference turns false once its object is destroyed, which a raw pointer could not show.
    engine::ObjectRef mark0 = line0.selectionMark->ref();
    // Fetched now because the array drops this entry when the line retires; afterwards slot 0
    // holds another button.
    engine::Button* button0 = gm.playerButtonsSelection[0].get();
    b.run(line0.cycle + 0.05);  // the deployer deploys the line's only unit
    ASSERT_EQ(b.count(BattleEvent::Kind::line_removed), 1);
    EXPECT_EQ(countText(*line0.widget), "0");
    EXPECT_FALSE(button0->interactable);
    EXPECT_EQ(gm.playerButtonsSelection.size(), 4u);
    EXPECT_FALSE(mark0);
    ASSERT_EQ(gm.unitSelectionButtons.size(), 4u);
    // The button that was at index 1 has moved to 0, so its own index must follow.
    EXPECT_EQ(gm.unitSelectionButtons[0]->index, 0);
    EXPECT_EQ(gm.unitSelectionButtons[1]->index, 1);
    EXPECT_EQ(gm.playerUnitsCount, (std::vector<int32_t>{2, 2}));
    // The view keeps the retired line in place and only marks it, while the manager's arrays close
    // the gap.
    EXPECT_TRUE(b.view().lines(true)[0].retired);
}

TEST(GameManagerTest, ACountAlreadyAtZeroIsIgnored) {
    BattleContext b;
    b.loadQuiet();
    // Two calls in a row: the count must rest at 0 rather than reach -1, in the array and in the
    // widget.
    b.manager().reduceEnemyUnitsCount(0);
    b.manager().reduceEnemyUnitsCount(0);
    EXPECT_EQ(b.manager().enemyUnitsCount[0], 0);
    EXPECT_EQ(countText(*b.found("EnemyLine0")), "0");
}

TEST(GameManagerTest, TheBattleEndsOnceWithOneCueAndOnePopupAfterTwoAndAHalfSeconds) {
    BattleContext b;
    b.loadQuiet(4, UiState::campaign);
    game::GameManager& gm = b.manager();
    Character& p1 = b.place(K::karate, true, {0, 0, 0});
    Character& p2 = b.place(K::karate, true, {1, 0, 0});
    // Until the enemy has nothing left to deploy, an empty enemy field is not yet a win for the
    // player.
    gm.allUnitsSpawned(false);
    EXPECT_TRUE(gm.didIWin(true));
    EXPECT_FALSE(gm.didIWin(false));
    p1.TryWinMatch();
    p2.TryWinMatch();  // the same frame: still one end
    EXPECT_EQ(b.count(BattleEvent::Kind::game_over), 1);
    EXPECT_EQ(b.audio().lastCue(), b.audio().winSound->name);
    // 2.4 and then 0.2 more seconds bracket the delay: no popup at 2.4, one by 2.6.
    b.run(2.4);
    EXPECT_EQ(b.popupCount(), 0);
    b.run(0.2);
    EXPECT_EQ(b.popupCount(), 1);
    EXPECT_EQ(b.count(BattleEvent::Kind::popup), 1);
    EXPECT_EQ(b.prefs.getInt(SavedKeys::battleNumber), 5);
    // Losing focus after the end neither pauses nor shows the pause screen.
    b.world.postFocus(false);
    b.step();
    EXPECT_EQ(b.world.time().timeScale, 1.0f);
    EXPECT_FALSE(b.found("SpecialPauseStatus")->activeSelf());
}

TEST(GameManagerTest, ACampaignWinAtTheLastBattleNumberKeepsItRatherThanWrap) {
    BattleContext b;
    b.loadQuiet(INT32_MAX, UiState::campaign);  // a hand-edited store can hold it
    Character& p = b.place(K::karate, true, {0, 0, 0});
    b.manager().allUnitsSpawned(false);
    p.TryWinMatch();
    b.run(3);
    // Proves the end was fully handled; otherwise an unchanged number would show nothing. Adding 1
    // to INT32_MAX would overflow.
    ASSERT_EQ(b.count(BattleEvent::Kind::popup), 1);
    EXPECT_EQ(b.prefs.getInt(SavedKeys::battleNumber), INT32_MAX);
}

TEST(GameManagerTest, ASideLosesOnlyAfterItsLastDeploymentAndLastUnit) {
    BattleContext b;
    b.loadQuiet();
    game::GameManager& gm = b.manager();
    Character& e = b.place(K::karate, false, {0, 0, 5});
    e.Die();  // it leaves its team root at once
    gm.didILose(false);
    EXPECT_EQ(b.count(BattleEvent::Kind::game_over), 0);  // the enemy still has units to deploy
    gm.allUnitsSpawned(false);
    gm.didILose(false);
    ASSERT_EQ(b.count(BattleEvent::Kind::game_over), 1);
    // The flag names the winner: the enemy lost, so it is true.
    EXPECT_TRUE(b.events.back().player);
    b.run(3);
    EXPECT_FALSE(b.prefs.hasKey(SavedKeys::battleNumber));  // not a campaign battle: no key written
}

TEST(GameManagerTest, FocusLossHaltsAndShowsThePauseScreenUnlessThePausePopupIsOpen) {
    BattleContext b;
    b.loadQuiet();
    GameObject& pause = *b.found("SpecialPauseStatus");
    b.world.postFocus(false);
    b.step();
    EXPECT_EQ(b.world.time().timeScale, 0.0f);
    EXPECT_TRUE(pause.activeSelf());
    double t = b.world.time().time;
    b.run(1);
    EXPECT_EQ(b.world.time().time, t);  // game time stands still
    b.manager().unHalt();
    EXPECT_FALSE(pause.activeSelf());
    EXPECT_EQ(b.world.time().timeScale, 1.0f);

    // The tag alone marks the popup as open. With it in the scene the halt still happens, but the
    // pause screen stays hidden.
    b.world.createObject("pause popup").setTag("pausePopUp");
    b.world.postPause(true);  // going into pause: nothing
    b.step();
    EXPECT_EQ(b.world.time().timeScale, 1.0f);
    b.world.postPause(false);  // resuming after a pause halts
    b.step();
    EXPECT_EQ(b.world.time().timeScale, 0.0f);
    EXPECT_FALSE(pause.activeSelf());
}

TEST(GameManagerTest, CameraFitsTheBattlefieldWidth) {
    // The results fit the larger of half the depth and half the width times screen height over
    // width. Here 34.5 / 2 = 17.25 beats 6.5 * 3 / 4 = 4.875; on the tall screen 6.5 * 3 = 19.5
    // wins; in the last row both are 17.25.
    EXPECT_FLOAT_EQ(game::CameraScript::fitSize(13, 34.5f, 4, 3), 17.25f);
    EXPECT_NEAR(game::CameraScript::fitSize(13, 34.5f, 1000, 3000), 19.5f, 1e-3f);
    EXPECT_FLOAT_EQ(game::CameraScript::fitSize(13, 34.5f, 13, 34.5f), 17.25f);
}
