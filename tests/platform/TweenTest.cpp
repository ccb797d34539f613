// Tweens: end points, the shape of jumps and shakes, game time, and targets that go away.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "WorldFixture.h"
#include "platform/Tween.h"

using namespace engine;
using enginetest::WorldFixture;

namespace {

// The base, and with it `world`, is built before this member initialiser runs, so `tweens` binds
// to the service of this fixture's own world.
struct TweenFixture : WorldFixture {
    TweenService& tweens = world.service<TweenService>();
    GameObject& object(const Vec3& pos = {}) {
        GameObject& g = world.createObject("Unit");
        g.setPosition(pos);
        return g;
    }
};

// How far a scale is from its start value.
float deviation(const Vec3& s, const Vec3& start) { return distance(s, start); }

// Builds a fresh world per call, so two traces share no random state. The 30 frames of 1/60 s span
// the whole 0.5 s shake, and the last entry is the scale after it ended.
std::vector<Vec3> shakeTrace(uint64_t seed) {
    TweenFixture f;
    // The default seed is left unset on purpose: that trace then also covers the state a new
    // service starts in.
    if (seed != TweenService::kDefaultSeed) f.tweens.seed(seed);
    GameObject& g = f.object();
    f.tweens.shakeScale(g, 0.5f, 0.5f, 10, 90, true);
    std::vector<Vec3> trace;
    for (int i = 0; i < 30; ++i) {
        f.step();
        trace.push_back(g.localScale());
    }
    return trace;
}

}  // namespace

TEST(TweenTest, JumpHopsAboveTheLineAndEndsExactlyOnTheEndPoint) {
    struct Case {
        Vec3 from, to;
        float power;
        int jumps;
    };
    // With two hops the first peak falls on frame 15 and the landing between hops on frame 30.
    // With one hop the peak is frame 30, and frame 60 lies outside the loop, so the landing check
    // runs for the first case only.
    const Case cases[] = {{{0, 0, 0}, {4, 0, 8}, 3, 2}, {{1, 1, 1}, {-2, 3, 5}, 2, 1}};
    for (const Case& c : cases) {
        TweenFixture f;  // 60 frames = the 1 s jump
        GameObject& g = f.object(c.from);
        int done = 0;
        TweenId id = f.tweens.jump(g, c.to, c.power, c.jumps, 1.0f, false, {.onComplete = [&] { ++done; }});
        // Lower than a height the jump can give, so the first frame replaces it.
        float highest = -1e9f;
        for (int frame = 1; frame < 60; ++frame) {
            f.step();
            float t = static_cast<float>(frame) / 60.0f;
            // Height is measured from the sloping line, not from the ground. In the second case
            // the line is at y = 2 on frame 30, so the peak is expected at y = 4.
            float line = c.from.y + (c.to.y - c.from.y) * t;
            highest = std::max(highest, g.position().y - line);
            if (frame == 30 / c.jumps) {
                EXPECT_NEAR(g.position().y - line, c.power, 1e-3f) << "peak of the first hop";
            }
            if (frame == 60 / c.jumps) {
                EXPECT_NEAR(g.position().y, line, 1e-3f) << "between hops";
            }
            EXPECT_NEAR(g.position().x, c.from.x + (c.to.x - c.from.x) * t, 1e-3f);
        }
        EXPECT_LE(highest, c.power + 1e-4f);
        // After 59 of 60 frames the tween must still run, so the next step alone brings the exact
        // end point and the callback.
        EXPECT_TRUE(f.tweens.isActive(id));
        EXPECT_EQ(done, 0);
        f.step();
        EXPECT_EQ(g.position(), c.to);
        EXPECT_FALSE(f.tweens.isActive(id));
        EXPECT_EQ(done, 1);
        // One frame more shows that completion is reported once and not on later frames.
        f.step();
        EXPECT_EQ(done, 1);
    }
}

TEST(TweenTest, SnappedJumpMovesOnWholeNumbersAndStillEndsOnTheEndPoint) {
    TweenFixture f;
    GameObject& g = f.object({0, 0, 0});
    // The end point is fractional on purpose: rounding it like the frames before would give whole
    // numbers and fail the last check.
    f.tweens.jump(g, {2.5f, 0, 7.25f}, 4, 1, 0.5f, true);
    for (int i = 0; i < 29; ++i) {
        f.step();
        Vec3 p = g.position();
        EXPECT_EQ(p, (Vec3{std::round(p.x), std::round(p.y), std::round(p.z)}));
    }
    f.step();
    EXPECT_EQ(g.position(), (Vec3{2.5f, 0, 7.25f}));
}

TEST(TweenTest, ShakeScaleIsReproducibleFadesAndReturnsToTheStartScale) {
    TweenFixture f;
    GameObject& g = f.object();
    // A start scale other than 1 tells a return to the start value apart from a reset to unit
    // scale.
    g.setLocalScale({2, 2, 2});
    f.tweens.shakeScale(g, 0.5f, 0.5f, 10, 90, true);
    // `early` takes the largest deviation of frames 1 to 12, `late` that of frames 13 to 29;
    // fading shows as `late` being the smaller.
    float early = 0, late = 0;
    for (int frame = 1; frame < 30; ++frame) {
        f.step();
        float d = deviation(g.localScale(), {2, 2, 2});
        EXPECT_LE(d, 0.5f + 1e-4f);
        (frame <= 12 ? early : late) = std::max(frame <= 12 ? early : late, d);
        if (frame >= 24) {
            EXPECT_LE(d, 0.2f) << "faded out near the end";
        }
    }
    EXPECT_GT(early, 0.45f);  // it really shakes, first at full strength
    EXPECT_LT(late, early);
    f.step();
    EXPECT_EQ(g.localScale(), (Vec3{2, 2, 2}));

    EXPECT_EQ(shakeTrace(TweenService::kDefaultSeed), shakeTrace(TweenService::kDefaultSeed));
    EXPECT_NE(shakeTrace(TweenService::kDefaultSeed), shakeTrace(99));
}

TEST(TweenTest, RotateTurnsTheShortWayAndEndsOnTheTarget) {
    struct Case {
        float fromYaw, toYaw, midYaw;
    };
    // From 0 to 270 the short way is 90 degrees backwards, so halfway is -45, that is 315. From
    // 350 to 10 it is 20 forwards across zero, so halfway is 0.
    const Case cases[] = {{0, 270, 315}, {350, 10, 0}, {10, 100, 55}};
    for (const Case& c : cases) {
        TweenFixture f;
        GameObject& g = f.object();
        g.setEulerAngles({0, c.fromYaw, 0});
        f.tweens.rotate(g, {0, c.toYaw, 0}, 1.0f);
        f.step(30);
        // The difference of angles is tested, not the raw yaw, so a reading just under 360 still
        // matches 0.
        EXPECT_NEAR(deltaAngle(g.eulerAngles().y, c.midYaw), 0.0f, 1e-2f) << c.fromYaw << " -> " << c.toYaw;
        f.step(30);
        EXPECT_NEAR(deltaAngle(g.eulerAngles().y, c.toYaw), 0.0f, 1e-3f);
        EXPECT_NEAR(deltaAngle(g.eulerAngles().x, 0), 0.0f, 1e-3f);
    }
}

TEST(TweenTest, AnchoredXSlideEasesCountsGameTimeAndEndsExactly) {
    TweenFixture f;
    GameObject& panel = f.object();
    auto& rt = panel.addComponent<RectTransform>();
    rt.anchoredPosition = {100, 50};
    int done = 0;
    f.tweens.anchorPosX(rt, -300, 0.5f, {.ease = Ease::OutQuad, .onComplete = [&] { ++done; }});
    f.step(15);  // half the time, three quarters of the way
    // OutQuad at half time gives 1 - 0.5 * 0.5 = 0.75, and 100 + 0.75 * (-400) = -200.
    EXPECT_NEAR(rt.anchoredPosition.x, -200.0f, 1e-2f);
    EXPECT_EQ(rt.anchoredPosition.y, 50.0f);
    // The 30 frozen frames would be more than the 15 still needed, so a tween that counted frames
    // or real time would finish here.
    f.world.setTimeScale(0);
    f.step(30);
    EXPECT_NEAR(rt.anchoredPosition.x, -200.0f, 1e-2f);
    f.world.setTimeScale(1);
    f.step(15);
    EXPECT_EQ(rt.anchoredPosition.x, -300.0f);
    EXPECT_EQ(done, 1);
}

TEST(TweenTest, TweensOfDestroyedTargetsEndQuietlyAndKillStopsOrCompletes) {
    TweenFixture f;
    int completions = 0;
    // Each call makes new options, but the callbacks all add to the one counter.
    auto counted = [&] { return TweenOptions{.onComplete = [&] { ++completions; }}; };
    GameObject& jumper = f.object();
    GameObject& shaker = f.object();
    GameObject& panel = f.object();
    auto& rt = panel.addComponent<RectTransform>();
    TweenId a = f.tweens.jump(jumper, {5, 0, 5}, 1, 1, 1, false, counted());
    TweenId b = f.tweens.shakeScale(shaker, 1, 1, 10, 90, false, counted());
    TweenId c = f.tweens.anchorPosX(rt, 500, 1, counted());
    // All three tweens last 1 s, so they are still under way when their targets go.
    f.run(0.3);
    f.world.destroy(jumper);
    f.world.destroyImmediate(shaker);
    f.world.destroyImmediate(rt);  // the component goes, its object stays
    f.step();
    EXPECT_FALSE(f.tweens.isActive(a));
    EXPECT_FALSE(f.tweens.isActive(b));
    EXPECT_FALSE(f.tweens.isActive(c));
    // Runs past the time at which the tweens would have ended, so a late completion would be
    // counted.
    f.run(1.0);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(f.tweens.activeCount(), 0u);

    GameObject& g = f.object();
    // Two tweens share this object, so killing one by id can be seen to leave the other running.
    TweenId stop = f.tweens.jump(g, {9, 0, 0}, 0, 1, 1, false, counted());
    f.tweens.rotate(g, {0, 90, 0}, 1, counted());
    f.run(0.5);
    f.tweens.kill(stop);
    Vec3 held = g.position();
    f.run(0.2);
    EXPECT_EQ(g.position(), held);
    // The killed jump is no longer counted, hence 1. Passing true sends the rotation, at 0.7 of
    // its time, straight to 90 degrees and calls its callback.
    EXPECT_EQ(f.tweens.killAll(g, true), 1);  // the rotation, completed
    EXPECT_NEAR(g.eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(completions, 1);
}

TEST(TweenTest, BadArgumentsAreRefusedByName) {
    TweenFixture f;
    // Objects of a template world are refused as targets, though the other arguments are valid.
    World templates(World::Kind::Templates);
    GameObject& g = f.object();
    GameObject& stored = templates.createObject("Stored");
    EXPECT_THROW(f.tweens.jump(g, {1, 0, 0}, 1, 0, 1, false), std::invalid_argument);
    EXPECT_THROW(f.tweens.rotate(g, {0, 90, 0}, -1), std::invalid_argument);
    EXPECT_THROW(f.tweens.shakeScale(g, 1, 1, 0), std::invalid_argument);
    EXPECT_THROW(f.tweens.jump(g, {NAN, 0, 0}, 1, 1, 1, false), std::invalid_argument);
    EXPECT_THROW(f.tweens.rotate(stored, {0, 90, 0}, 1), std::invalid_argument);
    // A refused call must leave no half-made tween behind.
    EXPECT_EQ(f.tweens.activeCount(), 0u);
}
