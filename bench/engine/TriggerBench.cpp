// Trigger pass cost on a crowded 14 x 40 field: N moving capsules against 20 spheres and 5
// boxes (arguments N/1). The grid pass is compared with testing every (volume, collider)
// pair, which does the same report bookkeeping, so the difference is the broadphase alone.
// Arguments N/k spread the crowd and k times the hazards over a field k times larger at the
// same density: the grid's cost then grows like the work, all pairs' like its square.

#include "platform/physics/TriggerWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace {

using namespace engine;
using namespace engine::phys;

constexpr float kDt = 0.02f;

struct Scene {
    float width, depth;
    std::vector<Capsule> units;
    std::vector<Vec3> velocity;
    std::vector<Sphere> spheres;
    std::vector<Box> boxes;

    Scene(int n, int scale)
        : width(14 * std::sqrt(static_cast<float>(scale))),
          depth(40 * std::sqrt(static_cast<float>(scale))) {
        std::mt19937 rng(99);
        auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        for (int i = 0; i < n; ++i) {
            float r = u(0.3f, 0.5f);
            units.push_back({{u(0, width), 0.9f, u(0, depth)}, r, 1.8f});
            velocity.push_back({u(-3, 3), 0, u(-3, 3)});
        }
        for (int i = 0; i < 20 * scale; ++i)  // clouds and fields on the ground, balls in the air
            spheres.push_back({{u(0, width), i % 4 == 0 ? u(2, 4) : 0.5f, u(0, depth)}, u(0.5f, 3)});
        for (int i = 0; i < 5 * scale; ++i)
            boxes.push_back({{u(0, width), 1, u(0, depth)}, {u(0.5f, 2), 1, u(0.5f, 3)}, u(0, 180)});
    }

    // Walk every unit one physics step, bouncing off the field edges.
    void advance() {
        for (size_t i = 0; i < units.size(); ++i) {
            Vec3& p = units[i].center;
            Vec3& v = velocity[i];
            p += v * kDt;
            if (p.x < 0 || p.x > width) v.x = -v.x;
            if (p.z < 0 || p.z > depth) v.z = -v.z;
        }
    }
};

struct GridRun {
    Scene scene;
    TriggerWorld world;
    std::vector<ShapeId> ids;

    GridRun(int n, int scale) : scene(n, scale) {
        for (const Capsule& c : scene.units) ids.push_back(world.addCollider(c));
        for (const Sphere& s : scene.spheres) world.addVolume(s);
        for (const Box& b : scene.boxes) world.addVolume(b);
    }
    size_t step() {
        scene.advance();
        for (size_t i = 0; i < ids.size(); ++i) world.setPosition(ids[i], scene.units[i].center);
        return world.step().size();
    }
};

// Every volume against every unit, with the same sorted-merge reporting as the world.
struct AllPairsRun {
    Scene scene;
    std::vector<std::vector<uint32_t>> contacts;
    std::vector<uint32_t> hits;
    std::vector<TriggerEvent> events;

    AllPairsRun(int n, int scale)
        : scene(n, scale), contacts(scene.spheres.size() + scene.boxes.size()) {}

    template <class Shape>
    void volume(const Shape& shape, std::vector<uint32_t>& old) {
        hits.clear();
        for (size_t i = 0; i < scene.units.size(); ++i)
            if (TriggerWorld::overlaps(shape, scene.units[i])) hits.push_back(static_cast<uint32_t>(i));
        size_t a = 0, b = 0;
        while (a < old.size() || b < hits.size()) {
            bool exit = b == hits.size() || (a < old.size() && old[a] < hits[b]);
            bool enter = !exit && (a == old.size() || hits[b] < old[a]);
            uint32_t col = exit ? old[a++] : hits[b++];
            if (!exit && !enter) ++a;
            events.push_back({exit ? EventKind::Exit : enter ? EventKind::Enter : EventKind::Stay,
                              {}, {col, 1}, 0, 0});
        }
        old.swap(hits);
    }
    size_t step() {
        scene.advance();
        events.clear();
        size_t v = 0;
        for (const Sphere& s : scene.spheres) volume(s, contacts[v++]);
        for (const Box& b : scene.boxes) volume(b, contacts[v++]);
        return events.size();
    }
};

template <class Run>
void runSteps(benchmark::State& state) {
    int n = static_cast<int>(state.range(0)), scale = static_cast<int>(state.range(1));
    // Both variants see identical motion, so their report counts must agree step by step.
    GridRun check(n, scale);
    AllPairsRun reference(n, scale);
    for (int i = 0; i < 20; ++i)
        if (check.step() != reference.step()) {
            state.SkipWithError("grid and all-pairs passes disagree");
            return;
        }
    Run run(n, scale);
    double events = 0;
    for (auto _ : state) events += static_cast<double>(run.step());
    state.counters["per_collider"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["reports"] = benchmark::Counter(events, benchmark::Counter::kAvgIterations);
}

void BM_TriggerStepGrid(benchmark::State& state) { runSteps<GridRun>(state); }
void BM_TriggerStepAllPairs(benchmark::State& state) { runSteps<AllPairsRun>(state); }

void fieldSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"units", "field"})->Unit(benchmark::kMicrosecond);
    for (auto [n, scale] : {std::pair{500, 1}, {2000, 1}, {5000, 1}, {20000, 4}}) b->Args({n, scale});
}

BENCHMARK(BM_TriggerStepGrid)->Apply(fieldSizes);
BENCHMARK(BM_TriggerStepAllPairs)->Apply(fieldSizes);

}  // namespace
