// Deployers: line timers, line removal, team colours, rotation; the enemy commander's turns and
// alerts; on the shipped battle scene with the shipped kinds' deployment intervals.

#include <gtest/gtest.h>

#include <algorithm>

#include "common/BattleContext.h"
#include "battle/unitSelectionButton.h"

using namespace testctx;

namespace {

// Kind names of one side's spawns in event order, so comparing the list checks the sequence as
// well as the number.
std::vector<std::string> spawns(const BattleContext& b, bool player) {
    std::vector<std::string> out;
    for (auto& e : b.events)
        if (e.kind == BattleEvent::Kind::spawn && e.player == player) out.push_back(e.kindName);
    return out;
}
// Deployment interval taken from the shipped content, so the tests follow the data instead of
// fixed times.
float interval(const BattleContext& b, K kind) { return b.content.unit(kind).values->spwanTime; }

}  // namespace

TEST(SpawnerTest, LineTimersKeepTheirRemainingTime) {
    BattleContext b;
    b.setUp(UiState::studio, kOpenField, {{K::hunter, 3}, {K::thunder, 3}}, {});
    const float first = interval(b, K::hunter), second = interval(b, K::thunder);
    ASSERT_GT(second, 2.0f);
    b.loadBattle();
    b.step();  // the deployer's start-up
    game::Spawner& player = b.deployer(true);
    b.run(first - 1);  // line 0 has 1 s left
    player.SelectCharacter(1);
    b.run(2);
    EXPECT_TRUE(spawns(b, true).empty());
    player.SelectCharacter(0);
    // 0.9 s of the held second is not enough; the 0.2 s that follow bring it to 1.1 s and the
    // hunter appears.
    b.run(0.9);
    EXPECT_TRUE(spawns(b, true).empty());
    b.run(0.2);
    EXPECT_EQ(spawns(b, true), (std::vector<std::string>{"hunter"}));
    EXPECT_NEAR(player.WaitingTime[1], second - 2, 0.02f);
}

TEST(SpawnerTest, AUnitIsColouredParentedRotatedAndInitialised) {
    BattleContext b;
    b.setUp(UiState::studio, kOpenField, {{K::karate, 2}}, {{K::spear, 2}});
    b.loadBattle();
    b.step();
    const double start = b.world.time().time;
    // Each side's first unit, looked at in the frame it came (before it has walked or turned).
    for (bool player : {true, false}) {
        SCOPED_TRACE(player);
        // Both deadlines count from start, so the second pass waits only for what is left of its
        // interval.
        b.runUntil(start + interval(b, player ? K::karate : K::spear));
        // Allows up to five more frames for the deployment and stops in the one where the unit
        // appears.
        for (int i = 0; i < 5 && b.root(player).childCount() == 0; ++i) b.step();
        ASSERT_EQ(b.root(player).childCount(), 1u);
        GameObject* u = b.root(player).child(0);
        EXPECT_EQ(BattleContext::teamLook(*u), b.deployer(player).unitMaterial.name);
        // The tag and the root both belong to the opposing side.
        EXPECT_EQ(Character::of(u)->baseTag, player ? "EnemyBase" : "PlayerBase");
        EXPECT_EQ(Character::of(u)->enemiesParent.get(), &b.root(!player));
        EXPECT_LT(distance(u->position(), b.base(player).position()), 1.5f);  // dropped near its base
        // deltaAngle compares around the circle, so -180 and 180 count as the same heading.
        EXPECT_NEAR(engine::deltaAngle(u->eulerAngles().y, player ? 0.0f : 180.0f), 0.0f, 1e-2f);
        EXPECT_EQ((player ? b.manager().playerUnitsCount : b.manager().enemyUnitsCount)[0], 1);
    }
    EXPECT_NE(b.deployer(true).unitMaterial.name, b.deployer(false).unitMaterial.name);
}

TEST(SpawnerTest, EmptiedLinesLeaveAndTheLastOneReportsOnce) {
    BattleContext b;
    b.setUp(UiState::studio, kOpenField, {{K::karate, 2}, {K::heavy, 1}}, {});
    b.loadBattle();
    b.step();  // the deployer's start-up
    game::Spawner& player = b.deployer(true);
    game::GameManager& gm = b.manager();
    player.SelectCharacter(1);
    b.run(interval(b, K::heavy) + 0.05);  // heavy's only unit: the line goes and line 0 becomes active
    EXPECT_EQ(player.Guys.size(), 1u);
    EXPECT_EQ(player.index, 0);
    EXPECT_EQ(b.count(BattleEvent::Kind::line_removed), 1);
    EXPECT_EQ(gm.unitSelectionButtons[0]->index, 0);
    EXPECT_FALSE(gm.allPlayerUnitsSpawned);
    b.run(2 * interval(b, K::karate) + 0.1);
    EXPECT_EQ(spawns(b, true), (std::vector<std::string>{"heavy", "karate", "karate"}));
    EXPECT_TRUE(gm.allPlayerUnitsSpawned);
    // -1 stands for no active line once the last one has gone.
    EXPECT_EQ(player.index, -1);
    // Further time must not deploy anything more: the count stays at three.
    b.run(2);
    EXPECT_EQ(spawns(b, true).size(), 3u);
}

TEST(SpawnerTest, TheWidgetsFillFollowsTheActiveLinesTimer) {
    BattleContext b;
    b.setUp(UiState::studio, kOpenField, {{K::hammer, 5}}, {});
    b.loadBattle();
    b.step();
    const float cycle = interval(b, K::hammer);
    // The reference is to the component, not to the temporary list of lines, so it can be read
    // again after each run.
    const auto& img = *b.view().lines(true)[0].timerFill->getComponent<engine::Image>();
    b.run(cycle / 2);
    EXPECT_NEAR(img.fillAmount(), 0.5f, 0.02f);
    // Slightly more than one whole cycle has now passed, so the fill is back near 0 instead of at
    // 1.
    b.run(cycle / 2 + 0.02);
    EXPECT_LT(img.fillAmount(), 0.05f);  // wrapped with the deployment
}

TEST(AITest, LinesTakeTurnsAndAnEmptiedLinePassesTheTurnOn) {
    BattleContext b;
    b.setUp(UiState::studio, kOpenField, {}, {{K::karate, 2}, {K::heavy, 1}, {K::spear, 2}});
    b.loadBattle();
    b.step();
    const float a = interval(b, K::karate), c = interval(b, K::heavy), s = interval(b, K::spear);
    // The sum follows the five expected turns: karate, heavy, spear, karate, spear, with 0.1 s to
    // spare.
    b.run(a + c + s + a + s + 0.1);
    // A, B (emptied: index 0, then the next is C at position 1), C, A, C
    EXPECT_EQ(spawns(b, false), (std::vector<std::string>{"karate", "heavy", "spear", "karate", "spear"}));
    EXPECT_TRUE(b.manager().allEnemiesUnitsSpawned);
}

TEST(AITest, DecideWhoIsNextAfterAlerts) {
    BattleContext b;
    b.setUp(UiState::studio, kOpenField, {}, {{K::karate, 5}, {K::heavy, 5}, {K::spear, 5}});
    b.loadBattle();
    b.step();
    game::AI& ai = b.commander();
    ai.index = 2;
    // Two alerts before line 0 deploys: the second saves index 0.
    ai.alert = true;
    ai.savedIndex = ai.index;
    ai.index = 0;
    ai.alert = true;
    // The index is already 0 by now, so the saved 2 is overwritten.
    ai.savedIndex = ai.index;
    ai.index = 0;
    // With an alert pending, the turn returns to the saved index, here 0, and the alert is
    // cleared. The second call finds none and moves on to 1.
    ai.decideWhoIsNext();
    EXPECT_EQ(ai.index, 0);
    EXPECT_FALSE(ai.alert);
    ai.decideWhoIsNext();
    EXPECT_EQ(ai.index, 1);
}

TEST(AITest, ZoneTestsPerEnvironment) {
    struct Case {
        int env;
        float x, z;
        bool inside;
    };
    // Some cases sit on either side of a limit: environment 4 accepts z = -0.9 but not -1, and 5
    // accepts 1.6 but not 1.5.
    for (Case c : {Case{0, 2.1f, -1.1f, true}, Case{0, 2, -2, false}, Case{1, 0, 0.1f, true}, Case{2, 0, 0, false},
                   Case{6, 0, 1, true}, Case{3, -0.1f, 5, true}, Case{4, 0, -0.9f, true}, Case{4, 0, -1, false},
                   Case{5, 0, 1.6f, true}, Case{5, 0, 1.5f, false}, Case{7, 0.1f, -6.9f, true},
                   Case{9, 0.1f, -7, false}, Case{-1, 1, 1, true}}) {
        // zoneFor() returns a callable, which is tested at once with x and z.
        EXPECT_EQ(game::AI::zoneFor(c.env)(c.x, c.z), c.inside) << c.env << " " << c.x << " " << c.z;
    }
}

TEST(AITest, AlertNeedsAUnitInTheZoneAndTheEnemyOutnumbered) {
    struct Case {
        int enemies, players;
        bool alert;
    };
    // The results with players fit a threshold of half the enemy's number: 3 against 5 raises an
    // alert, as 3 > 2.5, while 2 against 5 and 1 against 2 do not. For 0 players the alert value
    // is not read.
    for (Case c : {Case{5, 2, false}, Case{5, 3, true}, Case{1, 0, true}, Case{1, 1, true}, Case{2, 1, false}}) {
        SCOPED_TRACE(std::to_string(c.enemies) + " vs " + std::to_string(c.players));
        BattleContext b;
        // Old Bridge: the commander's zone is the enemy's half, z > 0.
        b.setUp(UiState::studio, kOpenField, {}, {{K::karate, 9}, {K::heavy, 9}});
        b.loadBattle();
        b.step();
        game::AI& ai = b.commander();
        for (float& left : ai.WaitingTime) left = 1000;  // only the units placed here take the field
        for (int i = 0; i < c.enemies; ++i) b.dummy(false, {-1.5f + 0.7f * static_cast<float>(i), 0, 14}, 1000);
        // A count of 0 still places one unit, so that case tests the zone and not an empty side.
        for (int i = 0; i < std::max(c.players, 1); ++i) {
            // The first player unit stands in the zone; with "0 players" it stands outside it.
            float z = (c.players == 0) ? -5.0f : (i == 0 ? 5.0f : -10.0f);
            b.dummy(true, {-1.5f + 0.7f * static_cast<float>(i), 0, z}, 1000);
        }
        ai.index = 1;
        // The run is far shorter than the 1000 set on each timer, so no line deploys and the
        // numbers stay as placed.
        b.run(41);
        if (c.players == 0) {
            EXPECT_EQ(b.count(BattleEvent::Kind::alert), 0);
            continue;
        }
        EXPECT_EQ(b.count(BattleEvent::Kind::alert) > 0, c.alert);
        if (c.alert) {
            EXPECT_EQ(ai.index, 0);
            EXPECT_EQ(ai.savedIndex, 1);
        }
    }
}
