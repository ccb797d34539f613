// Navigation agents on scene objects: transforms follow the crowd, stop/hold/disable semantics.

#include <gtest/gtest.h>

#include <functional>

#include "WorldFixture.h"
#include "platform/NavAgent.h"

using namespace engine;
using enginetest::WorldFixture;

namespace {

struct NavFixture : WorldFixture {
    NavigationService& nav = world.service<NavigationService>();
    NavFixture() {
        nav::FieldDesc field;
        field.minX = -6.5f;
        field.maxX = 6.5f;
        field.minZ = -17;
        field.maxZ = 17;
        field.obstacles.push_back({{0, 0.5f, 0}, {3, 0.5f, 0.5f}, 0});  // a wall across the middle
        std::string err;
        EXPECT_TRUE(nav.buildField(field, &err)) << err;
    }
    NavAgent& unit(const Vec3& at, float stopping = 0.2f) {
        GameObject& g = world.createObject("unit");
        g.setPosition(at);
        auto& a = g.addComponent<NavAgent>();
        a.setStoppingDistance(stopping);
        return a;
    }
};

}  // namespace

TEST(NavAgentTest, WalksAroundTheWallAndStopsWithinItsStoppingDistance) {
    NavFixture f;
    NavAgent& a = f.unit({0, 0, -5}, 0.5f);
    a.setDestination({0, 0, 5});
    float minAbsX = 10;
    for (int i = 0; i < 60 * 10; ++i) {
        f.step();
        Vec3 p = a.gameObject().position();
        if (std::fabs(p.z) < 0.5f) minAbsX = std::min(minAbsX, std::fabs(p.x));
    }
    Vec3 end = a.gameObject().position();
    EXPECT_LE(distance(end, {0, 0, 5}), 0.5f + 0.15f);
    EXPECT_GT(minAbsX, 3.0f);  // it went round the wall's end, not through it
    EXPECT_LT(a.velocity().magnitude(), 0.05f);
    // It faces where it went.
    EXPECT_GT(a.gameObject().forward().z, 0.0f);
}

TEST(NavAgentTest, StoppedAndSpeedZeroAgentsHoldAndKeepTheirDestination) {
    NavFixture f;
    NavAgent& a = f.unit({-4, 0, -10});
    NavAgent& b = f.unit({4, 0, -10});
    a.setDestination({-4, 0, -2});
    b.setDestination({4, 0, -2});
    a.setIsStopped(true);
    b.setSpeed(0);
    f.run(2);
    EXPECT_LT(distance(a.gameObject().position(), {-4, 0, -10}), 0.05f);
    EXPECT_LT(distance(b.gameObject().position(), {4, 0, -10}), 0.05f);
    EXPECT_EQ(a.destination(), Vec3(-4, 0, -2));
    a.setIsStopped(false);
    b.setSpeed(3.5f);
    f.run(4);
    EXPECT_LT(distance(a.gameObject().position(), {-4, 0, -2}), 0.4f);
    EXPECT_LT(distance(b.gameObject().position(), {4, 0, -2}), 0.4f);
}

TEST(NavAgentTest, DisabledAgentLeavesTheCrowdAndRejoinsWhereItsObjectStands) {
    NavFixture f;
    NavAgent& a = f.unit({0, 0, -10});
    a.setDestination({0, 0, -14});
    a.setEnabled(false);
    EXPECT_FALSE(a.onNavMesh());
    a.gameObject().setPosition({2, 1.5f, -8});  // moved by hand (a tween, a jump)
    f.run(1);
    EXPECT_EQ(a.gameObject().position(), Vec3(2, 1.5f, -8));
    a.gameObject().setPosition({2, 0, -8});
    a.setEnabled(true);
    EXPECT_TRUE(a.onNavMesh());
    EXPECT_LT(distance(a.gameObject().position(), {2, 0, -8}), 0.05f);
    f.run(4);
    EXPECT_LT(distance(a.gameObject().position(), {0, 0, -14}), 0.4f);
}

TEST(NavAgentTest, MovingAnEnabledAgentsObjectTeleportsTheAgentAndClonesGetTheirOwnAgents) {
    NavFixture f;
    World templates(World::Kind::Templates);
    GameObject& t = templates.createObject("template");
    t.addComponent<NavAgent>().configure(3.5f, 0.1f);
    GameObject& u1 = f.world.instantiate(t, {-3, 0, -12}, Quat{});
    GameObject& u2 = f.world.instantiate(t, {3, 0, -12}, Quat{});
    NavAgent* a1 = u1.getComponent<NavAgent>();
    NavAgent* a2 = u2.getComponent<NavAgent>();
    ASSERT_TRUE(a1->onNavMesh());
    ASSERT_TRUE(a2->onNavMesh());
    EXPECT_EQ(f.nav.navWorld().stats().agents, 2);
    u1.setPosition({-3, 0, 10});
    f.step();
    EXPECT_LT(distance(u1.position(), {-3, 0, 10}), 0.1f);
    f.world.destroy(u2);
    f.step();
    EXPECT_EQ(f.nav.navWorld().stats().agents, 1);
}

// Moves by hand reach the agent however they are made: the object itself, its parent, or the
// parent turning; frames with no such move leave every agent where the navigation put it.
TEST(NavAgentTest, MovesOfTheObjectOrItsParentsTeleportTheAgent) {
    NavFixture f;
    GameObject& group = f.world.createObject("group");
    NavAgent& a = f.unit({2, 0, -12});
    a.gameObject().setParent(&group);
    f.step();
    struct Case {
        const char* what;
        std::function<void()> move;
        Vec3 expect;
    } cases[] = {
        {"the object", [&] { a.gameObject().setPosition({-4, 0, -10}); }, {-4, 0, -10}},
        {"its parent", [&] { group.setPosition({1, 0, 0}); }, {-3, 0, -10}},
        {"its parent turning", [&] { group.setEulerAngles({0, 180, 0}); }, {5, 0, 10}},
    };
    for (const Case& c : cases) {
        const Vec3 before = a.gameObject().position();
        f.step();
        EXPECT_LT(distance(a.gameObject().position(), before), 1e-4f) << "nothing moved it, before " << c.what;
        c.move();
        f.step();
        f.step();  // had the agent stayed behind, this write-back would take the object back there
        EXPECT_LT(distance(a.gameObject().position(), c.expect), 0.05f) << c.what;
    }
}
