// Per-frame cost of the frame loop with many waiting routines and many every-frame behaviours.

#include <benchmark/benchmark.h>

#include "platform/World.h"

using namespace engine;

namespace {

struct Ticker : ComponentImpl<Ticker, Behaviour> {
    int ticks = 0;
    void update() override { ++ticks; }
};

// Mirrors a unit's decision loop: wake every `period` seconds, do a little work.
struct Sleeper : ComponentImpl<Sleeper, Behaviour> {
    double period = 0.5;
    int wakes = 0;
    Routine loop() {
        for (;;) {
            co_await wait(period);
            ++wakes;
        }
    }
    static void describe(ClassInfo::Builder<Sleeper>& b) { b.routine("loop", &Sleeper::loop); }
};

constexpr float kDt = 1.0f / 60.0f;

void BM_EveryFrameBehaviours(benchmark::State& state) {
    World w;
    for (int i = 0; i < state.range(0); ++i) w.createObject().addComponent<Ticker>();
    w.step(kDt);
    for (auto _ : state) w.step(kDt);
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_behaviour"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Routines that sleep far longer than the run: the cost per frame should not grow with their number.
void BM_LongWaitingRoutines(benchmark::State& state) {
    World w;
    for (int i = 0; i < state.range(0); ++i) {
        auto& s = w.createObject().addComponent<Sleeper>();
        s.period = 1e9;
        s.startRoutine("loop");
    }
    w.step(kDt);
    for (auto _ : state) w.step(kDt);
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Routines with a unit's rhythm: every one wakes twice per game second, spread over the frames.
void BM_RoutinesWakingEveryHalfSecond(benchmark::State& state) {
    World w;
    for (int i = 0; i < state.range(0); ++i) {
        auto& s = w.createObject().addComponent<Sleeper>();
        s.period = 0.5;
        s.startRoutine("loop");
        if (i % 30 == 29) w.step(kDt);  // stagger the wake-ups as deployment does
    }
    for (auto _ : state) w.step(kDt);
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_EveryFrameBehaviours)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongWaitingRoutines)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoutinesWakingEveryHalfSecond)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
