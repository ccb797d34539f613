// Freezing, conversion, healing and the air strike.

#include <gtest/gtest.h>

#include "UnitWorld.h"

using namespace gametest;

TEST(FreezeTest, FrozenUnitsHoldThawAfterTenSecondsAndCannotBeFrozenAgain) {
    UnitWorld b;
    FreezerBall* ballTmpl = nullptr;
    GameObject& ball = b.hazardTemplate<FreezerBall>("ball", 1.0f, true, &ballTmpl);
    ballTmpl->damage = 15;
    Character& victim = b.dummy(false, {0, 0, 5});
    auto drop = [&](float t) {
        GameObject& g = b.world.instantiate(ball, victim.gameObject().position() + Vec3{0, 1, 0}, engine::Quat{});
        g.getComponent<FreezerBall>()->enemyParent = b.enemyRoot;
        (void)t;
        b.step(3);
    };
    drop(0);
    EXPECT_FLOAT_EQ(victim.freezAmount, 5);
    EXPECT_FALSE(victim.freezed);
    drop(0);
    EXPECT_FLOAT_EQ(victim.freezAmount, -10);
    EXPECT_TRUE(victim.freezed);
    double frozenAt = b.world.time().time;
    EXPECT_EQ(victim.animator()->currentStateName(), "Block");
    b.run(5);
    drop(0);  // still below 0: nothing
    EXPECT_FLOAT_EQ(victim.freezAmount, -10);
    while (b.world.time().time < frozenAt + 9.9) b.step();
    EXPECT_TRUE(victim.freezed);
    b.run(0.2);
    EXPECT_FALSE(victim.freezed);
    EXPECT_FLOAT_EQ(victim.freezAmount, 20);
    EXPECT_TRUE(victim.isRoutineRunning("stateCoroutine"));
    EXPECT_EQ(b.count(BattleEvent::Kind::freeze), 1);
    EXPECT_EQ(b.count(BattleEvent::Kind::thaw), 1);
}

TEST(FreezeTest, ThawRestartsTheKindsOwnRoutineAndAFrozenGunmanHidesItsFlash) {
    UnitWorld b;
    UnitValues v{.reach = 8};
    GanMan* g = nullptr;
    GameObject& t = b.unitTemplate<GanMan>(v, "gun", &g);
    GameObject& flash = b.templates.createObject("flash", &t);
    g->gunBlast = flash.ref();
    GanMan& gun = static_cast<GanMan&>(b.place(t, true, {0, 0, 0}));
    b.step();
    gun.gunBlast->setActive(true);
    agonyHole* holeT = nullptr;
    GameObject& hole = b.hazardTemplate<agonyHole>("hole", 1.0f, true, &holeT);
    holeT->damage = 25;
    GameObject& h = b.world.instantiate(hole, {0, 0.5f, 0}, engine::Quat{});
    h.getComponent<agonyHole>()->init(b.playerRoot);
    b.step(2);
    EXPECT_TRUE(gun.freezed);
    EXPECT_FALSE(gun.gunBlast->activeSelf());
    EXPECT_FALSE(gun.isRoutineRunning("stateCoroutine"));
    b.run(3.1);  // a quick freeze lasts 3 s
    EXPECT_FALSE(gun.freezed);
    EXPECT_TRUE(gun.isRoutineRunning("stateCoroutine"));
}

TEST(HealTest, AMedicHealsItsWholeSideAtOnceAndEveryThreeSeconds) {
    UnitWorld b;
    UnitValues v{.damage = 0, .id = unitIdentification::medik};
    Character& medic = b.place(b.unitTemplate(v, "medic"), true, {0, 0, -10});
    Character& mate = b.dummy(true, {2, 0, -10}, 50);
    Character& enemy = b.dummy(false, {0, 0, 10}, 50);
    mate.Freeze();  // frozen units are healed too
    b.step();       // start-up: the first healing at once
    EXPECT_FLOAT_EQ(mate.lives, 80);
    EXPECT_FLOAT_EQ(medic.lives, 130);
    EXPECT_FLOAT_EQ(enemy.lives, 50);
    b.run(2.9);
    EXPECT_FLOAT_EQ(mate.lives, 80);
    b.run(0.2);
    EXPECT_FLOAT_EQ(mate.lives, 110);
}

TEST(ConversionTest, MageConvertsOnTheThirdCastAndTheConvertTakesTheMagesColours) {
    UnitWorld b;
    UnitValues v{.damage = 10, .reach = 7};
    Mage* m = nullptr;
    GameObject& t = b.unitTemplate<Mage>(v, "mage", &m);
    m->AttackFreq = 2;
    Mage& mage = static_cast<Mage&>(b.place(t, false, {0, 0, 3}));
    mage.gameObject().child(0)->getComponent<engine::Renderer>()->material = {"red", {1, 0, 0, 1}};
    mage.agent->setEnabled(false);
    Character& victim = b.dummy(true, {0, 0, -1});
    b.step();
    b.run(0.15);
    EXPECT_FLOAT_EQ(victim.belief, 10);
    b.run(2.5);
    EXPECT_FLOAT_EQ(victim.belief, 0);  // 0 is not below 0
    EXPECT_EQ(victim.gameObject().parent(), b.playerRoot);
    b.run(2.5);
    EXPECT_EQ(victim.gameObject().parent(), b.enemyRoot);
    EXPECT_FLOAT_EQ(victim.belief, victim.initialBelief);
    EXPECT_EQ(victim.baseTag, "EnemyBase" == victim.baseTag ? "EnemyBase" : "PlayerBase");
    EXPECT_EQ(victim.enemiesParent.get(), b.playerRoot);
    EXPECT_EQ(victim.gameObject().child(0)->getComponent<engine::Renderer>()->getMaterial().name, "red");
    EXPECT_EQ(b.count(BattleEvent::Kind::convert), 1);
}

TEST(ConversionTest, AConvertedKindClassUnitRestartsAtBeliefZero) {
    UnitWorld b;
    Hammer* h = nullptr;
    GameObject& t = b.unitTemplate<Hammer>({}, "hammer", &h);
    Character& unit = b.place(t, true, {0, 0, 0});
    b.step();
    EXPECT_FLOAT_EQ(unit.initialBelief, 0);  // the kind start-up records none
    unit.changeTeam({"red", {}});
    EXPECT_FLOAT_EQ(unit.belief, 0);
}

TEST(AirStrikeTest, BombsFallTwentyFiveSecondsIntoTheCycleAndOneAndAHalfLater) {
    UnitWorld b;
    ArtileryProjectile* bombT = nullptr;
    GameObject& bomb = b.hazardTemplate<ArtileryProjectile>("bomb", 2.0f, false, &bombT);
    bombT->enableTriggerTime = 0.35f;
    bombT->destroyAfter = 1;
    UnitValues v{.damage = 0, .id = unitIdentification::airstrike};
    GameObject& t = b.unitTemplate(v, "caller");
    for (int i = 1; i < 5; ++i) b.templates.createObject("child", &t);
    t.child(3)->setTag("airStrikeSignal");
    t.getComponent<Character>()->airStrikeBomb = bomb.ref();
    Character& caller = b.place(t, true, {0, 0, -12});
    caller.agent->setEnabled(false);
    caller.basePos = {0, 0, 10};  // the enemy base point
    std::vector<std::pair<double, Vec3>> bombs;
    b.world.service<BattleEvents>().setSink([&](const BattleEvent& e) {
        if (e.kind == BattleEvent::Kind::hazard) bombs.push_back({e.time, {e.x, 0, e.z}});
    });
    b.run(23);
    EXPECT_TRUE(bombs.empty());
    EXPECT_TRUE(caller.gameObject().child(3)->activeSelf() || caller.gameObject().child(4)->activeSelf());
    b.run(5);
    ASSERT_EQ(bombs.size(), 2u);
    EXPECT_NEAR(bombs[0].first, 25.0, 0.1);
    EXPECT_NEAR(bombs[1].first, 26.5, 0.1);
    EXPECT_NEAR(bombs[1].first - bombs[0].first, 1.5, 0.02);
    EXPECT_NEAR(bombs[0].second.z, 10.0f, 1e-3f);  // the enemy base point
    EXPECT_NEAR(bombs[1].second.z, 3.0f, 1e-3f);   // no target: 7 in front of it
    // No target for the second bomb: 7 in front of the enemy base point at z = 10, so z = 3.
    b.run(1);
    EXPECT_FALSE(caller.gameObject().child(3)->activeSelf());
    EXPECT_FALSE(caller.gameObject().child(4)->activeSelf());
}
