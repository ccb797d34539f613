#pragma once
// Small statistics for many-battle runs: per-battle seeds and the Wilson score interval of a
// win rate.

#include <cstdint>

namespace game::sim {

/// Seed of battle `index` in a run started from `base`: the (index + 1)-th output of SplitMix64
/// seeded with `base`, cut to its top 53 bits so that it stays exact wherever JSON numbers are
/// read as doubles. Depends on nothing but the two arguments, so a battle's seed does not depend
/// on how the run is split among workers.
uint64_t battleSeed(uint64_t base, uint64_t index);

struct Interval {
    double low = 0, high = 1;
};

/// The Wilson score interval for `successes` out of `trials` at the normal quantile `z`
/// (1.959964 for 95 %). No trials give [0, 1].
Interval wilsonInterval(uint64_t successes, uint64_t trials, double z = 1.959963984540054);

}  // namespace game::sim
