/*
 * Checks a seeded random generator for repeatable sequences, for bounds at the edges of each
 * range, and for even spread over integers, a sphere's surface and a ball's volume. Draws advance
 * the generator's state, whereas derive reads the state and a salt without moving it. The
 * statistical tests use fixed seeds, so their tolerances give the same verdict on each run. Only
 * the comparison of entropy seeds at the end cannot be repeated exactly.
 */
#include "platform/GlobalRandom.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace engine {
namespace {

TEST(GlobalRandom, SameSeedGivesSameSequence) {
    GlobalRandom a(42), b(42), other(43);
    int differences = 0;
    // Integer, float and sphere draws are mixed so that `a` and `b` stay in step only if each kind
    // of draw uses up the same amount of state in both.
    for (int i = 0; i < 500; ++i) {
        int va = a.range(0, 1000);
        ASSERT_EQ(va, b.range(0, 1000)) << "draw " << i;
        differences += va != other.range(0, 1000);
        ASSERT_EQ(a.value(), b.value());
        ASSERT_EQ(a.onUnitSphere(), b.onUnitSphere());
    }
    // Two unrelated sequences over 1000 values agree about once in 1000 draws, so nearly all 500
    // should differ; 400 leaves ample room.
    EXPECT_GT(differences, 400) << "a neighbouring seed should give an unrelated sequence";

    // `a` has already made many draws, so matching a fresh generator shows that seeding discards
    // all earlier state.
    a.seed(7);
    GlobalRandom fresh(7);
    EXPECT_EQ(a.seedValue(), 7u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.range(-50.0f, 50.0f), fresh.range(-50.0f, 50.0f));
    EXPECT_EQ(GlobalRandom().seedValue(), 0u);
}

TEST(GlobalRandom, IntegerRangeExcludesTheUpperBound) {
    struct Case {
        int min, max;
    };
    GlobalRandom rng(1);
    // {7, 8} can give only 7, and the last case sits at the very bottom of int. The widest range
    // has 10 values, so each should come up about 200 times in 2000 draws and a miss means it
    // cannot be reached.
    for (Case c : {Case{0, 10}, Case{-5, 5}, Case{4, 6}, Case{7, 8}, Case{INT_MIN, INT_MIN + 3}}) {
        std::vector<int> hits(static_cast<size_t>(c.max - c.min), 0);
        for (int i = 0; i < 2000; ++i) {
            int v = rng.range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            // Subtracting min turns a value into an index: for {-5, 5}, -5 goes to 0 and 4 to 9.
            ++hits[static_cast<size_t>(v - c.min)];
        }
        for (size_t k = 0; k < hits.size(); ++k) EXPECT_GT(hits[k], 0) << "[" << c.min << ", " << c.max << ") never gave " << c.min + static_cast<int>(k);
    }
    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 200; ++i) {
        // This width is 2^32 - 1, too large for an int, so the subtraction inside range needs a
        // wider or unsigned type.
        int v = rng.range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        sawNegative |= v < 0;
        sawPositive |= v > 0;
    }
    EXPECT_TRUE(sawNegative && sawPositive) << "the full int range must not overflow";
    EXPECT_EQ(rng.range(3, 3), 3);
    // An empty or reversed integer range gives back its first argument, unlike the float version,
    // which accepts its ends in either order.
    EXPECT_EQ(rng.range(5, 2), 5);
}

TEST(GlobalRandom, IntegerRangeIsRoughlyUniform) {
    GlobalRandom rng(2024);
    constexpr int kBuckets = 10, kDraws = 100000;
    std::vector<int> hits(kBuckets, 0);
    for (int i = 0; i < kDraws; ++i) ++hits[static_cast<size_t>(rng.range(0, kBuckets))];
    double chiSquare = 0;
    for (int h : hits) {
        double expected = kDraws / double(kBuckets);
        // 10000 hits are expected per bucket, so one with 10100 adds 100 * 100 / 10000 = 1 to the
        // sum.
        chiSquare += (h - expected) * (h - expected) / expected;
    }
    EXPECT_LT(chiSquare, 40.0) << "9 degrees of freedom; 27.9 is already a 1-in-1000 result";
}

TEST(GlobalRandom, FloatDrawsStayBetweenTheirEnds) {
    GlobalRandom rng(5);
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
        float v = rng.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
        float r = rng.range(-2.5f, 4.0f);
        ASSERT_GE(r, -2.5f);
        ASSERT_LE(r, 4.0f);
        float reversed = rng.range(3.0f, 1.0f);
        ASSERT_GE(reversed, 1.0f);
        ASSERT_LE(reversed, 3.0f);
    }
    // The mean of 20000 uniform draws strays by about 0.002, so 0.01 is roughly five times the
    // usual error.
    EXPECT_NEAR(sum / 20000, 0.5, 0.01);
    EXPECT_EQ(rng.range(1.25f, 1.25f), 1.25f);
}

// Fraction of samples whose component along `axis` lies in (-0.5, 0.5).
double middleBandFraction(const std::vector<Vec3>& points, float Vec3::*axis) {
    // `axis` is a pointer to member, so one function serves x, y and z. `points` must not be
    // empty, as its size is the divisor.
    int inBand = 0;
    for (const Vec3& p : points) inBand += std::fabs(p.*axis) < 0.5f;
    return inBand / double(points.size());
}

TEST(GlobalRandom, OnUnitSphereIsUniformOverTheSurface) {
    GlobalRandom rng(11);
    std::vector<Vec3> points(20000);
    Vec3 sum;
    for (Vec3& p : points) {
        p = rng.onUnitSphere();
        ASSERT_NEAR(p.magnitude(), 1.0f, 1e-5f);
        sum += p;
    }
    // Evenly spread directions cancel out; a mean away from zero would show a lean to one side.
    EXPECT_LT((sum / static_cast<float>(points.size())).magnitude(), 0.03f);
    // On a uniform sphere every coordinate is uniform in [-1, 1], so half the points lie in each
    // middle band; crowded poles or corners would break this.
    for (float Vec3::*axis : {&Vec3::x, &Vec3::y, &Vec3::z}) EXPECT_NEAR(middleBandFraction(points, axis), 0.5, 0.02);
}

TEST(GlobalRandom, InsideUnitSphereFillsTheBallByVolume) {
    GlobalRandom rng(12);
    constexpr int kDraws = 20000;
    int innerHalf = 0;
    Vec3 sum;
    for (int i = 0; i < kDraws; ++i) {
        Vec3 p = rng.insideUnitSphere();
        ASSERT_LE(p.magnitude(), 1.0f + 1e-5f);
        // Volume grows with the cube of the radius, so 0.5 * 0.5 * 0.5 = 1/8, or about 2500 of the
        // 20000 points. A radius drawn evenly would put half of them here.
        innerHalf += p.magnitude() < 0.5f;
        sum += p;
    }
    EXPECT_NEAR(innerHalf / double(kDraws), 0.125, 0.015) << "the inner half-radius ball holds 1/8 of the volume";
    EXPECT_LT((sum / static_cast<float>(kDraws)).magnitude(), 0.03f);
}

TEST(GlobalRandom, DeriveLeavesTheSequenceAloneAndItsBitsFollowTheSeedEvenly) {
    GlobalRandom a(9), b(9);
    const uint64_t first = a.derive(1);
    EXPECT_EQ(first, a.derive(1)) << "the same state and salt give the same number";
    EXPECT_NE(first, a.derive(2));
    // `b` never calls derive, so equal draws prove that the calls on `a` did not advance it.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(a.range(0, 1 << 30), b.range(0, 1 << 30)) << "draw " << i;
    EXPECT_NE(a.derive(1), first) << "a later state gives another number";

    // One bit per seed, as a battle takes its coin: neighbouring seeds must not share it.
    int ones = 0, runs = 0;
    bool last = false;
    constexpr int kSeeds = 4000;
    for (uint64_t s = 0; s < kSeeds; ++s) {
        const bool bit = GlobalRandom(s).derive(77) & 1;
        ones += bit;
        // Counts stretches of equal bits, with the first seed opening one: 0,0,1,1,0 has three.
        // Strictly alternating bits would pass the count of ones but give a run for every seed,
        // which the last check rejects.
        runs += s == 0 || bit != last;
        last = bit;
    }
    EXPECT_NEAR(ones / double(kSeeds), 0.5, 0.03);
    EXPECT_NEAR(runs / double(kSeeds), 0.5, 0.03) << "the bit should change about every other seed";
}

TEST(GlobalRandom, EntropySeedsDiffer) {
    EXPECT_NE(GlobalRandom::seedFromEntropy(), GlobalRandom::seedFromEntropy());
}

}  // namespace
}  // namespace engine
