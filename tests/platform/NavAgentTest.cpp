// Navigation agents on scene objects: transforms follow the crowd, stop/hold/disable semantics.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>

#include "WorldFixture.h"
#include "platform/NavAgent.h"
#include "common/ThreadCounts.h"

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

// The write-back runs in parts on the worker pool only while no write can read another: an
// agent's object under another agent's object, or two agents on one object, send it one by one.
TEST(NavAgentTest, AgentsUnderAgentsAreWrittenBackOneByOne) {
    NavFixture f;
    GameObject& group = f.world.createObject("group");
    NavAgent& a = f.unit({-3, 0, -12});
    NavAgent& b = f.unit({3, 0, -12});
    a.gameObject().setParent(&group);
    b.gameObject().setParent(&group);
    GameObject& holder = f.world.createObject("holder");  // a plain object between two agents
    GameObject& rider = f.world.createObject("rider", &holder);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool oneByOne;
    } cases[] = {
        {"agents side by side under a plain parent", [] {}, false},
        {"an agent's object put under another's", [&] { b.gameObject().setParent(&a.gameObject()); }, true},
        {"and taken out again", [&] { b.gameObject().setParent(&group); }, false},
        {"an agent two levels under another", [&] { holder.setParent(&a.gameObject()); rider.addComponent<NavAgent>(); }, true},
        {"the lower agent disabled", [&] { rider.getComponent<NavAgent>()->setEnabled(false); }, false},
        {"its tree moved to the top and the agent back", [&] { holder.setParent(nullptr); rider.getComponent<NavAgent>()->setEnabled(true); }, false},
        {"an agent above it", [&] { holder.addComponent<NavAgent>(); }, true},
        {"that agent disabled", [&] { holder.getComponent<NavAgent>()->setEnabled(false); }, false},
        {"a second agent on one object", [&] { b.gameObject().addComponent<NavAgent>(); }, true},
    };
    for (const Case& c : cases) {
        c.change();
        f.step();
        EXPECT_EQ(f.nav.writesOneByOne(), c.oneByOne) << c.what;
    }
}

// However many threads share the write-back, every object ends each frame with the same bits,
// under a plain parent and under a moved, turned one, and stands where its agent stands.
TEST(NavAgentTest, WriteBackIsTheSameOnAnyThreadCount) {
    auto battle = [](engine::WorkerPool& pool) {
        WorldFixture f;
        f.world.setWorkers(&pool);
        NavigationService& nav = f.world.service<NavigationService>();
        nav::FieldDesc field;
        field.minX = -30, field.maxX = 30, field.minZ = -30, field.maxZ = 30;
        EXPECT_TRUE(nav.buildField(field));
        GameObject& plain = f.world.createObject("plain");
        GameObject& turned = f.world.createObject("turned");
        turned.setPosition({0.5f, 0, -0.25f});
        turned.setEulerAngles({0, 30, 0});
        std::vector<NavAgent*> agents;
        for (int i = 0; i < 2600; ++i) {  // more than two parts' worth, halves interleaved
            GameObject& g = f.world.createObject("unit", i % 3 == 0 ? &turned : &plain);
            g.setPosition({-26 + 1.0f * static_cast<float>(i % 52), 0, -26 + 1.0f * static_cast<float>(i / 52)});
            auto& a = g.addComponent<NavAgent>();
            if (i % 5 != 0) a.setDestination({static_cast<float>(i % 7) * 3 - 9, 0, 20 - static_cast<float>(i % 11) * 4});
            agents.push_back(&a);
        }
        EXPECT_FALSE(nav.writesOneByOne());
        std::vector<uint32_t> trace;
        auto put = [&](float v) { trace.push_back(std::bit_cast<uint32_t>(v)); };
        for (int frame = 0; frame < 40; ++frame) {
            if (frame == 20) agents[1300]->gameObject().setPosition({1, 0, 1});  // moved by hand
            f.step();
            for (NavAgent* a : agents) {
                const GameObject& g = a->gameObject();
                const Vec3 p = g.localPosition();
                const Quat q = g.localRotation();
                for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) put(v);
                const Vec3 stands = nav.navWorld().position(a->id());
                EXPECT_LT(distance(g.position(), stands), 1e-4f) << "frame " << frame;
                if (::testing::Test::HasFailure()) return trace;
            }
        }
        return trace;
    };
    testctx::expectSameOnAnyThreadCount(battle, {2, 5}, 2600 * 7, "the write-back of 2600 agents");
}
