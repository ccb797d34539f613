// Freezing, conversion, healing and the air strike; on the shipped battle scene with units and
// hazards of the shipped content.

#include <gtest/gtest.h>

#include "common/BattleContext.h"
#include "units/GanMan.h"
#include "units/Hammer.h"
#include "units/Mage.h"
#include "units/agonyHole.h"
#include "units/FreezerBall.h"

using namespace testctx;

TEST(FreezeTest, FrozenUnitsHoldThawAfterTenSecondsAndCannotBeFrozenAgain) {
    BattleContext b;
    b.loadQuiet();
    Character& victim = b.dummy(false, {0, 0, 5}, 1000);
    // Read before any hit: hits lower freezAmount, and the thaw has to bring it back to this
    // value.
    const float budget = victim.freezAmount;
    const float chill = b.content.projectileTemplate("frostBall")->getComponent<game::FreezerBall>()->damage;
    ASSERT_GT(budget - chill, 0);  // the shipped values: the second ball freezes
    ASSERT_LT(budget - 2 * chill, 0);
    // Drops one frost ball from 1 above the victim and gives it three frames to land. init gets
    // the root of the side to be hit, here the victim's own.
    auto drop = [&] {
        GameObject& g = b.hazard("frostBall", victim.gameObject().position() + Vec3{0, 1, 0});
        g.getComponent<game::FreezerBall>()->init(&b.root(false));
        b.step(3);
    };
    drop();
    EXPECT_FLOAT_EQ(victim.freezAmount, budget - chill);
    EXPECT_FALSE(victim.freezed);
    drop();
    EXPECT_FLOAT_EQ(victim.freezAmount, budget - 2 * chill);
    EXPECT_TRUE(victim.freezed);
    // Taken after the drop's three frames, so the freeze itself began slightly earlier; the checks
    // at 9.9 s and 10.1 s leave room for that.
    double frozenAt = b.world.time().time;
    EXPECT_EQ(victim.animator()->currentStateName(), "Block");
    // A third ball halfway through must not restart the wait: if it did, the thaw would come near
    // 15 s and the check at 10.1 s would fail.
    b.run(5);
    drop();  // still below 0: nothing
    EXPECT_FLOAT_EQ(victim.freezAmount, budget - 2 * chill);
    b.runUntil(frozenAt + 9.9);
    EXPECT_TRUE(victim.freezed);
    b.run(0.2);
    EXPECT_FALSE(victim.freezed);
    EXPECT_FLOAT_EQ(victim.freezAmount, budget);
    EXPECT_TRUE(victim.isRoutineRunning("stateCoroutine"));
    EXPECT_EQ(b.count(BattleEvent::Kind::freeze), 1);
    EXPECT_EQ(b.count(BattleEvent::Kind::thaw), 1);
}

TEST(FreezeTest, ThawRestartsTheKindsOwnRoutineAndAFrozenGunmanHidesItsFlash) {
    BattleContext b;
    b.loadQuiet();
    auto& gun = b.place<game::GanMan>(K::hunter, true, {0, 0, 0});
    b.step();
    ASSERT_NE(gun.gunBlast.get(), nullptr);
    // Switched on by hand, so that finding it off afterwards shows that the freeze hid it.
    gun.gunBlast->setActive(true);
    GameObject& field = b.hazard("frostField", {0, 0.5f, 0});
    field.getComponent<game::agonyHole>()->init(&b.root(true));
    b.step(2);
    EXPECT_TRUE(gun.freezed);
    EXPECT_FALSE(gun.gunBlast->activeSelf());
    EXPECT_FALSE(gun.isRoutineRunning("stateCoroutine"));
    b.run(3.1);  // a quick freeze lasts 3 s
    EXPECT_FALSE(gun.freezed);
    EXPECT_TRUE(gun.isRoutineRunning("stateCoroutine"));
}

TEST(HealTest, AMedicHealsItsWholeSideAtOnceAndEveryThreeSeconds) {
    BattleContext b;
    b.loadQuiet();
    Character& medic = b.place(K::medik, true, {0, 0, -10});
    medic.agent->setEnabled(false);
    // Read before the first step, which already heals. The medic counts as one of its own side,
    // and healing goes above the lives a unit started with.
    const float medicLives = medic.lives;
    Character& mate = b.dummy(true, {1.5f, 0, -10}, 50);
    Character& enemy = b.dummy(false, {0, 0, 10}, 50);
    mate.Freeze();  // frozen units are healed too
    b.step();       // start-up: the first healing at once
    const float heal = Character::kHealAmount;
    EXPECT_FLOAT_EQ(mate.lives, 50 + heal);
    EXPECT_FLOAT_EQ(medic.lives, medicLives + heal);
    EXPECT_FLOAT_EQ(enemy.lives, 50);
    // The first healing came in the step above, so after 2.9 s the second is still due, and after
    // 3.1 s it has happened once.
    b.run(2.9);
    EXPECT_FLOAT_EQ(mate.lives, 50 + heal);
    b.run(0.2);
    EXPECT_FLOAT_EQ(mate.lives, 50 + 2 * heal);
}

TEST(ConversionTest, MageConvertsOnTheCastThatTakesBeliefBelowZeroAndTheConvertTakesTheMagesColours) {
    BattleContext b;
    b.loadQuiet();
    auto& mage = b.place<game::Mage>(K::mage, false, {0, 0, 3});
    mage.agent->setEnabled(false);
    Character& victim = b.dummy(true, {0, 0, -1}, 1000);
    const double placed = b.world.time().time;
    b.step();
    const float belief = victim.belief;
    // The shipped values: belief comes down to exactly 0 (which is not below 0), and the next cast converts.
    const int castsToZero = static_cast<int>(belief / mage.damage);
    // The division above drops any remainder, so this makes sure there is none; the cast times
    // below rest on it.
    ASSERT_FLOAT_EQ(belief - static_cast<float>(castsToZero) * mage.damage, 0);
    // Cast n falls at first + (n - 1) * per. If belief were 100 and damage 25, the fourth cast
    // would bring it to 0 at first + 3 * per, and the fifth would convert at first + 4 * per. The
    // checks wait 0.05 s past a cast.
    const double first = placed + 0.1, per = mage.AttackFreq + mage.agentFreq;
    b.runUntil(first + 0.05);
    EXPECT_FLOAT_EQ(victim.belief, belief - mage.damage);
    b.runUntil(first + (castsToZero - 1) * per + 0.05);
    EXPECT_FLOAT_EQ(victim.belief, 0);  // 0 is not below 0
    EXPECT_EQ(victim.gameObject().parent(), &b.root(true));
    EXPECT_EQ(b.count(BattleEvent::Kind::convert), 0);
    b.runUntil(first + castsToZero * per + 0.05);
    EXPECT_EQ(victim.gameObject().parent(), &b.root(false));
    EXPECT_FLOAT_EQ(victim.belief, victim.initialBelief);
    EXPECT_FALSE(victim.isPlayerSide());
    EXPECT_EQ(victim.baseTag, "PlayerBase");  // it attacks the player now
    EXPECT_EQ(victim.enemiesParent.get(), &b.root(true));
    EXPECT_EQ(BattleContext::teamLook(victim.gameObject()), BattleContext::teamLook(mage.gameObject()));
    EXPECT_EQ(BattleContext::teamLook(victim.gameObject()), b.deployer(false).unitMaterial.name);
    EXPECT_EQ(b.count(BattleEvent::Kind::convert), 1);
}

TEST(ConversionTest, AConvertedKindClassUnitRestartsAtBeliefZero) {
    BattleContext b;
    b.loadQuiet();
    Character& unit = b.place<game::Hammer>(K::hammer, true, {0, 0, 0});
    b.step();
    EXPECT_FLOAT_EQ(unit.initialBelief, 0);  // the kind start-up records none
    // Called directly, without a mage. Belief is set from initialBelief, which is 0 here, so a
    // single further cast would take the convert below 0.
    unit.changeTeam(b.deployer(false).unitMaterial);
    EXPECT_FLOAT_EQ(unit.belief, 0);
}

TEST(AirStrikeTest, BombsFallTwentyFiveSecondsIntoTheCycleAndOneAndAHalfLater) {
    BattleContext b;
    b.loadQuiet();
    Character& caller = b.place(K::airstrike, true, {0, 0, -12});
    caller.agent->setEnabled(false);
    GameObject& self = caller.gameObject();
    ASSERT_TRUE(self.child(3)->compareTag("airStrikeSignal"));
    ASSERT_TRUE(self.child(4)->compareTag("airStrikeSignal"));
    // Collects the hazard events afresh on each call, so the result follows the battle as it runs
    // on.
    auto bombs = [&] {
        std::vector<game::BattleEvent> out;
        for (const auto& e : b.events)
            if (e.kind == BattleEvent::Kind::hazard) out.push_back(e);
        return out;
    };
    b.run(23);
    EXPECT_TRUE(bombs().empty());
    // Two seconds before the first bomb a signal already shows; the test accepts either of the
    // two.
    EXPECT_TRUE(self.child(3)->activeSelf() || self.child(4)->activeSelf());
    b.run(5);
    ASSERT_EQ(bombs().size(), 2u);
    EXPECT_NEAR(bombs()[0].time, 25.0, 0.1);
    EXPECT_NEAR(bombs()[1].time, 26.5, 0.1);
    // Held tighter than the two times themselves, because a small offset in when the cycle began
    // shifts both bombs alike and cancels out here.
    EXPECT_NEAR(bombs()[1].time - bombs()[0].time, 1.5, 0.02);
    EXPECT_NEAR(bombs()[0].z, caller.basePos.z, 1e-3f);        // the enemy base point
    EXPECT_NEAR(bombs()[1].z, caller.basePos.z - 7, 1e-3f);  // no target: 7 in front of it
    // This reaches 29 s, 2.5 s after the second bomb, when both signals have to be off again.
    b.run(1);
    EXPECT_FALSE(self.child(3)->activeSelf());
    EXPECT_FALSE(self.child(4)->activeSelf());
}
