// The battle manager: environments, widgets, the end of the battle, halting, the camera fit.

#include <gtest/gtest.h>

#include <cstdint>

#include "BattleWorld.h"
#include "flow/SavedKeys.h"

using namespace gametest;

namespace {
int activeEnv(BattleWorld& b) {
    int found = -1;
    for (size_t i = 0; i < b.envs->childCount(); ++i)
        if (b.envs->child(i)->activeSelf()) found = static_cast<int>(i);
    return found;
}
}  // namespace

TEST(GameManagerTest, EnvironmentByModeAndLocation) {
    struct Case {
        UiState mode;
        int location;
        int env;
    };
    for (Case c : {Case{UiState::campaign, 8, 0}, Case{UiState::campaign, 9, 1}, Case{UiState::campaign, 5, 5},
                   Case{UiState::random, 1, 0}, Case{UiState::studio, 8, 7}, Case{UiState::tutorial, 0, 0}}) {
        BattleWorld b;
        b.prefs.setInt(SavedKeys::TutorialPlayed, 1);
        b.prefs.setInt(SavedKeys::Tutorial2Played, 1);
        b.record->gameMode = c.mode;
        b.record->locationIndex = c.location;
        b.lines({3}, {3});
        b.build();
        EXPECT_EQ(b.gm->battleNumber, c.env) << static_cast<int>(c.mode) << " " << c.location;
        EXPECT_EQ(activeEnv(b), c.env);
        b.step();
        EXPECT_EQ(b.envs->childCount(), 1u);  // the others are gone at the end of the frame
        // Bases moved onto the kept environment's placeholders.
        EXPECT_FLOAT_EQ(b.playerBase->position().x, static_cast<float>(c.env) * 0.5f);
        EXPECT_FLOAT_EQ(b.enemyBase->position().z, 15.0f);
    }
}

TEST(GameManagerTest, MissingLineWidgetsGoAtStart) {
    struct Case {
        size_t lines, enemyChildren, playerWidgets;
    };
    for (Case c : {Case{0, 1, 1}, Case{1, 1, 1}, Case{3, 3, 3}, Case{5, 5, 5}}) {
        BattleWorld b;
        b.record->gameMode = UiState::studio;
        b.record->locationIndex = 1;
        std::vector<int32_t> counts(c.lines, 4);
        b.lines(counts, counts);
        b.build();
        EXPECT_EQ(b.gm->enemyUnitsCountText.size(), c.enemyChildren);
        EXPECT_EQ(b.gm->animationSelectionObjs.size(), c.playerWidgets);
        EXPECT_EQ(b.gm->playerButtonsSelection.size(), 5u);  // the other arrays keep all five
        b.step();
        EXPECT_EQ(b.enemyGroup->childCount(), c.enemyChildren) << c.lines;
        size_t widgets = 0;
        for (auto* r : b.world.rootObjects()) widgets += r->name().rfind("playerWidget", 0) == 0;
        EXPECT_EQ(widgets, c.playerWidgets) << c.lines;
        if (c.lines > 0) {
            EXPECT_EQ(b.playerTexts[0]->text, "4");
        }
    }
}

TEST(GameManagerTest, ALineOfOneRetiresItsWidgetAndRenumbersTheOthers) {
    BattleWorld b;
    b.record->gameMode = UiState::studio;
    b.record->locationIndex = 1;
    b.lines({1, 2, 2}, {1});
    b.build();
    GameObject* anim0 = b.selectionAnims[0];
    engine::ObjectRef anim0Ref = anim0->ref();
    engine::Button* button0 = b.gm->playerButtonsSelection[0].get();
    b.gm->reducePlayerUnitsCount(0);
    EXPECT_EQ(b.playerTexts[0]->text, "0");
    EXPECT_FALSE(button0->interactable);
    EXPECT_EQ(b.gm->playerButtonsSelection.size(), 4u);
    b.gm->removePlayerUnit(0);
    b.step();
    EXPECT_FALSE(anim0Ref);
    ASSERT_EQ(b.gm->unitSelectionButtons.size(), 4u);
    EXPECT_EQ(b.gm->unitSelectionButtons[0]->index, 0);
    EXPECT_EQ(b.gm->unitSelectionButtons[1]->index, 1);
    EXPECT_EQ(b.gm->playerUnitsCount, (std::vector<int32_t>{2, 2}));
}

TEST(GameManagerTest, ACountAlreadyAtZeroIsIgnored) {
    BattleWorld c;
    c.lines({1}, {1});
    c.build();
    c.gm->reduceEnemyUnitsCount(0);
    c.gm->reduceEnemyUnitsCount(0);
    EXPECT_EQ(c.gm->enemyUnitsCount[0], 0);
}

TEST(GameManagerTest, TheBattleEndsOnceWithOneCueAndOnePopupAfterTwoAndAHalfSeconds) {
    BattleWorld b;
    b.record->gameMode = UiState::campaign;
    b.record->locationIndex = 4;
    b.lines({1}, {1});
    b.build();
    GameObject& t = b.unitTemplate({});
    Character& p1 = b.place(t, true, {0, 0, 0});
    Character& p2 = b.place(t, true, {1, 0, 0});
    b.gm->allUnitsSpawned(false);
    EXPECT_TRUE(b.gm->didIWin(true));
    EXPECT_FALSE(b.gm->didIWin(false));
    p1.TryWinMatch();
    p2.TryWinMatch();  // the same frame: still one end
    EXPECT_EQ(b.count(BattleEvent::Kind::game_over), 1);
    EXPECT_EQ(b.audio->lastCue(), "win");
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
    EXPECT_FALSE(b.pause->activeSelf());
}

TEST(GameManagerTest, ACampaignWinAtTheLastBattleNumberKeepsItRatherThanWrap) {
    BattleWorld b;
    b.record->gameMode = UiState::campaign;
    b.record->locationIndex = INT32_MAX;  // a hand-edited store can hold it
    b.lines({1}, {1});
    b.build();
    Character& p = b.place(b.unitTemplate({}), true, {0, 0, 0});
    b.gm->allUnitsSpawned(false);
    p.TryWinMatch();
    b.run(3);
    ASSERT_EQ(b.count(BattleEvent::Kind::popup), 1);
    EXPECT_EQ(b.prefs.getInt(SavedKeys::battleNumber), INT32_MAX);
}

TEST(GameManagerTest, ASideLosesOnlyAfterItsLastDeploymentAndLastUnit) {
    BattleWorld b;
    b.lines({1}, {1});
    b.build();
    GameObject& t = b.unitTemplate({});
    Character& e = b.place(t, false, {0, 0, 5});
    e.gameObject().setParent(nullptr);  // as a death does
    b.gm->didILose(false);
    EXPECT_EQ(b.count(BattleEvent::Kind::game_over), 0);  // the enemy still has units to deploy
    b.gm->allUnitsSpawned(false);
    b.gm->didILose(false);
    ASSERT_EQ(b.count(BattleEvent::Kind::game_over), 1);
    EXPECT_TRUE(b.events.back().player);
    b.run(3);
    EXPECT_FALSE(b.prefs.hasKey(SavedKeys::battleNumber));  // not a campaign battle: no key written
}

TEST(GameManagerTest, FocusLossHaltsAndShowsThePauseScreenUnlessThePausePopupIsOpen) {
    BattleWorld b;
    b.lines({1}, {1});
    b.build();
    b.world.postFocus(false);
    b.step();
    EXPECT_EQ(b.world.time().timeScale, 0.0f);
    EXPECT_TRUE(b.pause->activeSelf());
    double t = b.world.time().time;
    b.run(1);
    EXPECT_EQ(b.world.time().time, t);  // game time stands still
    b.gm->unHalt();
    EXPECT_FALSE(b.pause->activeSelf());
    EXPECT_EQ(b.world.time().timeScale, 1.0f);

    b.world.createObject("pause popup").setTag("pausePopUp");
    b.world.postPause(true);   // going into pause: nothing
    b.step();
    EXPECT_EQ(b.world.time().timeScale, 1.0f);
    b.world.postPause(false);  // resuming after a pause halts
    b.step();
    EXPECT_EQ(b.world.time().timeScale, 0.0f);
    EXPECT_FALSE(b.pause->activeSelf());
}

TEST(GameManagerTest, TutorialOverlayFreezesAfterOneSecondAndIsStoredOnce) {
    BattleWorld b;
    b.record->gameMode = UiState::tutorial;
    b.record->locationIndex = 0;
    b.record->enemyTroops2 = selectedUnitsDetails::Troops{};
    b.lines({10, 3}, {5, 3});
    b.build();
    EXPECT_TRUE(b.prefs.hasKey(SavedKeys::TutorialPlayed));
    b.run(0.9);
    EXPECT_EQ(b.world.time().timeScale, 1.0f);
    b.run(0.2);
    EXPECT_EQ(b.world.time().timeScale, 0.0f);
    b.gm->startTutorial1();
    EXPECT_EQ(b.world.time().timeScale, 1.0f);
}

TEST(GameManagerTest, StartPressedBeforeTheTutorialFreezesKeepsTheBattleRunning) {
    BattleWorld b;
    b.record->gameMode = UiState::tutorial;
    b.record->locationIndex = 0;
    b.record->enemyTroops2 = selectedUnitsDetails::Troops{};
    b.lines({10, 3}, {5, 3});
    b.build();
    b.run(0.4);
    b.gm->startTutorial1();  // a quick player: the page goes before its freeze is due
    b.run(1.0);
    EXPECT_EQ(b.world.time().timeScale, 1.0f) << "the battle froze with nothing on the screen";
}

TEST(GameManagerTest, CameraFitsTheBattlefieldWidth) {
    EXPECT_FLOAT_EQ(CameraScript::fitSize(13, 34.5f, 4, 3), 17.25f);
    EXPECT_NEAR(CameraScript::fitSize(13, 34.5f, 1000, 3000), 19.5f, 1e-3f);
    EXPECT_FLOAT_EQ(CameraScript::fitSize(13, 34.5f, 13, 34.5f), 17.25f);
}
