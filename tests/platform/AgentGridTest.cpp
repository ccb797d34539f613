// The separation grid: bodies in cell order, slot order kept within a cell, and every body in
// reach found, whether the sort ran on one thread or in bands on several.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <vector>

#include "platform/WorkerPool.h"
#include "platform/nav/AgentGrid.h"

using namespace engine;
using namespace engine::nav;

namespace {

constexpr float kMinX = -10, kMaxX = 10, kMinZ = -8, kMaxZ = 8, kCell = 0.75f;

// A crowd packed into a few cells (more than a block of 32 per cell), a spread, and strays
// outside the grid (they go to its edge cells).
std::vector<GridBody> crowd(uint32_t seed, float shift) {
    auto next = [&seed] { return static_cast<float>((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0f; };
    std::vector<GridBody> bodies;
    for (uint32_t i = 0; i < 9000; ++i) {
        GridBody b;
        const int kind = static_cast<int>(i % 10);
        const float w = kind < 3 ? 1.2f : kind < 9 ? 19.0f : 30.0f;
        b.x = shift + (next() - 0.5f) * w;
        b.z = -shift * 0.5f + (next() - 0.5f) * w * 0.8f;
        b.radius = 0.2f + 0.15f * next();
        b.vx = next(), b.vz = -next();
        b.slot = i * 3 + 1;
        b.holding = i % 7 == 0;
        b.arrived = i % 5 == 0;
        bodies.push_back(b);
    }
    return bodies;
}

int cellOf(float x, float z) {
    const int cols = static_cast<int>(std::ceil((kMaxX - kMinX) / kCell));
    const int rows = static_cast<int>(std::ceil((kMaxZ - kMinZ) / kCell));
    const float inv = 1.0f / kCell;
    const int cx = std::clamp(static_cast<int>((x - kMinX) * inv), 0, cols - 1);
    const int cz = std::clamp(static_cast<int>((z - kMinZ) * inv), 0, rows - 1);
    return cz * cols + cx;
}

}  // namespace

TEST(AgentGridTest, BodiesLieInCellOrderAndAreFoundInReachOnAnyThreadCount) {
    for (int threads : {1, 3, 8}) {
        WorkerPool pool(threads);
        AgentGrid grid;
        grid.configure(kMinX, kMaxX, kMinZ, kMaxZ, kCell);
        // Two builds in a row: the second sorts in bands cut by the first's rows.
        for (const float shift : {0.0f, 3.5f}) {
            const std::vector<GridBody> bodies = crowd(7, shift);
            grid.build(bodies, pool);
            std::vector<uint32_t> order(bodies.size());
            std::iota(order.begin(), order.end(), 0u);
            std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
                return cellOf(bodies[a].x, bodies[a].z) < cellOf(bodies[b].x, bodies[b].z);
            });
            ASSERT_EQ(grid.size(), bodies.size());
            for (uint32_t k = 0; k < grid.size(); ++k) {
                const GridBody& b = bodies[order[k]];
                const GridInfo& in = grid.info(k);
                ASSERT_TRUE(grid.x(k) == b.x && grid.z(k) == b.z && in.slot == b.slot && in.vx == b.vx &&
                            in.holding == b.holding && in.arrived == b.arrived)
                    << threads << " threads, shift " << shift << ": body " << k << " in cell order";
            }
            // Every body in reach of a point, and no other, whatever the cells it lies in; asked
            // from a body's own place without that body (every other query), the rest of them.
            uint32_t seed = 99;
            auto next = [&seed] { return static_cast<float>((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0f; };
            for (int q = 0; q < 300; ++q) {
                const uint32_t skip = q % 2 ? static_cast<uint32_t>(q * 7) % grid.size() : AgentGrid::kNoBody;
                float x = kMinX + (kMaxX - kMinX) * next(), z = kMinZ + (kMaxZ - kMinZ) * next();
                if (skip != AgentGrid::kNoBody) x = grid.x(skip), z = grid.z(skip);
                const float radius = 0.35f, margin = 0.05f;
                std::multiset<uint32_t> found, expected;
                grid.forEachNear(
                    x, z, radius, margin,
                    [&](const GridHits& h) {
                        for (uint32_t i = 0; i < h.count; ++i) found.insert(grid.info(h.first + h.at[i]).slot);
                        return true;
                    },
                    skip);
                for (const GridBody& b : bodies) {
                    const float dx = x - b.x, dz = z - b.z, reach = radius + b.radius + margin;
                    if (!(dx * dx + dz * dz >= reach * reach) && (skip == AgentGrid::kNoBody || b.slot != grid.info(skip).slot))
                        expected.insert(b.slot);
                }
                ASSERT_EQ(found, expected) << threads << " threads, shift " << shift << ", query " << q;
            }
        }
    }
}
