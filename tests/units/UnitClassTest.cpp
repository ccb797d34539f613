// The unit classes: gunmen, throwers, close-combat specialists, casters, and their hazards; on
// the shipped battle scene with units and hazards of the shipped content.

#include <gtest/gtest.h>

#include "common/BattleContext.h"
#include "units/Artilery.h"
#include "units/Freezer2.h"
#include "units/GanMan.h"
#include "units/Hammer.h"
#include "units/Kamikazi.h"
#include "units/LandMine.h"
#include "units/VortexHole.h"
#include "units/ThunderBall.h"
#include "units/smokeBall.h"
#include "units/ArtileryProjectile.h"

using namespace testctx;

namespace {
/// The hazard class H of the shipped hazard template `name`.
template <class H>
const H& shipped(std::string_view name) {
    return *shippedContent().projectileTemplate(name)->getComponent<H>();
}
}  // namespace

TEST(GanManTest, FallOffWithDistanceAndAgainstRunners) {
    EXPECT_NEAR(game::GanMan::shotDamage(10, 5, 8, 3.5f), 8.281f, 1e-4f);
    EXPECT_FLOAT_EQ(game::GanMan::shotDamage(10, 3, 8, 0), 10.0f);
    EXPECT_FLOAT_EQ(game::GanMan::shotDamage(10, 5, 8, 0), 9.1f);
    EXPECT_FLOAT_EQ(game::GanMan::shotDamage(10, 3, 8, 3.5f), 9.1f);
}

TEST(GanManTest, MagazineForcesARechargeAfterMaxPlusOneShots) {
    BattleContext b;
    b.loadQuiet();
    const double placed = b.world.time().time;
    auto& gun = b.place<game::GanMan>(K::ak47, true, {0, 0, 0});
    ASSERT_TRUE(gun.isRifle);
    Character& target = b.dummy(false, {0, 0, 3}, 5000);
    const int shots = gun.maxAttackNumber + 1;
    const auto fshots = static_cast<float>(shots);
    // The first decision 0.1 s after placing, the first shot 0.25 s later; then one shot per
    // pause after a shot, pause before a decision and the aim.
    const double per = 0.25 + gun.AttackFreq + gun.agentFreq;
    const double last = placed + 0.1 + 0.25 + (shots - 1) * per;
    const float shot = game::GanMan::shotDamage(gun.damage, 3, gun.minAttackDistance, target.agent->speed());
    b.runUntil(last + 0.05);
    EXPECT_EQ(gun.attackIndex, shots);
    EXPECT_NEAR(target.lives, 5000 - fshots * shot, 1e-2f);
    b.runUntil(last + gun.AttackFreq + 0.1);  // after the last shot's pause: recharge, "Idle", counter back to 0
    EXPECT_EQ(gun.attackIndex, 0);
    EXPECT_EQ(gun.animator()->currentStateName(), "Idle");
    const double next = last + gun.AttackFreq + gun.rechargeTime + per - gun.AttackFreq;
    b.runUntil(next - 0.1);
    EXPECT_NEAR(target.lives, 5000 - fshots * shot, 1e-2f);  // still recharging
    b.runUntil(next + 0.1);
    EXPECT_NEAR(target.lives, 5000 - (fshots + 1) * shot, 1e-2f);  // and firing again
}

TEST(GanManTest, TooCloseBlocksAndOutOfReachApproaches) {
    struct Case {
        float distance;  // in units of the firing band: 0 the inner limit, 1 the reach
        bool shoots, blocks;
    };
    for (Case c : {Case{0, false, true}, Case{-0.5f, false, true}, Case{0.5f, true, false}, Case{1, false, false}}) {
        SCOPED_TRACE(c.distance);
        BattleContext b;
        b.loadQuiet();
        auto& gun = b.place<game::GanMan>(K::ak47, true, {0, 0, 0});
        gun.agent->setEnabled(false);  // keep the distance exact
        const float inner = gun.maxApprochAttack, reach = gun.minAttackDistance;
        const float d = c.distance >= 0 ? inner + c.distance * (reach - inner) : inner * 0.5f;
        Character& target = b.dummy(false, {0, 0, d}, 5000);
        b.run(0.45);
        EXPECT_EQ(target.lives < 5000, c.shoots);
        EXPECT_EQ(gun.animator()->currentStateName() == "Block", c.blocks);
        if (!c.shoots && !c.blocks) {
            EXPECT_TRUE(gun.agent->hasDestination());
        }
    }
}

TEST(ThrowerTest, AShellLandsWhereTheTargetStoodAndArmsLate) {
    const auto& shell = shipped<game::ArtileryProjectile>("grenadeShell");
    for (bool targetMoves : {true, false}) {
        SCOPED_TRACE(targetMoves);
        BattleContext b;
        b.loadQuiet();
        auto& thrower = b.place<game::Artilery>(K::grenade, true, {0, 0, 0});
        thrower.agent->setEnabled(false);
        Character& target = b.dummy(false, {0, 0, 5}, 1000);
        b.run(0.15);  // the first decision: the wind-up starts
        ASSERT_EQ(thrower.animator()->currentStateName(), "Attacking");
        // The target walks away during the wind-up: the shell still goes to where it stood.
        if (targetMoves) target.gameObject().setPosition({4, 0, 5});
        for (int i = 0; i < 120 && b.count(BattleEvent::Kind::hazard) == 0; ++i) b.step();
        ASSERT_EQ(b.count(BattleEvent::Kind::hazard), 1);
        const double thrown = b.events.back().time;
        GameObject* flying = b.world.findAllOfType<game::ArtileryProjectile>().at(0)->gameObject().parent();
        EXPECT_EQ(flying, nullptr);  // detached from the thrower, flying on its own
        b.runUntil(thrown + shell.enableTriggerTime - 0.05);
        EXPECT_FLOAT_EQ(target.lives, 1000);  // not armed yet
        b.runUntil(thrown + shell.enableTriggerTime + 0.15);
        EXPECT_FLOAT_EQ(target.lives, targetMoves ? 1000 : 1000 - shell.damage);
    }
}

TEST(ThrowerTest, FreezersSkipFrozenEnemiesAndFreezer2HoldsWhenAllAreFrozen) {
    BattleContext b;
    b.loadQuiet();
    auto& freezer = b.place<game::Freezer2>(K::freezer, true, {0, 0, 0});
    Character& near = b.dummy(false, {0, 0, 3}, 1000);
    Character& far = b.dummy(false, {0, 0, 12}, 1000);
    near.freezAmount = -1;
    freezer.findCurrentTarget();
    EXPECT_EQ(freezer.currentTarget.get(), &far.gameObject());
    far.freezAmount = 0;  // drained to 0 counts as frozen for the search
    freezer.findCurrentTarget();
    EXPECT_EQ(freezer.currentTarget.get(), nullptr);
    b.run(1);
    EXPECT_FALSE(freezer.agent->hasDestination());  // no new order while every enemy is frozen
}

TEST(HazardTest, GasHurtsEveryPhysicsStepAndCoughsOnEachEntry) {
    BattleContext b;
    b.loadQuiet();
    Character& victim = b.dummy(false, {0, 0, 0}, 5000);
    GameObject& gas = b.hazard("gasBall", {0, 0.5f, 0});
    auto& ball = *gas.getComponent<game::smokeBall>();
    ball.init(&b.root(false));
    b.run(ball.enableTriggerTime + 0.1);
    const auto& coughs = b.audio().caugh;
    EXPECT_TRUE(std::any_of(coughs.begin(), coughs.end(), [&](const auto& c) { return c->name == b.audio().lastCue(); }))
        << b.audio().lastCue();  // entering the cloud
    float before = victim.lives;
    b.step(60);  // one second: 50 physics steps of 0.02 s
    EXPECT_NEAR(before - victim.lives, 50 * ball.damage, ball.damage * 2);
}

TEST(HazardTest, LightningDividesByTheElectricityFactor) {
    struct Case {
        K kind;
        float factor;  // 0: the kind's own
    };
    for (Case c : {Case{K::karate, 0}, Case{K::knight, 0}, Case{K::karate, 2.0f}, Case{K::karate, 0.5f}}) {
        BattleContext b;
        b.loadQuiet();
        Character& victim = b.dummy(false, {0, 0, 0}, 5000, c.kind);
        if (c.factor > 0) victim.electricityFactor = c.factor;
        SCOPED_TRACE(victim.electricityFactor);
        GameObject& g = b.hazard("thunderBolt", {0, 0.5f, 0});
        auto& bolt = *g.getComponent<game::ThunderBall>();
        bolt.init(&b.root(false));
        b.step(3);
        EXPECT_FLOAT_EQ(victim.lives, 5000 - bolt.damage / victim.electricityFactor);
    }
}

TEST(HazardTest, AMineKillsOutrightAndItsBlastHurtsTheOthersButNotItsOwnSide) {
    BattleContext b;
    b.loadQuiet();
    const auto& blast = shipped<game::ArtileryProjectile>("mineBlast");
    Character& friendUnit = b.dummy(true, {0, 0, 0.2f}, 1000);
    Character& tough = b.dummy(false, {3, 0, 3}, 1e5f);
    Character& neighbour = b.dummy(false, {1.2f, 0, 0}, 1000);
    GameObject& m = b.hazard("landMine", {0, 0, 0});
    m.getComponent<game::LandMine>()->init(&b.root(false), b.deployer(true).unitMaterial);
    b.step(3);
    EXPECT_FALSE(friendUnit.dead);  // its own side walks over it
    tough.gameObject().setPosition({0, 0, 0});
    b.runUntil(b.world.time().time + blast.enableTriggerTime + 0.05);
    EXPECT_TRUE(tough.dead);
    EXPECT_FLOAT_EQ(neighbour.lives, 1000 - blast.damage);
    EXPECT_FLOAT_EQ(friendUnit.lives, 1000);
}

TEST(HammerTest, SplashReachesEnemiesAtExactlyTheReach) {
    BattleContext b;
    b.loadQuiet();
    auto& hammer = b.place<game::Hammer>(K::hammer, true, {0, 0, 0});
    hammer.agent->setEnabled(false);
    const float reach = hammer.minAttackDistance;
    Character& target = b.dummy(false, {0, 0, 1}, 1000);
    Character& atReach = b.dummy(false, {reach, 0, 0}, 10);
    Character& inReach = b.dummy(false, {-1, 0, 0}, 1000);
    Character& outside = b.dummy(false, {0, 0, -reach - 0.1f}, 1000);
    b.step();
    hammer.currentTarget = target.gameObject().ref();
    hammer.targetInstanceID = static_cast<int64_t>(target.gameObject().instanceId());
    hammer.damageEnemy();
    EXPECT_FLOAT_EQ(target.lives, 1000 - hammer.damage);
    EXPECT_TRUE(atReach.dead);  // killed by the splash; the next one is still struck
    EXPECT_FLOAT_EQ(inReach.lives, 1000 - hammer.damage);
    EXPECT_FLOAT_EQ(outside.lives, 1000);
}

TEST(KamikaziTest, LeavesItsBombOnEveryKindOfDeath) {
    for (int cause = 0; cause < 2; ++cause) {
        SCOPED_TRACE(cause);
        BattleContext b;
        b.loadQuiet();
        auto& kam = b.place<game::Kamikazi>(K::kamikazi, true, {0, 0, 0});
        const auto& bomb = *kam.bomb->getComponent<game::ArtileryProjectile>();
        Character& enemy = b.dummy(false, {0.5f, 0, 0.5f}, 5000);
        b.step();
        if (cause == 0)
            kam.Die();  // a blow, a vortex or the end of the battle: all end in Die
        else
            b.manager().gameOver(&b.root(false), &b.root(true), game::EndRule::deployedAndEmpty);
        b.run(bomb.enableTriggerTime + 0.15);
        EXPECT_FLOAT_EQ(enemy.lives, 5000 - bomb.damage);
    }
}

TEST(VortexTest, AHoleSwallowsEveryEnemyInItButNotItsOwnSide) {
    BattleContext b;
    b.loadQuiet();
    Character& a = b.dummy(false, {0, 0, 0}, 1e5f);
    Character& c = b.dummy(false, {0.4f, 0, 0.3f}, 1e5f);
    Character& own = b.dummy(true, {-0.4f, 0, 0}, 1000);
    // As a vortex caster opens it: at the target's feet, lying flat.
    GameObject& h = b.hazard("vortexHole", {0, 0, 0}, engine::Quat::angleAxis(-90, Vec3::right()));
    h.getComponent<game::VortexHole>()->init(&b.root(false));
    b.step(3);
    EXPECT_TRUE(a.dead);
    EXPECT_TRUE(c.dead);
    EXPECT_FALSE(own.dead);
    b.run(0.8);
    EXPECT_LT(a.gameObject().position().y, -1.0f);  // sunk into the ground
}
