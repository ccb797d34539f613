// Deployers: line timers, line removal, team colours, rotation; the enemy commander's turns and alerts.

#include <gtest/gtest.h>

#include "BattleWorld.h"

using namespace gametest;

namespace {

struct DeployWorld : BattleWorld {
    Spawner* player = nullptr;
    AI* enemy = nullptr;
    std::vector<GameObject*> templatesByLine;

    UnitsData::DataRef kind(float spawn, unitIdentification id) {
        UnitValues v{.spawn = spawn, .id = id};
        v.damage = 0;  // nobody fights: only deployment is watched
        GameObject& t = unitTemplate(v, std::string(UnitsData::kindName(id)));
        auto d = std::make_shared<UnitsData::Data>();
        d->UnitPrefab = t.ref();
        d->id = id;
        return d;
    }

    void deployers(bool withEnemy = true) {
        build();
        GameObject& ps = world.createObject("PlayerSpawner");
        ps.setActive(false);
        player = &ps.addComponent<Spawner>();
        player->HomeBase = playerBase;
        player->ParentObj = playerRoot;
        player->unitMaterial = {"blue", {0, 0, 1, 1}};
        gm->playerAnimationScript = player;
        for (auto& b : gm->unitSelectionButtons) b->sp = player;
        ps.setActive(true);
        if (!withEnemy) return;
        GameObject& es = world.createObject("AI");
        es.setActive(false);
        enemy = &es.addComponent<AI>();
        enemy->HomeBase = enemyBase;
        enemy->ParentObj = enemyRoot;
        enemy->parentEnemy = playerRoot;
        enemy->unitMaterial = {"red", {1, 0, 0, 1}};
        es.setActive(true);
    }

    std::vector<std::string> spawns(bool playerSide) const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e.kind == BattleEvent::Kind::spawn && e.player == playerSide) out.push_back(e.kindName);
        return out;
    }
};

}  // namespace

TEST(SpawnerTest, LineTimersKeepTheirRemainingTime) {
    DeployWorld b;
    b.record->playerTroops = {b.kind(4, unitIdentification::karate), b.kind(6, unitIdentification::heavy)};
    b.lines({3, 3}, {});
    b.deployers(false);
    b.run(3);
    b.player->SelectCharacter(1);
    b.run(2);
    EXPECT_TRUE(b.spawns(true).empty());
    b.player->SelectCharacter(0);
    b.run(0.9);
    EXPECT_TRUE(b.spawns(true).empty());
    b.run(0.2);  // line 0 had 1 s left
    EXPECT_EQ(b.spawns(true), (std::vector<std::string>{"karate"}));
    EXPECT_NEAR(b.player->WaitingTime[1], 4.0f, 0.02f);
}

TEST(SpawnerTest, AUnitIsColouredParentedRotatedAndInitialised) {
    DeployWorld b;
    b.record->playerTroops = {b.kind(1, unitIdentification::karate)};
    b.record->enemyTroops = {b.kind(1, unitIdentification::spear)};
    b.lines({2}, {2});
    b.deployers();
    b.run(1.05);
    ASSERT_EQ(b.playerRoot->childCount(), 1u);
    ASSERT_EQ(b.enemyRoot->childCount(), 1u);
    GameObject* p = b.playerRoot->child(0);
    GameObject* e = b.enemyRoot->child(0);
    EXPECT_EQ(p->child(0)->getComponent<engine::Renderer>()->getMaterial().name, "blue");
    EXPECT_EQ(e->child(0)->getComponent<engine::Renderer>()->getMaterial().name, "red");
    EXPECT_EQ(Character::of(p)->baseTag, "EnemyBase");
    EXPECT_EQ(Character::of(e)->baseTag, "PlayerBase");
    EXPECT_EQ(Character::of(e)->enemiesParent.get(), b.playerRoot);
    EXPECT_LT(distance(p->position(), b.playerBase->position()), 1.5f);  // dropped near its base
    EXPECT_NEAR(e->eulerAngles().y, 180.0f, 1e-2f);
    EXPECT_NEAR(engine::deltaAngle(p->eulerAngles().y, 0.0f), 0.0f, 1e-2f);
    EXPECT_EQ(b.gm->playerUnitsCount[0], 1);
}

TEST(SpawnerTest, EmptiedLinesLeaveAndTheLastOneReportsOnce) {
    DeployWorld b;
    b.record->playerTroops = {b.kind(1, unitIdentification::karate), b.kind(1, unitIdentification::heavy)};
    b.lines({2, 1}, {});
    b.deployers(false);
    b.step();  // the deployer's start-up
    b.player->SelectCharacter(1);
    b.run(1.05);  // heavy's only unit: the line goes and line 0 becomes active
    EXPECT_EQ(b.player->Guys.size(), 1u);
    EXPECT_EQ(b.player->index, 0);
    EXPECT_EQ(b.count(BattleEvent::Kind::line_removed), 1);
    EXPECT_EQ(b.gm->unitSelectionButtons[0]->index, 0);
    EXPECT_FALSE(b.gm->allPlayerUnitsSpawned);
    b.run(2.1);
    EXPECT_EQ(b.spawns(true), (std::vector<std::string>{"heavy", "karate", "karate"}));
    EXPECT_TRUE(b.gm->allPlayerUnitsSpawned);
    EXPECT_EQ(b.player->index, -1);
    b.run(3);
    EXPECT_EQ(b.spawns(true).size(), 3u);
}

TEST(SpawnerTest, TheFillImageFollowsTheActiveLinesTimer) {
    DeployWorld b;
    b.record->playerTroops = {b.kind(2, unitIdentification::karate)};
    b.lines({5}, {});
    b.deployers(false);
    engine::GameObject& imgObj = b.world.createObject("fill");
    auto& img = imgObj.addComponent<engine::Image>();
    img.setFillAmount(0);
    b.player->images = {&img};
    b.run(1.0);
    EXPECT_NEAR(img.fillAmount(), 0.5f, 0.02f);
    b.run(1.02);
    EXPECT_LT(img.fillAmount(), 0.05f);  // wrapped with the deployment
}

TEST(AITest, LinesTakeTurnsAndAnEmptiedLinePassesTheTurnOn) {
    DeployWorld b;
    b.record->enemyTroops = {b.kind(1, unitIdentification::karate), b.kind(1, unitIdentification::heavy),
                             b.kind(1, unitIdentification::spear)};
    b.lines({}, {2, 1, 2});
    b.deployers();
    b.run(5.1);
    // A, B (emptied: index 0, then the next is C at position 1), C, A, C
    EXPECT_EQ(b.spawns(false), (std::vector<std::string>{"karate", "heavy", "spear", "karate", "spear"}));
    EXPECT_TRUE(b.gm->allEnemiesUnitsSpawned);
}

TEST(AITest, DecideWhoIsNextAfterAlerts) {
    DeployWorld b;
    b.record->enemyTroops = {b.kind(1, unitIdentification::karate), b.kind(1, unitIdentification::heavy),
                             b.kind(1, unitIdentification::spear)};
    b.lines({}, {5, 5, 5});
    b.deployers();
    b.step();
    AI& ai = *b.enemy;
    ai.index = 2;
    // Two alerts before line 0 deploys: the second saves index 0.
    ai.alert = true;
    ai.savedIndex = ai.index;
    ai.index = 0;
    ai.alert = true;
    ai.savedIndex = ai.index;
    ai.index = 0;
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
    for (Case c : {Case{0, 2.1f, -1.1f, true}, Case{0, 2, -2, false}, Case{1, 0, 0.1f, true}, Case{2, 0, 0, false},
                   Case{6, 0, 1, true}, Case{3, -0.1f, 5, true}, Case{4, 0, -0.9f, true}, Case{4, 0, -1, false},
                   Case{5, 0, 1.6f, true}, Case{5, 0, 1.5f, false}, Case{7, 0.1f, -6.9f, true},
                   Case{9, 0.1f, -7, false}, Case{-1, 1, 1, true}}) {
        EXPECT_EQ(AI::zoneFor(c.env)(c.x, c.z), c.inside) << c.env << " " << c.x << " " << c.z;
    }
}

TEST(AITest, AlertNeedsAUnitInTheZoneAndTheEnemyOutnumbered) {
    struct Case {
        int enemies, players;
        bool alert;
    };
    for (Case c : {Case{5, 2, false}, Case{5, 3, true}, Case{1, 0, true}, Case{1, 1, true}, Case{2, 1, false}}) {
        DeployWorld b;
        b.record->locationIndex = 2;  // environment 1: the zone is z > 0
        b.record->gameMode = UiState::studio;
        b.record->enemyTroops = {b.kind(1000, unitIdentification::karate), b.kind(1000, unitIdentification::heavy)};
        b.lines({}, {9, 9});
        b.deployers();
        UnitValues still{.damage = 0};
        GameObject& t = b.unitTemplate(still, "still");
        for (int i = 0; i < c.enemies; ++i) b.place(t, false, {-5.0f + static_cast<float>(i), 0, 14})
                                            .gameObject().getComponent<engine::NavAgent>()->setEnabled(false);
        for (int i = 0; i < std::max(c.players, 1); ++i) {
            // The first player unit stands in the zone; with "0 players" it stands outside it.
            float z = (c.players == 0) ? -5.0f : (i == 0 ? 5.0f : -10.0f);
            b.place(t, true, {-4.0f + static_cast<float>(i), 0, z})
                .gameObject().getComponent<engine::NavAgent>()->setEnabled(false);
        }
        b.enemy->index = 1;
        b.run(41);
        if (c.players == 0) {
            EXPECT_EQ(b.count(BattleEvent::Kind::alert), 0);
            continue;
        }
        EXPECT_EQ(b.count(BattleEvent::Kind::alert) > 0, c.alert) << c.enemies << " vs " << c.players;
        if (c.alert) {
            EXPECT_EQ(b.enemy->index, 0);
            EXPECT_EQ(b.enemy->savedIndex, 1);
        }
    }
}
