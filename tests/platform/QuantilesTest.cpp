// Quantiles of a sorted sample: the interpolated kind the odds report uses and the plain rank
// the frame-time benchmarks use.

#include <gtest/gtest.h>

#include <vector>

#include "platform/Quantiles.h"

namespace {

TEST(QuantileTest, InterpolatesBetweenOrderStatistics) {
    std::vector<double> v = {1, 2, 3, 4};
    EXPECT_DOUBLE_EQ(*engine::quantileOfSorted(v, 0.0), 1);
    EXPECT_DOUBLE_EQ(*engine::quantileOfSorted(v, 0.5), 2.5);
    // The position is p * (n - 1): 0.9 * 3 = 2.7, so the result lies 0.7 of the way from v[2] = 3
    // to v[3] = 4.
    EXPECT_DOUBLE_EQ(*engine::quantileOfSorted(v, 0.9), 3.7);
    EXPECT_DOUBLE_EQ(*engine::quantileOfSorted(v, 1.0), 4);
    std::vector<double> one = {5};
    EXPECT_DOUBLE_EQ(*engine::quantileOfSorted(one, 0.25), 5);
    EXPECT_FALSE(engine::quantileOfSorted({}, 0.5).has_value());
}

// The index is p * n rounded down and held to the last element: 0.5 gives 5 and so 60, 0.99 gives
// 9, 0.05 gives 0, and 1.0 would give 10, one past the end.
TEST(QuantileTest, RankValueTakesTheElementAtTheShareWithoutInterpolating) {
    const std::vector<double> v = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    struct Case {
        double p, want;
    } cases[] = {{0.0, 10}, {0.5, 60}, {0.99, 100}, {1.0, 100}, {0.05, 10}, {0.1, 20}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(engine::rankValueOfSorted(v, c.p), c.want) << "p = " << c.p;
    const std::vector<double> one = {7};
    EXPECT_DOUBLE_EQ(engine::rankValueOfSorted(one, 0.99), 7);
    // An empty sample yields a plain 0 here, where quantileOfSorted returns an empty optional.
    EXPECT_DOUBLE_EQ(engine::rankValueOfSorted({}, 0.5), 0);
}

}  // namespace
