// Navigation cost at battle scale: two armies on a 14 x 40 field with three obstacles advance on
// each other; every 0.5 s of game time every unit re-targets the nearest enemy (all in the same
// frame, the worst case for the path queue), stopping at melee reach. One benchmark iteration is
// one whole 8-second engagement at 60 updates per game second; only navigation calls are timed
// (setDestination and update), not the bench's own targeting.
//
// Counters: us_per_agent_frame (the figure to hold near 2), worst_frame_us, moving_fraction (mean
// over frames of agents moving > 0.1 units/s), max_path_wait_s (longest any agent waited for a
// path), searches_per_agent_s (NavWorld only: Detour path searches per agent per game second).
//
// DetourCrowd_* runs the same engagement on a plain dtCrowd with cheap obstacle avoidance
// (5 divisions, 2 rings, depth 1) for comparison.

#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavWorld.h"

namespace {

using namespace engine;
using namespace engine::nav;
using Clock = std::chrono::steady_clock;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrames = 8 * 60;
constexpr int kRetargetFrames = 30;
constexpr float kReach = 1.2f;

FieldDesc battlefield() {
    FieldDesc f;
    f.minX = -7, f.maxX = 7, f.minZ = -20, f.maxZ = 20;
    f.obstacles = {{{0, 1, 0}, {2.0f, 1, 0.75f}, 0}, {{-3.5f, 1, 8}, {1, 1, 1}, 30}, {{3.5f, 1, -8}, {1, 1, 1}, -30}};
    return f;
}

// Each side stands in ranks of 20 at its own end of the field, packed tighter when it would not
// fit in 16 units of depth (at 2000 and more the field holds fewer bodies than that without overlap).
std::vector<Vec3> formation(int count) {
    std::vector<Vec3> at;
    const int perSide = count / 2, cols = 20;
    const float dx = 13.0f / static_cast<float>(cols - 1);
    const int rows = (perSide + cols - 1) / cols;
    const float dz = std::min(0.7f, 16.0f / static_cast<float>(rows));
    const float front = 19.5f - dz * static_cast<float>(rows - 1);
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < perSide; ++i) {
            const float x = -6.5f + dx * static_cast<float>(i % cols);
            const float z = front + dz * static_cast<float>(i / cols);
            at.push_back({x, 0, side == 0 ? -z : z});
        }
    return at;
}

// Nearest enemy for every unit through a bucket grid of 1-unit cells (the bench's targeting; untimed).
std::vector<int> nearestEnemies(const std::vector<Vec3>& pos) {
    const int half = static_cast<int>(pos.size() / 2), cols = 14, rows = 40;
    std::vector<std::vector<int>> cells[2];
    for (auto& c : cells) c.assign(static_cast<size_t>(cols * rows), {});
    auto cellOf = [&](const Vec3& p, int& cx, int& cz) {
        cx = std::clamp(static_cast<int>(p.x + 7), 0, cols - 1);
        cz = std::clamp(static_cast<int>(p.z + 20), 0, rows - 1);
    };
    for (int i = 0; i < static_cast<int>(pos.size()); ++i) {
        int cx, cz;
        cellOf(pos[i], cx, cz);
        cells[i < half ? 0 : 1][cz * cols + cx].push_back(i);
    }
    std::vector<int> target(pos.size(), -1);
    for (int i = 0; i < static_cast<int>(pos.size()); ++i) {
        const auto& enemy = cells[i < half ? 1 : 0];
        int cx, cz;
        cellOf(pos[i], cx, cz);
        float best = 1e30f;
        for (int ring = 0;
             ring < rows && (target[i] < 0 || static_cast<float>(ring - 1) * static_cast<float>(ring - 1) < best);
             ++ring)
            for (int z = std::max(cz - ring, 0); z <= std::min(cz + ring, rows - 1); ++z)
                for (int x = std::max(cx - ring, 0); x <= std::min(cx + ring, cols - 1); ++x) {
                    if (std::max(std::abs(x - cx), std::abs(z - cz)) != ring) continue;
                    for (int j : enemy[z * cols + x]) {
                        const float d = (pos[j] - pos[i]).sqrMagnitude();
                        if (d < best) best = d, target[i] = j;
                    }
                }
    }
    return target;
}

struct Totals {
    double seconds = 0, worstFrame = 0, movingSum = 0, maxWait = 0, searches = 0;
};

// Drives one engagement: positions() reads all units, retarget(i, p) sets a destination, step()
// advances one frame (these two are timed), moving() counts movers after each frame, maxWait() is
// the worst path wait so far.
struct Engagement {
    std::function<std::vector<Vec3>()> positions;
    std::function<void(int, const Vec3&)> retarget;
    std::function<void()> step;
    std::function<int()> moving;
    std::function<double()> maxWait;
};

void runEngagement(Engagement& e, int count, Totals& t) {
    for (int frame = 0; frame < kFrames; ++frame) {
        std::vector<int> targets;
        std::vector<Vec3> pos;
        if (frame % kRetargetFrames == 0) {
            pos = e.positions();
            targets = nearestEnemies(pos);
        }
        const auto start = Clock::now();
        for (size_t i = 0; i < targets.size(); ++i) e.retarget(static_cast<int>(i), pos[targets[i]]);
        e.step();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        t.seconds += s;
        t.worstFrame = std::max(t.worstFrame, s);
        t.movingSum += static_cast<double>(e.moving()) / count;
    }
    t.maxWait = std::max(t.maxWait, e.maxWait());
}

void report(benchmark::State& state, const Totals& t, int count, int64_t iterations) {
    const double frames = static_cast<double>(iterations) * kFrames;
    state.counters["us_per_agent_frame"] = t.seconds * 1e6 / (frames * count);
    state.counters["worst_frame_us"] = t.worstFrame * 1e6;
    state.counters["moving_fraction"] = t.movingSum / frames;
    state.counters["max_path_wait_s"] = t.maxWait;
}

void NavWorld_Battle(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const FieldDesc field = battlefield();
    Totals t;
    for (auto _ : state) {
        NavWorld world;
        world.build(field);
        AgentParams params;
        params.stoppingDistance = kReach;
        std::vector<AgentId> ids;
        for (const Vec3& p : formation(count)) ids.push_back(world.addAgent(p, params));
        Engagement e{[&] {
                         std::vector<Vec3> out;
                         for (AgentId id : ids) out.push_back(world.position(id));
                         return out;
                     },
                     [&](int i, const Vec3& p) { world.setDestination(ids[static_cast<size_t>(i)], p); },
                     [&] { world.update(kDt); }, [&] { return world.stats().moving; },
                     [&] { return static_cast<double>(world.stats().peakPathWaitSeconds); }};
        const double before = t.seconds;
        runEngagement(e, count, t);
        state.SetIterationTime(t.seconds - before);
        t.searches += static_cast<double>(world.stats().pathSearches);
    }
    report(state, t, count, state.iterations());
    const double agentSeconds = static_cast<double>(state.iterations()) * kFrames * kDt * count;
    state.counters["searches_per_agent_s"] = t.searches / agentSeconds;
}

// dtCrowd's own per-agent bookkeeping for the comparison: when each agent began waiting for a path.
struct CrowdWaits {
    std::vector<double> since;
    double worst = 0;

    void track(dtCrowd& crowd, int count, double now) {
        for (int i = 0; i < count; ++i) {
            const unsigned char s = crowd.getAgent(i)->targetState;
            const bool waiting = s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                                 s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
            if (!waiting)
                since[i] = -1;
            else if (since[i] < 0)
                since[i] = now;
            else
                worst = std::max(worst, now - since[i]);
        }
    }
};

void DetourCrowd_Battle(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    NavMeshPtr mesh = buildNavMesh(battlefield(), nullptr);
    Totals t;
    for (auto _ : state) {
        dtCrowd* crowd = dtAllocCrowd();
        crowd->init(count, 0.35f, mesh.get());
        dtObstacleAvoidanceParams cheap = *crowd->getObstacleAvoidanceParams(0);
        cheap.adaptiveDivs = 5, cheap.adaptiveRings = 2, cheap.adaptiveDepth = 1;
        crowd->setObstacleAvoidanceParams(0, &cheap);
        dtCrowdAgentParams ap{};
        ap.radius = 0.35f, ap.height = 2, ap.maxAcceleration = 20, ap.maxSpeed = 3.5f;
        ap.collisionQueryRange = ap.radius * 12, ap.pathOptimizationRange = ap.radius * 30;
        ap.separationWeight = 2;
        ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                         DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        for (const Vec3& p : formation(count)) {
            const float at[3] = {p.x, 0, p.z};
            crowd->addAgent(at, &ap);
        }
        const dtNavMeshQuery* query = crowd->getNavMeshQuery();
        CrowdWaits waits{std::vector<double>(static_cast<size_t>(count), -1.0)};
        double now = 0;
        Engagement e{[&] {
                         std::vector<Vec3> out;
                         for (int i = 0; i < count; ++i) {
                             const float* p = crowd->getAgent(i)->npos;
                             out.push_back({p[0], 0, p[2]});
                         }
                         return out;
                     },
                     [&](int i, const Vec3& p) {
                         const float at[3] = {p.x, 0, p.z};
                         float snapped[3];
                         dtPolyRef ref = 0;
                         query->findNearestPoly(at, crowd->getQueryHalfExtents(), crowd->getFilter(0), &ref, snapped);
                         if (ref) crowd->requestMoveTarget(i, ref, snapped);
                     },
                     [&] { crowd->update(kDt, nullptr); },
                     [&] {  // untimed bookkeeping after each update
                         now += kDt;
                         waits.track(*crowd, count, now);
                         int moving = 0;
                         for (int i = 0; i < count; ++i) {
                             const float* v = crowd->getAgent(i)->vel;
                             moving += v[0] * v[0] + v[2] * v[2] > 0.01f;
                         }
                         return moving;
                     },
                     [&] { return waits.worst; }};
        const double before = t.seconds;
        runEngagement(e, count, t);
        state.SetIterationTime(t.seconds - before);
        dtFreeCrowd(crowd);
    }
    report(state, t, count, state.iterations());
}

}  // namespace

BENCHMARK(NavWorld_Battle)->Arg(500)->Arg(2000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DetourCrowd_Battle)->Arg(500)->Arg(2000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);
