/*
 * Both functions clamp the share to 0..1 and index a sample the caller has already sorted in
 * ascending order.
 */
#include "platform/Quantiles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {

std::optional<double> quantileOfSorted(std::span<const double> sorted, double q) {
    if (sorted.empty()) return std::nullopt;
    q = std::clamp(q, 0.0, 1.0);
    // Four values with q = 0.5 give h = 1.5, halfway between elements 1 and 2.
    const double h = static_cast<double>(sorted.size() - 1) * q;
    const auto lo = static_cast<size_t>(std::floor(h));
    const size_t hi = std::min(lo + 1, sorted.size() - 1);
    return sorted[lo] + (h - static_cast<double>(lo)) * (sorted[hi] - sorted[lo]);
}

double rankValueOfSorted(std::span<const double> sorted, double p) {
    if (sorted.empty()) return 0;
    p = std::clamp(p, 0.0, 1.0);
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())))];
}

}  // namespace engine
