// The unit classes: gunmen, throwers, close-combat specialists, casters, and their hazards.

#include <gtest/gtest.h>

#include "UnitWorld.h"

using namespace gametest;

TEST(GanManTest, FallOffWithDistanceAndAgainstRunners) {
    EXPECT_NEAR(GanMan::shotDamage(10, 5, 8, 3.5f), 8.281f, 1e-4f);
    EXPECT_FLOAT_EQ(GanMan::shotDamage(10, 3, 8, 0), 10.0f);
    EXPECT_FLOAT_EQ(GanMan::shotDamage(10, 5, 8, 0), 9.1f);
    EXPECT_FLOAT_EQ(GanMan::shotDamage(10, 3, 8, 3.5f), 9.1f);
}

TEST(GanManTest, MagazineForcesARechargeAfterMaxPlusOneShots) {
    UnitWorld b;
    UnitValues v{.damage = 1, .reach = 8};
    GanMan* g = nullptr;
    GameObject& t = b.unitTemplate<GanMan>(v, "ak", &g);
    g->isRifle = true;
    g->maxAttackNumber = 5;
    g->rechargeTime = 3;
    g->AttackFreq = 1;
    g->maxApprochAttack = 1;
    GanMan& gun = static_cast<GanMan&>(b.place(t, true, {0, 0, 0}));
    Character& target = b.dummy(false, {0, 0, 3}, 1000);
    b.step();
    // One shot per 0.25 + AttackFreq + agentFreq = 1.75 s after the first decision at 0.1 s.
    b.run(0.1 + 0.25 + 5 * 1.75 + 0.05);
    EXPECT_EQ(gun.attackIndex, 6);
    const float shot = GanMan::shotDamage(1, 3, 8, 3.5f);  // the dummy's agent keeps its running speed
    EXPECT_NEAR(target.lives, 1000 - 6 * shot, 1e-3f);
    b.run(1.0);  // after the sixth shot's pause: recharge, "Idle", counter back to 0
    EXPECT_EQ(gun.attackIndex, 0);
    EXPECT_EQ(gun.animator()->currentStateName(), "Idle");
    b.run(2.0);
    EXPECT_NEAR(target.lives, 1000 - 6 * shot, 1e-3f);  // still recharging
}

TEST(GanManTest, TooCloseBlocksAndOutOfReachApproaches) {
    struct Case {
        float distance;
        bool shoots, blocks;
    };
    for (Case c : {Case{1.0f, false, true}, Case{0.5f, false, true}, Case{3, true, false}, Case{8.0f, false, false}}) {
        UnitWorld b;
        UnitValues v{.reach = 8, .stopping = 0.5f};
        GanMan* g = nullptr;
        GameObject& t = b.unitTemplate<GanMan>(v, "gun", &g);
        g->maxApprochAttack = 1.0f;
        GanMan& gun = static_cast<GanMan&>(b.place(t, true, {0, 0, 0}));
        gun.agent->setEnabled(false);  // keep the distance exact
        Character& target = b.dummy(false, {0, 0, c.distance}, 1000);
        b.run(0.45);
        EXPECT_EQ(target.lives < 1000, c.shoots) << c.distance;
        EXPECT_EQ(gun.animator()->currentStateName() == "Block", c.blocks) << c.distance;
        if (!c.shoots && !c.blocks) {
            EXPECT_TRUE(gun.agent->hasDestination());
        }
    }
}

TEST(ThrowerTest, AShellLandsWhereTheTargetStoodAndArmsLate) {
    UnitWorld b;
    UnitValues v{.reach = 9};
    Artilery* a = nullptr;
    GameObject& t = b.unitTemplate<Artilery>(v, "grenadier", &a);
    ArtileryProjectile* shellT = nullptr;
    GameObject& shell = b.hazardTemplate<ArtileryProjectile>("shell", 1.5f, false, &shellT);
    shellT->damage = 30;
    shellT->enableTriggerTime = 0.5f;
    shellT->destroyAfter = 1.0f;
    a->Projectile = shell.ref();
    a->maxApprochAttack = 1;
    Artilery& thrower = static_cast<Artilery&>(b.place(t, true, {0, 0, 0}));
    thrower.agent->setEnabled(false);
    Character& target = b.dummy(false, {0, 0, 5});
    b.run(0.15);
    // The target walks away during the wind-up: the shell still goes to where it stood.
    target.gameObject().setPosition({4, 0, 5});
    b.run(0.75);
    EXPECT_EQ(b.count(BattleEvent::Kind::hazard), 1);
    GameObject* flying = b.world.findAllOfType<ArtileryProjectile>().at(0)->gameObject().parent();
    EXPECT_EQ(flying, nullptr);  // detached from the thrower, flying on its own
    b.run(0.8);
    EXPECT_FLOAT_EQ(target.lives, 100);  // it moved away
    // A target standing on the spot is hit.
    UnitWorld c;
    Artilery* a2 = nullptr;
    GameObject& t2 = c.unitTemplate<Artilery>(v, "grenadier", &a2);
    ArtileryProjectile* shell2 = nullptr;
    GameObject& s2 = c.hazardTemplate<ArtileryProjectile>("shell", 1.5f, false, &shell2);
    shell2->damage = 30;
    shell2->enableTriggerTime = 0.5f;
    a2->Projectile = s2.ref();
    Artilery& th2 = static_cast<Artilery&>(c.place(t2, true, {0, 0, 0}));
    th2.agent->setEnabled(false);
    Character& still = c.dummy(false, {0, 0, 5});
    c.run(1.5);
    EXPECT_FLOAT_EQ(still.lives, 70);
}

TEST(ThrowerTest, FreezersSkipFrozenEnemiesAndFreezer2HoldsWhenAllAreFrozen) {
    UnitWorld b;
    UnitValues v{.reach = 9};
    Freezer2* f = nullptr;
    GameObject& t = b.unitTemplate<Freezer2>(v, "frost", &f);
    Freezer2& freezer = static_cast<Freezer2&>(b.place(t, true, {0, 0, 0}));
    Character& near = b.dummy(false, {0, 0, 3});
    Character& far = b.dummy(false, {0, 0, 12});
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
    UnitWorld b;
    smokeBall* gasT = nullptr;
    GameObject& gas = b.hazardTemplate<smokeBall>("gas", 2.0f, false, &gasT);
    gasT->damage = 0.5f;
    gasT->enableTriggerTime = 0.2f;
    gasT->destroyAfter = 10;
    auto cough = std::make_shared<engine::AudioClip>();
    cough->name = "cough";
    cough->length = 0.2f;
    b.audio->caugh = {cough};
    Character& victim = b.dummy(false, {0, 0, 0}, 1000);
    GameObject& g = b.world.instantiate(gas, {0, 0.5f, 0}, engine::Quat{});
    g.getComponent<smokeBall>()->init(b.enemyRoot);
    b.run(0.3);
    EXPECT_EQ(b.audio->lastCue(), "cough");  // entering the cloud
    float before = victim.lives;
    b.step(60);  // one second: 50 physics steps of 0.02 s
    EXPECT_NEAR(before - victim.lives, 50 * 0.5f, 0.5f * 2);
}

TEST(HazardTest, LightningDividesByTheElectricityFactor) {
    for (float factor : {2.0f, 0.5f, 1.0f}) {
        UnitWorld b;
        ThunderBall* tb = nullptr;
        GameObject& ball = b.hazardTemplate<ThunderBall>("thunder", 1.0f, true, &tb);
        tb->damage = 40;
        Character& victim = b.dummy(false, {0, 0, 0});
        victim.electricityFactor = factor;
        GameObject& g = b.world.instantiate(ball, {0, 0.5f, 0}, engine::Quat{});
        g.getComponent<ThunderBall>()->enemyParent = b.enemyRoot;
        b.step(3);
        EXPECT_FLOAT_EQ(victim.lives, 100 - 40 / factor) << factor;
    }
}

TEST(HazardTest, AMineKillsOutrightAndItsBlastHurtsTheOthersButNotItsOwnSide) {
    UnitWorld b;
    ArtileryProjectile* blastT = nullptr;
    GameObject& blast = b.hazardTemplate<ArtileryProjectile>("blast", 2.0f, false, &blastT);
    blastT->damage = 30;
    blastT->enableTriggerTime = 0;
    blastT->isLandManie = true;
    LandMine* mineT = nullptr;
    GameObject& mine = b.hazardTemplate<LandMine>("mine", 0.5f, true, &mineT);
    mineT->Explosion = blast.ref();
    Character& friendUnit = b.dummy(true, {0, 0, 0.2f});
    Character& tough = b.dummy(false, {3, 0, 3}, 5000);
    Character& neighbour = b.dummy(false, {1.2f, 0, 0}, 100);
    GameObject& m = b.world.instantiate(mine, {0, 0, 0}, engine::Quat{});
    m.getComponent<LandMine>()->init(b.enemyRoot, {"red", {}});
    b.step(3);
    EXPECT_FALSE(friendUnit.dead);  // its own side walks over it
    tough.gameObject().setPosition({0, 0, 0});
    b.step(5);
    EXPECT_TRUE(tough.dead);
    EXPECT_FLOAT_EQ(neighbour.lives, 70);
    EXPECT_FLOAT_EQ(friendUnit.lives, 100);
}

TEST(HammerTest, SplashReachesEnemiesAtExactlyTheReach) {
    UnitWorld b;
    UnitValues v{.damage = 20, .reach = 1.5f};
    Hammer* h = nullptr;
    GameObject& t = b.unitTemplate<Hammer>(v, "hammer", &h);
    Hammer& hammer = static_cast<Hammer&>(b.place(t, true, {0, 0, 0}));
    hammer.agent->setEnabled(false);
    Character& target = b.dummy(false, {0, 0, 1});
    Character& atReach = b.dummy(false, {1.5f, 0, 0}, 10);
    Character& inReach = b.dummy(false, {-1, 0, 0});
    Character& outside = b.dummy(false, {0, 0, -1.6f});
    b.step();
    hammer.currentTarget = target.gameObject().ref();
    hammer.targetInstanceID = static_cast<int64_t>(target.gameObject().instanceId());
    hammer.damageEnemy();
    EXPECT_FLOAT_EQ(target.lives, 80);
    EXPECT_TRUE(atReach.dead);  // killed by the splash; the next one is still struck
    EXPECT_FLOAT_EQ(inReach.lives, 80);
    EXPECT_FLOAT_EQ(outside.lives, 100);
}

TEST(KamikaziTest, LeavesItsBombOnEveryKindOfDeath) {
    for (int cause = 0; cause < 2; ++cause) {
        UnitWorld b;
        Kamikazi* k = nullptr;
        GameObject& t = b.unitTemplate<Kamikazi>({}, "kamikazi", &k);
        ArtileryProjectile* bombT = nullptr;
        GameObject& bomb = b.hazardTemplate<ArtileryProjectile>("bomb", 2.0f, false, &bombT);
        bombT->damage = 50;
        bombT->enableTriggerTime = 0.3f;
        k->bomb = bomb.ref();
        Character& kam = b.place(t, true, {0, 0, 0});
        Character& enemy = b.dummy(false, {0.5f, 0, 0.5f});
        b.step();
        if (cause == 0)
            kam.Die();  // a blow, a vortex or the end of the battle: all end in Die
        else
            b.gm->gameOver(b.enemyRoot, b.playerRoot);
        b.run(0.5);
        EXPECT_FLOAT_EQ(enemy.lives, 50) << cause;
    }
}

TEST(VortexTest, AHoleSwallowsEveryEnemyInItButNotItsOwnSide) {
    UnitWorld b;
    VortexHole* holeT = nullptr;
    GameObject& hole = b.hazardTemplate<VortexHole>("hole", 1.5f, true, &holeT);
    Character& a = b.dummy(false, {0, 0, 0}, 1e6f);
    Character& c = b.dummy(false, {0.8f, 0, 0.4f}, 1e6f);
    Character& own = b.dummy(true, {-0.5f, 0, 0});
    GameObject& h = b.world.instantiate(hole, {0, 0, 0}, engine::Quat::angleAxis(-90, Vec3::right()));
    h.getComponent<VortexHole>()->enemyParent = b.enemyRoot;
    b.step(3);
    EXPECT_TRUE(a.dead);
    EXPECT_TRUE(c.dead);
    EXPECT_FALSE(own.dead);
    b.run(0.8);
    EXPECT_LT(a.gameObject().position().y, -1.0f);  // sunk into the ground
}
