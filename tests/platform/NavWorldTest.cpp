/*
 * Steps navigation worlds at a fixed rate and checks what agents show through the public calls:
 * positions, velocities, destinations and path counters. The fixture tests share a 13 by 34 field
 * with one wall, built afresh before each test; the plain tests build their own worlds or only
 * look up meshes. A typical test adds agents, gives them destinations and advances frames,
 * sampling after each update where a whole run has to hold a bound. Order matters: a world takes
 * agents only once built, building again drops them, and some checks read path state before the
 * next update because setDestination queues its search at once.
 */
#include "platform/nav/NavWorld.h"

#include "common/ThreadCounts.h"
#include "platform/nav/NavMeshBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine::nav {
namespace {

// Each update in these tests uses this one step, so a frame count and a time convert directly: 6
// frames are 0.1 s.
constexpr float kDt = 1.0f / 60.0f;

// The battlefield with one wall across the middle: x in [-3, 3], z in [-0.5, 0.5].
const BoxObstacle kWall{{0, 1, 0}, {3, 1, 0.5f}, 0};

// The wall leaves 3.5 units of ground at either end (6.5 - 3), so agents can go round both ways.
// The description is returned by value, so a test may alter its own copy.
FieldDesc wallField() {
    FieldDesc f;
    f.minX = -6.5f, f.maxX = 6.5f, f.minZ = -17, f.maxZ = 17;
    f.obstacles = {kWall};
    return f;
}

// How far a point is inside the wall's footprint grown by margin (<= 0: outside).
float intoWall(const Vec3& p, float margin) {
    // The smaller of the two depths decides, so the result is positive only when the point is
    // inside on both axes. With margin 0.25, (0, 0, -0.6) gives min(3.25, 0.15) = 0.15, inside;
    // (5, 0, 0) gives min(-1.75, 0.75) = -1.75, outside. This holds only while kWall is centred on
    // the origin and not turned.
    return std::min(kWall.halfExtents.x + margin - std::abs(p.x), kWall.halfExtents.z + margin - std::abs(p.z));
}

// Height is left out, so a difference in y between an agent and its goal does not count as
// distance.
float groundDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class NavWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a world that
        // failed to build.
        ASSERT_TRUE(world.build(wallField(), &error)) << error;
    }
    // Advances whole frames and calls eachFrame after each update, so the callback sees finished
    // frames and never the state before the first one.
    void run(float seconds, const std::function<void()>& eachFrame = {}) {
        // Rounded, not truncated: a quotient a hair under 30 for half a second must still give 30
        // frames, not 29.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) {
            world.update(kDt);
            if (eachFrame) eachFrame();
        }
    }
    AgentId add(const Vec3& at, float stoppingDistance = 0) {
        AgentParams p;
        p.stoppingDistance = stoppingDistance;
        AgentId id = world.addAgent(at, p);
        // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and
        // cannot be used in a function that returns an id.
        EXPECT_TRUE(world.valid(id));
        return id;
    }
    NavWorld world;
};

TEST_F(NavWorldTest, WalksAroundTheWallAndStopsWithinStoppingDistance) {
    // Each straight line from start to goal meets the wall, so a detour is needed in all three
    // cases. The third, for example, is at x = -2 when z = 0, within the wall's -3 to 3.
    struct Case {
        Vec3 from, to;
        float stop;
    } cases[] = {{{0, 0, -5}, {0, 0, 5}, 0}, {{1, 0, -4}, {-1, 0, 6}, 1.5f}, {{-5, 0, -3}, {0, 0, 2}, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stop " << c.stop << " to z " << c.to.z);
        AgentId a = add(c.from, c.stop);
        world.setDestination(a, c.to);
        // The extreme starting values let the first sample replace them: deepest can only rise
        // from -1e9, and lastLeft at 1e9 cannot make the first reading look like a retreat.
        float widest = 0, deepest = -1e9f, lastLeft = 1e9f, lastSpeed = 0, hardestBrake = 0;
        bool approachedSteadily = true;
        run(8, [&] {
            const Vec3 p = world.position(a);
            const float speed = world.velocity(a).magnitude();
            // The largest drop in speed between two successive frames. Speeding up gives a
            // negative difference, which the starting 0 discards.
            hardestBrake = std::max(hardestBrake, lastSpeed - speed);
            lastSpeed = speed;
            widest = std::max(widest, std::abs(p.x));
            deepest = std::max(deepest, intoWall(p, 0.25f));
            const float left = world.remainingDistance(a);
            // Only the last 2 units are watched. Readings further out neither fail nor update
            // lastLeft, and 1e-4 absorbs rounding.
            if (left < 2.0f && left > lastLeft + 1e-4f) approachedSteadily = false;  // no overshoot and return
            if (left < 2.0f) lastLeft = left;
        });
        EXPECT_GT(widest, kWall.halfExtents.x) << "went around the end of the wall";
        EXPECT_LE(deepest, 0) << "cut through the wall's clearance";
        EXPECT_TRUE(approachedSteadily);
        // An agent at the default speed of 3.5 that stopped dead would lose all 3.5 in one frame,
        // well over this limit.
        EXPECT_LT(hardestBrake, 1.0f) << "brakes over several frames instead of stopping dead";
        // The remaining distance is measured to the destination itself, not to the stopping point,
        // so an arrived agent still reports its stopping distance, 1.5 in the second case.
        EXPECT_NEAR(world.remainingDistance(a), c.stop, 0.05f);
        EXPECT_NEAR(groundDistance(world.position(a), c.to), c.stop, 0.1f);
        const Vec3 settled = world.position(a);
        run(1);
        EXPECT_EQ(world.position(a), settled) << "arrived agent must not creep or oscillate";
        EXPECT_EQ(world.velocity(a), Vec3{});
        // The next case must start on an empty field, or the settled agent could stand in the
        // newcomer's way.
        world.removeAgent(a);
    }
}

// Runs one scenario for two ways of holding an agent, each paired with the call that undoes it.
// Both must freeze the agent without losing its goal.
TEST_F(NavWorldTest, StoppedAndZeroSpeedAgentsHoldAndKeepTheirDestination) {
    struct Case {
        const char* name;
        std::function<void(NavWorld&, AgentId)> hold, release;
    } cases[] = {
        {"stopped", [](NavWorld& w, AgentId a) { w.setStopped(a, true); },
         [](NavWorld& w, AgentId a) { w.setStopped(a, false); }},
        {"speed 0", [](NavWorld& w, AgentId a) { w.setSpeed(a, 0); },
         [](NavWorld& w, AgentId a) { w.setSpeed(a, 3.5f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 goal{4, 0, -12};
        AgentId a = add({4, 0, -4});
        world.setDestination(a, goal);
        // Half a second gets the agent moving first, so the hold has to act on a walking agent. At
        // 3.5 units a second it is still no further than z = -5.75, between the bumper's start at
        // -10 and the bumper's goal at 0.
        run(0.5f);
        c.hold(world, a);
        // Read before any further update: the agent must be at exactly this point two seconds
        // later, so a hold allows no coasting, unlike clearDestination.
        const Vec3 held = world.position(a);
        // Another agent walks straight through the held one's spot: it must go round, not shove.
        AgentId bumper = add({4, 0, -10});
        world.setDestination(bumper, {4, 0, 0});
        run(2);
        EXPECT_EQ(world.position(a), held);
        EXPECT_EQ(world.velocity(a), Vec3{});
        EXPECT_TRUE(world.hasDestination(a));
        EXPECT_EQ(world.destination(a), goal);
        EXPECT_GT(world.position(bumper).z, held.z) << "the bumper got past";
        // No new setDestination follows, so the agent can reach the goal only through the
        // destination it kept while held.
        c.release(world, a);
        run(4);
        EXPECT_NEAR(groundDistance(world.position(a), goal), 0, 0.05f);
        world.removeAgent(a);
        world.removeAgent(bumper);
    }
}

// An id has to tell apart successive occupants of one slot: the index comes back, yet the old id
// must not compare equal to the new one or reach its agent.
TEST_F(NavWorldTest, RemovedIdStaysInvalidWhenItsSlotIsReused) {
    AgentId old = add({-5, 0, -5});
    world.setDestination(old, {0, 0, 8});  // blocked by the wall: a path search gets queued
    // Fatal, because without a search in the queue the later check on delivery to the wrong agent
    // would prove nothing.
    ASSERT_TRUE(world.pathPending(old));
    world.removeAgent(old);
    EXPECT_FALSE(world.valid(old));

    AgentId fresh = add({5, 0, -5});
    ASSERT_EQ(fresh.index, old.index) << "the test needs the slot to be reused";
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(world.valid(old));
    // Every call through the stale id must leave the new occupant alone.
    world.setDestination(old, {0, 0, 8});
    world.setStopped(old, true);
    world.setSpeed(old, 0);
    world.warp(old, {-5, 0, 10});
    world.removeAgent(old);
    run(1);  // the old agent's queued search must not be delivered to the new one
    EXPECT_TRUE(world.valid(fresh));
    // Exact equality: the new agent was never given a destination, so it must neither move nor
    // take over the stale warp.
    EXPECT_EQ(world.position(fresh), (Vec3{5, 0, -5}));
    EXPECT_FALSE(world.hasDestination(fresh));
    EXPECT_FALSE(world.stopped(fresh));
    EXPECT_FLOAT_EQ(world.speed(fresh), 3.5f);
    // Reading through a stale id gives the zero vector; it neither fails nor returns the new
    // occupant's position.
    EXPECT_EQ(world.position(old), Vec3{});
    EXPECT_EQ(world.stats().agents, 1);

    ASSERT_TRUE(world.build(wallField()));
    EXPECT_FALSE(world.valid(fresh)) << "rebuilding drops every agent";
    EXPECT_EQ(world.stats().agents, 0);
}

// Forty agents start in four rows of ten behind the wall, from z = -9 to -12, and all head for one
// point on the other side. Wall clearance is checked on each frame, the gathering only at the end.
TEST_F(NavWorldTest, CrowdConvergesOnOnePointWithoutCrossingTheWallOrPilingUp) {
    std::vector<AgentId> ids;
    for (int i = 0; i < 40; ++i)
        ids.push_back(add({-4.5f + 1.0f * static_cast<float>(i % 10), 0, -9.0f - 1.0f * static_cast<float>(i / 10)}));
    const Vec3 goal{0, 0, 6};
    for (AgentId id : ids) world.setDestination(id, goal);
    float deepest = -1e9f;
    run(14, [&] {
        for (AgentId id : ids) deepest = std::max(deepest, intoWall(world.position(id), 0.25f));
    });
    EXPECT_LE(deepest, 0) << "an agent went through the wall";
    float closest = 1e9f, farthest = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        const Vec3 p = world.position(ids[i]);
        farthest = std::max(farthest, groundDistance(p, goal));
        // Starting at i + 1 visits each pair once and never measures an agent against itself,
        // which would give 0.
        for (size_t j = i + 1; j < ids.size(); ++j)
            closest = std::min(closest, groundDistance(p, world.position(ids[j])));
    }
    // Bodies of radius 0.35 just touch at 0.7 between centres; 0.55 allows an overlap of 0.15,
    // about 21 percent of that.
    EXPECT_GT(closest, 0.55f) << "two agents of radius 0.35 overlap by more than a fifth";
    // Forty such bodies have together the area of a circle of radius about 2.2, so 4.5 leaves room
    // for loose packing round the goal.
    EXPECT_LT(farthest, 4.5f) << "the crowd did not gather round the goal";
    EXPECT_LT(world.stats().moving, 4) << "the gathered crowd keeps shuffling";
}

// Agents dropped on one spot (a spawn point, a corner they were all squeezed into) must spread
// out, every one its own way, and not move off as one pile.
TEST_F(NavWorldTest, FiveHundredAgentsOnOneSpotSpreadOut) {
    struct Case {
        Vec3 spot;
        bool walkIn;  // every agent also heads for the spot
    } cases[] = {{{0, 0, -9}, false}, {{6.1f, 0, -3}, false}, {{6.1f, 0, -3}, true}};
    for (const Case& c : cases) {
        // Building again drops the 500 agents of the case before, so each case starts with an
        // empty field.
        ASSERT_TRUE(world.build(wallField()));
        std::vector<AgentId> ids;
        for (int i = 0; i < 500; ++i) ids.push_back(add(c.spot));
        if (c.walkIn)
            for (AgentId id : ids) world.setDestination(id, c.spot);
        // The first second is left for the pile to break up; standing on one point is counted only
        // over the five seconds after it.
        run(1);
        int pile = 0;
        run(5, [&] {
            std::vector<Vec3> at;
            for (AgentId id : ids) at.push_back(world.position(id));
            for (size_t i = 0; i < at.size(); ++i) {
                int here = 1;
                // Each comparison adds 0 or 1. Only later agents are counted, so the full size of
                // a pile shows at its lowest index: three agents on one point give 3, then 2, then
                // 1, and the maximum keeps 3.
                for (size_t j = i + 1; j < at.size(); ++j) here += groundDistance(at[i], at[j]) < 1e-4f;
                pile = std::max(pile, here);
            }
        });
        // Half-unit squares of ground taken: 500 bodies of radius 0.35 fill about 800 when packed.
        std::vector<std::pair<int, int>> squares;
        for (AgentId id : ids) {
            const Vec3 p = world.position(id);
            // floor is needed before the cast, which truncates towards zero: x = -0.3 doubles to
            // -0.6 and belongs in square -1, but the cast alone would put it in 0 together with x
            // = 0.3.
            squares.emplace_back(static_cast<int>(std::floor(p.x * 2)), static_cast<int>(std::floor(p.z * 2)));
        }
        // std::unique drops only neighbouring equal elements, so the squares must be sorted for
        // the count to be right.
        std::sort(squares.begin(), squares.end());
        const auto taken = std::unique(squares.begin(), squares.end()) - squares.begin();
        // Appended piece by piece: GCC 12 reports a false -Wrestrict for "(" + std::to_string(..) in Release builds.
        std::string where = "(";
        where += std::to_string(c.spot.x);
        where += ", ";
        where += std::to_string(c.spot.z);
        where += ")";
        // Pressed hard against the field's edge, a few may stand within a hair of each other for
        // a moment; a pile is dozens.
        EXPECT_LE(pile, 5) << "agents stood on one point " << where;
        // With 500 agents, more than 250 squares means fewer than two agents to a taken square on
        // average.
        EXPECT_GT(taken, 250) << "after 6 s the agents cover too little ground " << where;
    }
}

// An agent kept off its goal by another one settles early. Once the way is free, resume must take
// it to its own stopping distance, and a second resume there must change nothing.
TEST_F(NavWorldTest, ResumedAgentWalksOnOnceTheCrowdThatHeldItBackIsGone) {
    const Vec3 goal{0, 0, 8};
    const AgentId front = add(goal);
    world.setDestination(front, goal);
    const AgentId back = add({0, 0, 4}, 0.5f);
    world.setDestination(back, goal);
    run(3);
    const float settled = groundDistance(world.position(back), goal);
    // Its stopping distance is 0.5, so settling beyond 0.6 shows that the agent in front, not
    // arrival, ended the walk.
    EXPECT_GT(settled, 0.6f) << "the agent on the goal did not hold the other back";
    world.removeAgent(front);
    run(0.5f);
    world.resume(back);
    run(2);
    EXPECT_LE(groundDistance(world.position(back), goal), 0.52f);
    world.resume(back);  // at its stopping point: stays
    run(1);
    EXPECT_LE(groundDistance(world.position(back), goal), 0.52f);
    // The lower bound catches a resume that walks the agent past its stopping distance and on
    // towards the goal.
    EXPECT_GE(groundDistance(world.position(back), goal), 0.45f);
}

// Follows the search counter through one agent's life: a blocked goal costs one search, small
// shifts of the goal and a goal in plain view cost none, and a warp voids the plan but keeps the
// destination.
TEST_F(NavWorldTest, DestinationChangesReplanOnlyWhenTheyMatter) {
    AgentId a = add({0, 0, -6});
    world.setDestination(a, {0, 0, 6});
    run(0.5f);
    const long long searches = world.stats().pathSearches;
    EXPECT_EQ(searches, 1) << "the wall is in the way: one search";
    for (int i = 0; i < 30; ++i) {  // target jitters by less than the re-plan threshold
        // The sine keeps x within 0.05 of the first goal, so no two of these goals are more than
        // 0.1 apart. Updating after each call gives a wrongly queued search the chance to run and
        // be counted.
        world.setDestination(a, {0.05f * std::sin(static_cast<float>(i)), 0, 6});
        world.update(kDt);
    }
    EXPECT_EQ(world.stats().pathSearches, searches);

    const Vec3 turnBack{-5, 0, -12};  // in the open behind it: straight there, no search
    world.setDestination(a, turnBack);
    EXPECT_FALSE(world.pathPending(a));
    run(5);
    EXPECT_EQ(world.stats().pathSearches, searches);
    EXPECT_NEAR(groundDistance(world.position(a), turnBack), 0, 0.05f);

    // The line from here to (-5, 0, -12) is at about x = 0.45 when z = 0, so it runs into the wall
    // and a search must be pending before any update.
    world.warp(a, {5, 0, 10});
    EXPECT_EQ(world.position(a), (Vec3{5, 0, 10}));
    EXPECT_EQ(world.velocity(a), Vec3{});
    EXPECT_TRUE(world.pathPending(a)) << "warped behind the wall: the old plan is void";
    // The straight distance is about 24.2 units, nearly 7 s at 3.5 units a second; 9 s leaves time
    // for the detour and for slowing down.
    run(9);
    EXPECT_NEAR(groundDistance(world.position(a), turnBack), 0, 0.05f) << "still heads for its destination";

    world.setDestination(a, {4, 0, -10});
    run(0.2f);
    world.clearDestination(a);
    EXPECT_FALSE(world.hasDestination(a));
    run(1);
    EXPECT_EQ(world.velocity(a), Vec3{}) << "coasts to a stop";
}

TEST_F(NavWorldTest, BurstOfPathRequestsIsServedWithinATenthOfASecond) {
    std::vector<AgentId> ids;
    for (int i = 0; i < 300; ++i)
        ids.push_back(add({-6 + 0.6f * static_cast<float>(i % 20), 0, -16 + 0.6f * static_cast<float>(i / 20)}));
    for (size_t i = 0; i < ids.size(); ++i) world.setDestination(ids[i], {-6 + 0.04f * static_cast<float>(i), 0, 12});
    // Checked before the first update, so it proves that the calls really queued a burst. Not all
    // 300 need a search, as some goals can be reached past the wall's ends.
    ASSERT_GT(world.stats().waitingForPath, 200);
    // The current longest wait is checked on each of the 12 frames; the peak value read afterwards
    // covers the whole run. 1e-4 absorbs rounding in the summed time.
    run(0.2f, [&] { EXPECT_LE(world.stats().maxPathWaitSeconds, 0.1f + 1e-4f); });
    EXPECT_EQ(world.stats().waitingForPath, 0);
    EXPECT_LE(world.stats().peakPathWaitSeconds, 0.1f + 1e-4f);
}

TEST_F(NavWorldTest, SameCallsGiveIdenticalResults) {
    // Each call builds a world of its own and returns the final positions, so two runs share no
    // agents and can be compared exactly.
    auto battle = [] {
        NavWorld w;
        w.build(wallField());
        std::vector<AgentId> ids;
        for (int i = 0; i < 60; ++i)
            ids.push_back(w.addAgent(
                {-6 + 0.6f * static_cast<float>(i % 20), 0, (i < 30 ? -12.f : 12.f) + static_cast<float>(i / 20)}, {}));
        std::vector<Vec3> trace;
        for (int frame = 0; frame < 300; ++frame) {
            // Each agent aims at the one 30 places on, which starts on the other side, so the two
            // groups run into each other: agent 0 heads for agent 30 and agent 30 for agent 0.
            if (frame % 30 == 0)
                for (size_t i = 0; i < ids.size(); ++i)
                    w.setDestination(ids[i], w.position(ids[(i + 30) % ids.size()]));
            // Removing and adding in mid-run brings slot reuse into the comparison. The newcomer
            // has no destination until the next retargeting, at frame 120.
            if (frame == 100) w.removeAgent(ids[7]), ids[7] = w.addAgent({0, 0, 3}, {});
            w.update(kDt);
        }
        for (AgentId id : ids) trace.push_back(w.position(id));
        return trace;
    };
    EXPECT_EQ(battle(), battle());
}

// A crowd crossing a field of pillars, re-targeted every so often: many slide along pillars and
// queue searches while they steer, often more at once than the next update serves, so the
// queue's order decides who gets a path first. Later a sixth of them fall, leaving gaps in the
// first half of the slots. Whatever the thread count, every update's positions, velocities,
// queued searches and counters must be the same bits as on one thread. The second crowd is big
// enough that the bodies are gathered in parts too.
TEST(NavWorldThreads, ThreadCountNeverChangesACrowd) {
    FieldDesc field;
    field.minX = -22, field.maxX = 22, field.minZ = -22, field.maxZ = 22;
    for (int i = 0; i < 100; ++i)  // pillars every 4 units
        field.obstacles.push_back({{-18 + 4.f * static_cast<float>(i % 10), 1, -18 + 4.f * static_cast<float>(i / 10)}, {0.4f, 1, 0.4f}, 0});
    struct Case {
        int agents, columns;
        float spacing;
        int frames, retargetEvery, fallAt;
    } cases[] = {{2400, 50, 0.8f, 120, 30, 60}, {8400, 84, 0.4f, 24, 12, 6}};
    for (const Case& c : cases) {
        // Runs the whole scenario in a new world on the given pool and returns everything observed
        // as one flat list of 32-bit values.
        auto crowd = [&](engine::WorkerPool& pool) {
            NavWorld w;
            w.setWorkers(&pool);
            EXPECT_TRUE(w.build(field));
            std::vector<AgentId> ids;
            for (int i = 0; i < c.agents; ++i) {  // spots taken in a scrambled order: every part has pillar-side agents
                // 1021 shares no factor with 2400 or 8400, so each spot is taken exactly once. A
                // new agent count has to keep that property, or agents would start on top of each
                // other.
                const int k = (i * 1021) % c.agents;
                const float x = -20 + c.spacing * static_cast<float>(k % c.columns);
                const float z = 1.5f + c.spacing * static_cast<float>(k / (2 * c.columns));
                // The first half of each double row goes to the positive side and the second half
                // to its mirror image. With 50 columns, k = 10 stands at (-12, 1.5) and k = 60 at
                // (-12, -1.5).
                ids.push_back(w.addAgent({x, 0, k % (2 * c.columns) < c.columns ? z : -z}, {}));
            }
            std::vector<uint32_t> trace;
            // Bits are stored because comparing floats would treat 0 and -0 as equal and a NaN as
            // different from itself.
            auto put = [&](float v) { trace.push_back(std::bit_cast<uint32_t>(v)); };
            for (int frame = 0; frame < c.frames; ++frame) {
                if (frame % c.retargetEvery == 0)
                    for (size_t i = 0; i < ids.size(); ++i) {
                        const Vec3 there = w.position(ids[(i * 7 + static_cast<size_t>(frame)) % ids.size()]);
                        w.setDestination(ids[i], {there.x, 0, -there.z});
                    }
                // Removed ids stay in the list and still yield five values a frame, which keeps
                // all frames of the trace the same length. In the first case frame 60 also
                // retargets, so these agents fall just after getting new destinations.
                if (frame == c.fallAt)  // one in three of the first half falls
                    for (size_t i = 0; i < ids.size() / 2; i += 3) w.removeAgent(ids[i]);
                w.update(kDt);
                for (AgentId id : ids) {
                    const Vec3 p = w.position(id), v = w.velocity(id);
                    put(p.x), put(p.z), put(v.x), put(v.z);
                    trace.push_back(w.pathPending(id));
                }
                const NavWorld::Stats st = w.stats();
                trace.push_back(static_cast<uint32_t>(st.moving));
                trace.push_back(static_cast<uint32_t>(st.waitingForPath));
                trace.push_back(static_cast<uint32_t>(st.pathSearches));
            }
            return trace;
        };
        // The size given is one frame of trace: four floats and a pending flag for each agent plus
        // three counters, 12003 values for 2400 agents. It must change along with what the loop
        // pushes.
        testctx::expectSameOnAnyThreadCount(crowd, {3, 8}, static_cast<size_t>(c.agents) * 5 + 3,
                                            std::to_string(c.agents) + " agents");
    }
}

TEST(NavMeshSharing, OnlyTheSameFieldBitForBitSharesAMesh) {
    const SharedNavMesh first = sharedNavMesh(wallField(), nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(sharedNavMesh(wallField(), nullptr), first);
    struct Case {
        const char* what;
        std::function<void(FieldDesc&)> change;
    } cases[] = {
        {"wall moved", [](FieldDesc& f) { f.obstacles[0].center.z += 1e-3f; }},
        {"wall turned", [](FieldDesc& f) { f.obstacles[0].yawDegrees = 90; }},
        {"second wall", [](FieldDesc& f) { f.obstacles.push_back({{0, 1, 8}, {1, 1, 1}, 0}); }},
        {"wider agents", [](FieldDesc& f) { f.agentRadius = 0.5f; }},
        {"finer cells", [](FieldDesc& f) { f.cellSize = 0.08f; }},
        {"longer ground", [](FieldDesc& f) { f.maxZ += 1; }},
    };
    for (const Case& c : cases) {
        // Each change is made to a fresh copy, so the field differs from the first in that one
        // respect only.
        FieldDesc f = wallField();
        c.change(f);
        const SharedNavMesh other = sharedNavMesh(f, nullptr);
        ASSERT_TRUE(other) << c.what;
        EXPECT_NE(other, first) << c.what;
    }
    std::string error;
    FieldDesc bad = wallField();
    bad.cellSize = 0;
    EXPECT_FALSE(sharedNavMesh(bad, &error));
    EXPECT_NE(error.find("cellSize"), std::string::npos) << error;
    // Only the last few fields are kept: after enough others, the first is built again.
    for (int i = 0; i < 10; ++i) {
        // Ten distinct fields, with maxX from 7.5 to 16.5, none of them asked for earlier in this
        // test.
        FieldDesc f = wallField();
        f.maxX += static_cast<float>(i + 1);
        ASSERT_TRUE(sharedNavMesh(f, nullptr));
    }
    // The first mesh is still held here, yet the lookup gives another one: holding a mesh does not
    // keep it findable.
    EXPECT_NE(sharedNavMesh(wallField(), nullptr), first);
}

TEST_F(NavWorldTest, RaycastClearSeesTheWallAndTheFieldEdge) {
    // No agents are added, so only the field itself can block a line. The third line ends 0.5
    // short of the wall's face and must still count as clear.
    struct Case {
        Vec3 a, b;
        bool clear;
    } cases[] = {
        {{0, 0, -5}, {0, 0, 5}, false},   // through the wall
        {{5, 0, -5}, {5, 0, 5}, true},    // past its end
        {{0, 0, -5}, {0, 0, -1}, true},   // short of it
        {{0, 0, -5}, {9, 0, -5}, false},  // off the field
    };
    for (const Case& c : cases) EXPECT_EQ(world.raycastClear(c.a, c.b), c.clear) << c.b.x << ", " << c.b.z;
}

TEST(NavWorldInput, BadFieldsAndAgentsAreRefusedWithTheirName) {
    // NaN compares false with everything, so a check such as "value <= 0" would let it through; it
    // is therefore tried on a field, an agent, a position and a destination.
    const float nan = std::nanf("");
    struct Case {
        const char* expect;
        std::function<void(FieldDesc&)> spoil;
    } fields[] = {
        {"minX", [](FieldDesc& f) { f.minX = f.maxX; }},
        {"minZ", [](FieldDesc& f) { f.maxZ = f.minZ - 1; }},
        {"minX", [nan](FieldDesc& f) { f.minX = nan; }},
        {"cellSize", [](FieldDesc& f) { f.cellSize = 0; }},
        {"agentRadius", [](FieldDesc& f) { f.agentRadius = -1; }},
        {"obstacles[1].halfExtents",
         [](FieldDesc& f) {
             // wallField already holds the wall as obstacle 0, so the flat box becomes obstacle 1,
             // the index the message must name.
             f.obstacles.push_back({{2, 1, 2}, {1, 0, 1}, 0});
         }},
        {"no walkable ground",
         [](FieldDesc& f) {
             // Half extents of 10 by 20 cover the whole 6.5 by 17 half field. Each number is valid
             // alone, so the refusal has to come from the resulting mesh.
             f.obstacles = {{{0, 1, 0}, {10, 1, 20}, 0}};
         }},
    };
    for (const Case& c : fields) {
        FieldDesc f = wallField();
        c.spoil(f);
        NavWorld w;
        std::string error;
        EXPECT_FALSE(w.build(f, &error));
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        EXPECT_FALSE(w.built());
        // After a failed build the world must refuse agents as well, with an id that tests false
        // and a reason of its own.
        EXPECT_FALSE(w.addAgent({0, 0, -5}, {}, &error));
        EXPECT_NE(error.find("no navmesh"), std::string::npos) << error;
        w.update(kDt);  // harmless without a mesh
    }

    NavWorld w;
    ASSERT_TRUE(w.build(wallField()));
    AgentParams zeroRadius, noAccel;
    zeroRadius.radius = 0;
    noAccel.acceleration = nan;
    std::string error;
    EXPECT_FALSE(w.addAgent({0, 0, -5}, zeroRadius, &error));
    EXPECT_NE(error.find("AgentParams.radius"), std::string::npos) << error;
    EXPECT_FALSE(w.addAgent({0, 0, -5}, noAccel, &error));
    EXPECT_NE(error.find("AgentParams.acceleration"), std::string::npos) << error;
    EXPECT_FALSE(w.addAgent({nan, 0, -5}, {}, &error));
    EXPECT_NE(error.find("position"), std::string::npos) << error;
    AgentId inWall = w.addAgent({0, 0, 0}, {});  // snapped out of the wall
    // From the wall's centre the long faces are nearest, 0.5 away against 3 for the ends, so the
    // agent comes out along z, at least 0.3 clear of the face.
    EXPECT_GE(std::abs(w.position(inWall).z), kWall.halfExtents.z + 0.3f);
    // There is no error to read here: a destination that is not a number is ignored, and the agent
    // stays without one.
    w.setDestination(inWall, {nan, 0, 0});
    EXPECT_FALSE(w.hasDestination(inWall));
}

}  // namespace
}  // namespace engine::nav
