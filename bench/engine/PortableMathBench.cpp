// The portable transcendental functions against the C library's, on the float inputs a battle
// gives them (angles in radians, cube roots of [0, 1], quaternion arc sines and tangents).
// Compare the pairs' ratios within one run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/PortableMath.h"

using namespace engine;

namespace {

// The seed is fixed, so calls with the same range return the same 4096 values and both halves of a
// pair are timed on identical inputs.
std::vector<float> inputs(float lo, float hi) {
    std::vector<float> v(4096);
    uint32_t s = 12345;
    for (float& x : v) {
        s = s * 1664525u + 1013904223u;
        // The shift keeps the top 24 bits, which a float holds exactly, and 2^-24 scales them to a
        // fraction below 1. A shifted value of 0x800000 gives 0.5, which in the range -7 to 7
        // yields 0.
        x = lo + (hi - lo) * static_cast<float>(s >> 8) * 0x1p-24f;
    }
    return v;
}

// F is a template argument, so each function gets its own loop; DoNotOptimize keeps the compiler
// from dropping calls whose results go unused.
template <float (*F)(float)>
void oneArgument(benchmark::State& state, float lo, float hi) {
    const std::vector<float> in = inputs(lo, hi);
    for (auto _ : state)
        for (float x : in) benchmark::DoNotOptimize(F(x));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

template <float (*F)(float, float)>
void twoArguments(benchmark::State& state) {
    // Both calls start from the same seed and both ranges span 6, so b[i] is a[i] + 1 up to
    // rounding.
    const std::vector<float> a = inputs(-3, 3), b = inputs(-2, 4);
    for (auto _ : state)
        for (size_t i = 0; i < a.size(); ++i) benchmark::DoNotOptimize(F(a[i], b[i]));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(a.size()));
}

float libSin(float x) { return std::sin(x); }
float libCbrt(float x) { return std::cbrt(x); }
float libAsin(float x) { return std::asin(x); }
float libAtan2(float y, float x) { return std::atan2(y, x); }
float ourSin(float x) { return portable::sin(x); }
float ourCbrt(float x) { return portable::cbrt(x); }
float ourAsin(float x) { return portable::asin(x); }
float ourAtan2(float y, float x) { return portable::atan2(y, x); }

// -7 to 7 is just over a full turn each way (2 pi is about 6.28). Both halves of a pair need the
// same range for their ratio to mean anything.
void BM_sin_libm(benchmark::State& s) { oneArgument<libSin>(s, -7, 7); }
void BM_sin_portable(benchmark::State& s) { oneArgument<ourSin>(s, -7, 7); }
void BM_cbrt_libm(benchmark::State& s) { oneArgument<libCbrt>(s, 0, 1); }
void BM_cbrt_portable(benchmark::State& s) { oneArgument<ourCbrt>(s, 0, 1); }
void BM_asin_libm(benchmark::State& s) { oneArgument<libAsin>(s, -1, 1); }
void BM_asin_portable(benchmark::State& s) { oneArgument<ourAsin>(s, -1, 1); }
void BM_atan2_libm(benchmark::State& s) { twoArguments<libAtan2>(s); }
void BM_atan2_portable(benchmark::State& s) { twoArguments<ourAtan2>(s); }
BENCHMARK(BM_sin_libm);
BENCHMARK(BM_sin_portable);
BENCHMARK(BM_cbrt_libm);
BENCHMARK(BM_cbrt_portable);
BENCHMARK(BM_asin_libm);
BENCHMARK(BM_asin_portable);
BENCHMARK(BM_atan2_libm);
BENCHMARK(BM_atan2_portable);

}  // namespace
