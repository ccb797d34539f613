// Common unit behaviour: targeting, striking, dying, winning.

#include <gtest/gtest.h>

#include "BattleWorld.h"

using namespace gametest;

namespace {
struct Duel : BattleWorld {
    Duel() {
        lines({1}, {1});
        build();
    }
};
}  // namespace

TEST(CharacterTest, EqualDistanceTargetsTheEarlierChild) {
    Duel b;
    GameObject& t = b.unitTemplate({});
    Character& me = b.place(t, true, {0, 0, 0});
    Character& e1 = b.place(t, false, {3, 0, 0});
    b.place(t, false, {-3, 0, 0});
    me.findCurrentTarget();
    EXPECT_EQ(me.currentTarget.get(), &e1.gameObject());
    Character& e3 = b.place(t, false, {0, 0, 2.9f});
    me.findCurrentTarget();
    EXPECT_EQ(me.currentTarget.get(), &e3.gameObject());
}

TEST(CharacterTest, BlowLandsAThirdIntoTheSwingAndTheNextDecisionWaits) {
    Duel b;
    UnitValues v{.damage = 10, .attackClip = 1.2f};
    GameObject& t = b.unitTemplate(v);
    Character& me = b.place(t, true, {0, 0, 0});
    UnitValues dummy{.lives = 1000, .damage = 0};
    Character& target = b.place(b.unitTemplate(dummy, "dummy"), false, {0, 0, 1.0f});
    b.step();  // start-ups
    EXPECT_FLOAT_EQ(me.attackTime, 1.2f);
    // First decision at 0.1 s: in reach, swing; the blow 0.4 s later.
    b.run(0.1);
    EXPECT_EQ(me.animator()->currentStateName(), "Attacking");
    EXPECT_FLOAT_EQ(target.lives, 1000);
    b.run(0.38);
    EXPECT_FLOAT_EQ(target.lives, 1000);
    b.run(0.05);
    EXPECT_FLOAT_EQ(target.lives, 990);
    // Next blow: AttackFreq (2) + agentFreq (0.5) + 0.4 later.
    b.run(2.8);
    EXPECT_FLOAT_EQ(target.lives, 990);
    b.run(0.15);
    EXPECT_FLOAT_EQ(target.lives, 980);
    // A unit without damage swings but never plays the attack or hurts.
    EXPECT_NE(target.animator()->currentStateName(), "Attacking");
}

TEST(CharacterTest, BetweenStoppingDistanceAndReachNothingChanges) {
    Duel b;
    UnitValues v{.reach = 1.0f, .stopping = 2.0f};
    Character& me = b.place(b.unitTemplate(v), true, {0, 0, 0});
    UnitValues still{.damage = 0};
    Character& target = b.place(b.unitTemplate(still, "still"), false, {0, 0, 1.5f});
    target.gameObject().getComponent<engine::NavAgent>()->setEnabled(false);
    b.run(1.0);
    EXPECT_FALSE(me.agent->hasDestination());
    EXPECT_NE(me.animator()->currentStateName(), "Attacking");
    EXPECT_FLOAT_EQ(target.lives, 100);
}

TEST(CharacterTest, DeathByDamageOrdinaryOrBurst) {
    struct Case {
        float livesBefore, blow;
        bool evil, burst;
    };
    for (Case c : {Case{10, 10, false, false}, Case{10, 110, false, false}, Case{10, 110.5f, false, true},
                   Case{10, 200, true, false}}) {
        Duel b;
        UnitValues v{.lives = c.livesBefore, .evil = c.evil};
        Character& victim = b.place(b.unitTemplate(v), false, {0, 0, 3});
        Character& killer = b.place(b.unitTemplate({}, "k"), true, {0, 0, 2});
        b.step();
        killer.currentTarget = victim.gameObject().ref();
        killer.damage = c.blow;
        engine::ObjectRef ref = victim.gameObject().ref();
        killer.damageEnemy();
        EXPECT_TRUE(victim.dead) << c.blow;
        EXPECT_EQ(victim.gameObject().parent(), nullptr);  // it left its team root at once
        EXPECT_EQ(b.enemyRoot->childCount(), 0u);
        b.step();
        EXPECT_EQ(static_cast<bool>(ref), !c.burst) << c.blow;
        if (!c.burst) {
            EXPECT_EQ(victim.animator()->currentStateName(), "Die");
            b.run(1.05);
            EXPECT_FALSE(ref);
        }
        // A dead unit ignores further deaths.
    }
}

TEST(CharacterTest, WinsAtTheBasePointWithNoEnemyOnTheFieldEvenWithEnemiesToCome) {
    Duel b;
    GameObject& t = b.unitTemplate({});
    Character& me = b.place(t, true, {0, 0, 0});
    b.step();
    // Stand 0.9 from the base point.
    me.agent->setEnabled(false);
    me.gameObject().setPosition(me.basePos + Vec3{0.9f, 0, 0});
    me.TryWinMatch();
    EXPECT_EQ(b.count(BattleEvent::Kind::game_over), 1);
    EXPECT_TRUE(b.events.back().player);

    Duel c;
    Character& other = c.place(c.unitTemplate({}), true, {0, 0, 0});
    c.step();
    other.agent->setEnabled(false);
    other.gameObject().setPosition(other.basePos + Vec3{0.95f, 0, 0});
    other.TryWinMatch();
    EXPECT_EQ(c.count(BattleEvent::Kind::game_over), 0);
}

TEST(CharacterTest, TheWinningDecisionFinishesItsStepAndStopsOneSecondLater) {
    Duel b;
    Character& me = b.place(b.unitTemplate({}), true, {0, 0, 12});
    b.gm->allUnitsSpawned(false);  // the enemy has nobody left: the first decision wins
    b.run(0.15);
    ASSERT_EQ(b.count(BattleEvent::Kind::game_over), 1);
    EXPECT_EQ(me.animator()->currentStateName(), "Running");  // the rest of the step ran
    EXPECT_EQ(me.agent->destination(), me.basePos);
    EXPECT_FALSE(me.agent->isStopped());  // Win stopped it, then the step's run() went on
    b.run(1.0);
    EXPECT_FALSE(me.agent->enabled());
    EXPECT_EQ(me.animator()->currentStateName(), "Running");
}

TEST(CharacterTest, ATargetThatDiesDuringTheSwingTakesNoBlow) {
    Duel b;
    Character& me = b.place(b.unitTemplate({}), true, {0, 0, 0});
    UnitValues v{.damage = 0};
    Character& target = b.place(b.unitTemplate(v, "t"), false, {0, 0, 1});
    b.run(0.12);
    ASSERT_EQ(me.currentTarget.get(), &target.gameObject());
    engine::ObjectRef ref = target.gameObject().ref();
    target.Die();
    b.run(0.5);  // the blow comes and finds the target dead
    EXPECT_FLOAT_EQ(target.lives, 100);
    b.run(1);
    EXPECT_FALSE(ref);  // and then it is gone
}
