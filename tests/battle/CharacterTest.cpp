// Common unit behaviour: targeting, striking, dying, winning; on the shipped battle scene with
// units of the shipped kinds placed by hand.

#include <gtest/gtest.h>

#include "common/BattleContext.h"

using namespace testctx;

TEST(CharacterTest, EqualDistanceTargetsTheEarlierChild) {
    BattleContext b;
    b.loadQuiet();
    Character& me = b.place(K::karate, true, {0, 0, 0});
    Character& e1 = b.place(K::karate, false, {0, 0, 3});
    b.place(K::karate, false, {0, 0, -3});
    me.findCurrentTarget();
    EXPECT_EQ(me.currentTarget.get(), &e1.gameObject());
    Character& e3 = b.place(K::karate, false, {1.2f, 0, -2.6f});  // 2.86 away
    me.findCurrentTarget();
    EXPECT_EQ(me.currentTarget.get(), &e3.gameObject());
}

TEST(CharacterTest, BlowLandsAThirdIntoTheSwingAndTheNextDecisionWaits) {
    BattleContext b;
    b.loadQuiet();
    Character& me = b.place(K::twoHanded, true, {0, 0, 0});
    Character& target = b.dummy(false, {0, 0, 1.0f}, 5000);
    b.step();  // start-ups
    const float swing = BattleContext::clipLength(me, "Attacking");
    EXPECT_FLOAT_EQ(me.attackTime, swing);
    const double blow = swing / 3.0, gap = me.AttackFreq + me.agentFreq + blow;
    const double start = b.world.time().time;
    // First decision at 0.1 s: in reach, swing; the blow a third of the swing later.
    b.runUntil(start + 0.11);
    EXPECT_EQ(me.animator()->currentStateName(), "Attacking");
    b.runUntil(start + 0.1 + blow - 0.04);
    EXPECT_FLOAT_EQ(target.lives, 5000);
    b.runUntil(start + 0.1 + blow + 0.04);
    EXPECT_FLOAT_EQ(target.lives, 5000 - me.damage);
    // Next blow: the pause after a blow, the pause before a decision, a third of the swing.
    b.runUntil(start + 0.1 + blow + gap - 0.04);
    EXPECT_FLOAT_EQ(target.lives, 5000 - me.damage);
    b.runUntil(start + 0.1 + blow + gap + 0.08);
    EXPECT_FLOAT_EQ(target.lives, 5000 - 2 * me.damage);
    // A unit without damage swings but never plays the attack or hurts.
    EXPECT_NE(target.animator()->currentStateName(), "Attacking");
}

TEST(CharacterTest, BetweenStoppingDistanceAndReachNothingChanges) {
    BattleContext b;
    b.loadQuiet();
    Character& me = b.place(K::karate, true, {0, 0, 0});
    me.minAttackDistance = 1.0f;
    me.agent->setStoppingDistance(2.0f);
    Character& target = b.dummy(false, {0, 0, 1.5f}, 1000);
    b.run(1.0);
    EXPECT_FALSE(me.agent->hasDestination());
    EXPECT_NE(me.animator()->currentStateName(), "Attacking");
    EXPECT_FLOAT_EQ(target.lives, 1000);
}

TEST(CharacterTest, DeathByDamageOrdinaryOrBurst) {
    struct Case {
        K victimKind;  // the skeleton is evil
        float livesBefore, blow;
        bool burst;
    };
    for (Case c : {Case{K::karate, 10, 10, false}, Case{K::karate, 10, 110, false}, Case{K::karate, 10, 110.5f, true},
                   Case{K::skeleton, 10, 200, false}}) {
        SCOPED_TRACE(c.blow);
        BattleContext b;
        b.loadQuiet();
        Character& victim = b.place(c.victimKind, false, {0, 0, 3});
        victim.lives = c.livesBefore;
        Character& killer = b.place(K::karate, true, {0, 0, 2});
        b.step();
        killer.currentTarget = victim.gameObject().ref();
        killer.damage = c.blow;
        engine::ObjectRef ref = victim.gameObject().ref();
        killer.damageEnemy();
        EXPECT_TRUE(victim.dead);
        EXPECT_EQ(victim.gameObject().parent(), nullptr);  // it left its team root at once
        EXPECT_EQ(b.root(false).childCount(), 0u);
        b.step();
        ASSERT_EQ(static_cast<bool>(ref), !c.burst);
        if (!c.burst) {
            EXPECT_EQ(victim.animator()->currentStateName(), "Die");
            b.run(1.05);
            EXPECT_FALSE(ref);
        }
    }
}

TEST(CharacterTest, WinsAtTheBasePointWithNoEnemyOnTheFieldEvenWithEnemiesToCome) {
    for (auto [off, wins] : {std::pair{0.9f, true}, std::pair{0.95f, false}}) {
        SCOPED_TRACE(off);
        BattleContext b;
        b.loadQuiet();
        Character& me = b.place(K::karate, true, {0, 0, 0});
        b.step();
        EXPECT_EQ(me.basePos, (b.base(false).position() + Vec3{0, 0, 1.1f}));  // just behind the enemy base
        me.agent->setEnabled(false);
        me.gameObject().setPosition(me.basePos + Vec3{off, 0, 0});
        me.TryWinMatch();
        ASSERT_EQ(b.count(BattleEvent::Kind::game_over), wins ? 1 : 0);
        if (wins) {
            EXPECT_TRUE(b.events.back().player);
        }
    }
}

TEST(CharacterTest, TheWinningDecisionFinishesItsStepAndStopsOneSecondLater) {
    BattleContext b;
    b.loadQuiet();
    Character& me = b.place(K::karate, true, {0, 0, 12});
    b.manager().allUnitsSpawned(false);  // the enemy has nobody left: the first decision wins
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
    BattleContext b;
    b.loadQuiet();
    Character& me = b.place(K::karate, true, {0, 0, 0});
    Character& target = b.dummy(false, {0, 0, 1}, 1000);
    b.run(0.12);
    ASSERT_EQ(me.currentTarget.get(), &target.gameObject());
    ASSERT_EQ(me.animator()->currentStateName(), "Attacking");
    engine::ObjectRef ref = target.gameObject().ref();
    target.Die();
    b.run(0.5);  // the blow comes and finds the target dead
    EXPECT_FLOAT_EQ(target.lives, 1000);
    b.run(1);
    EXPECT_FALSE(ref);  // and then it is gone
}
