#pragma once
// Uniform grid over the ground plane for finding nearby agents. Rebuilt every update by a counting
// sort, so bodies in a cell keep the order they were added in (slot order): iteration is
// deterministic and neighbour data is contiguous in memory.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine::nav {

/// What the separation pass needs to know about a neighbour, copied into cell order.
struct GridBody {
    float x = 0, z = 0;    ///< ground-plane position
    float vx = 0, vz = 0;  ///< velocity at the start of the update, units/s
    float gx = 0, gz = 0;  ///< the agent's goal (meaningful when arrived)
    float radius = 0;      ///< units
    uint32_t slot = 0;     ///< agent slot
    bool holding = false;  ///< stopped or speed 0: pushes others, is never pushed
    bool arrived = false;  ///< has a destination and has arrived at it
};

class AgentGrid {
public:
    /// Covers the rectangle with square cells of cellSize (> 0); points outside go to edge cells.
    void configure(float minX, float maxX, float minZ, float maxZ, float cellSize);
    /// Replaces the contents with bodies, keeping their order within each cell.
    void build(const std::vector<GridBody>& bodies);

    /// Calls f(const GridBody&) for every body in the 3x3 cells around (x, z) that lies closer
    /// than radius + its own radius + margin, in cell order, until f returns false. Bodies further
    /// away are skipped without calling f.
    template <class F>
    void forEachNear(float x, float z, float radius, float margin, F&& f) const {
        const int cx = cellX(x), cz = cellZ(z);
        for (int j = std::max(cz - 1, 0); j <= std::min(cz + 1, rows_ - 1); ++j) {
            const int row = j * cols_;
            const uint32_t begin = start_[row + std::max(cx - 1, 0)];
            const uint32_t end = start_[row + std::min(cx + 1, cols_ - 1) + 1];
            if (!visitWithin(begin, end, x, z, radius, margin, f)) return;
        }
    }

    /// Asks the processor to start loading what forEachNear around (x, z) will read (a hint for
    /// a loop over agents: call it a few agents ahead; it changes nothing).
    void prefetchNear(float x, float z) const {
        const int cx = cellX(x), cz = cellZ(z);
        for (int j = std::max(cz - 1, 0); j <= std::min(cz + 1, rows_ - 1); ++j) {
            const int row = j * cols_;
            const uint32_t begin = start_[row + std::max(cx - 1, 0)];
            if (begin >= sorted_.size()) continue;
            __builtin_prefetch(&sorted_[begin]);
            __builtin_prefetch(reinterpret_cast<const char*>(&sorted_[begin]) + 64);
        }
    }

    /// Like forEachNear, but the agent's own cell first and then its neighbours nearest first, so
    /// that a caller stopping early hears the bodies around (x, z) evenly from every side.
    template <class F>
    void forEachNearNearestFirst(float x, float z, float radius, float margin, F&& f) const {
        const float gx = (x - minX_) * inv_, gz = (z - minZ_) * inv_;
        const int cx = cellX(x), cz = cellZ(z);
        const float fx = std::clamp(gx - static_cast<float>(cx), 0.f, 1.f);
        const float fz = std::clamp(gz - static_cast<float>(cz), 0.f, 1.f);
        struct Near {
            float d2;
            int dx, dz;
        } order[9];
        int n = 0;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x2 = cx + dx, z2 = cz + dz;
                if (x2 < 0 || x2 >= cols_ || z2 < 0 || z2 >= rows_) continue;
                const float ex = dx < 0 ? fx : dx > 0 ? 1 - fx : 0;
                const float ez = dz < 0 ? fz : dz > 0 ? 1 - fz : 0;
                Near c{ex * ex + ez * ez, dx, dz};
                int k = n++;
                for (; k > 0 && order[k - 1].d2 > c.d2; --k) order[k] = order[k - 1];
                order[k] = c;
            }
        for (int i = 0; i < n; ++i) {
            const int cell = (cz + order[i].dz) * cols_ + cx + order[i].dx;
            if (!visitWithin(start_[cell], start_[cell + 1], x, z, radius, margin, f)) return;
        }
    }

private:
    // Bodies [begin, end) in cell order within reach of (x, z): the distance test runs without
    // branches, a block at a time, and f sees only the bodies that pass it.
    template <class F>
    bool visitWithin(uint32_t begin, uint32_t end, float x, float z, float radius, float margin, F& f) const {
        constexpr uint32_t kBlock = 32;
        uint8_t hit[kBlock];
        for (uint32_t k0 = begin; k0 < end; k0 += kBlock) {
            const uint32_t n = std::min(kBlock, end - k0);
            uint32_t m = 0;
            for (uint32_t j = 0; j < n; ++j) {
                const GridBody& b = sorted_[k0 + j];
                const float dx = x - b.x, dz = z - b.z;
                const float reach = radius + b.radius + margin;
                hit[m] = static_cast<uint8_t>(j);
                m += !(dx * dx + dz * dz >= reach * reach);
            }
            for (uint32_t i = 0; i < m; ++i)
                if (!f(sorted_[k0 + hit[i]])) return false;
        }
        return true;
    }

    int cellX(float x) const { return std::clamp(static_cast<int>((x - minX_) * inv_), 0, cols_ - 1); }
    int cellZ(float z) const { return std::clamp(static_cast<int>((z - minZ_) * inv_), 0, rows_ - 1); }

    float minX_ = 0, minZ_ = 0, inv_ = 1;
    int cols_ = 1, rows_ = 1;
    std::vector<uint32_t> start_;   // cell -> first index in sorted_, one extra at the end
    std::vector<uint32_t> cellOf_;  // per input body
    std::vector<uint32_t> cursor_;  // next free index per cell while filling
    std::vector<GridBody> sorted_;
};

}  // namespace engine::nav
