/*
 * Gives each battle of a run its own seed and turns a count of wins into an interval for the win
 * rate, keeping no state between calls.
 */
#include "tools/SimStats.h"

#include <algorithm>
#include <cmath>

namespace game::sim {

uint64_t battleSeed(uint64_t base, uint64_t index) {
    uint64_t z = base + (index + 1) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return z >> 11;
}

Interval wilsonInterval(uint64_t successes, uint64_t trials, double z) {
    if (trials == 0) return {0, 1};
    const double n = static_cast<double>(trials);
    const double p = static_cast<double>(std::min(successes, trials)) / n;
    const double z2 = z * z;
    const double denom = 1 + z2 / n;
    const double centre = (p + z2 / (2 * n)) / denom;
    const double half = z / denom * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
    // The clamps cut off rounding beyond 0 and 1; 4 wins in 4 give about 0.51 to 1.
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

}  // namespace game::sim
