#pragma once
// Quantiles of a sorted sample, for the tools and benchmarks that sum up many runs or frames.

#include <optional>
#include <span>

namespace engine {

/// The q-quantile (0 <= q <= 1) of a sorted sample, interpolating linearly between the order
/// statistics at (n - 1) * q; none for an empty sample.
std::optional<double> quantileOfSorted(std::span<const double> sorted, double q);

/// The value of a sorted sample at share p (0 <= p <= 1) of its length, without interpolating:
/// element floor(p * n), the last one for p = 1; 0 for an empty sample. The benchmarks report
/// frame times this way, so their figures stay comparable with earlier runs.
double rankValueOfSorted(std::span<const double> sorted, double p);

}  // namespace engine
