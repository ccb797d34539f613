#pragma once
// Uniform grid over the ground plane for finding nearby agents. Rebuilt every update by a counting
// sort, so bodies in a cell keep the order they were added in (slot order): iteration is
// deterministic and neighbour data is contiguous in memory. The bodies are kept in cell order as
// dense arrays (positions and radii apart from the rest), so the distance test reads nothing else.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/Simd.h"

namespace engine {
class WorkerPool;
}

namespace engine::nav {

/// What the separation pass needs to know about a neighbour, handed to build().
struct GridBody {
    float x = 0, z = 0;    ///< ground-plane position
    float vx = 0, vz = 0;  ///< velocity at the start of the update, units/s
    float gx = 0, gz = 0;  ///< the agent's goal (meaningful when arrived)
    float radius = 0;      ///< units
    uint32_t slot = 0;     ///< agent slot
    bool holding = false;  ///< stopped or speed 0: pushes others, is never pushed
    bool arrived = false;  ///< has a destination and has arrived at it
};

/// A body's data besides its position and radius, in cell order.
struct GridInfo {
    float vx = 0, vz = 0;
    float gx = 0, gz = 0;
    uint32_t slot = 0;
    bool holding = false;
    bool arrived = false;
};

/// Up to 32 bodies of one cell range found within reach of a point, in cell order: hit i is body
/// first + at[i]; its distance d, its direction n from the body towards the point (dx / d, where
/// dx = point - body; meaningless when d is not above 1e-5) and the sum of the two radii are kept
/// by the same index at[i].
struct GridHits {
    static constexpr uint32_t kBlock = 32;
    uint32_t first = 0;
    uint32_t count = 0;
    alignas(16) float d[kBlock];
    alignas(16) float nx[kBlock];
    alignas(16) float nz[kBlock];
    alignas(16) float reach[kBlock];
    uint8_t at[kBlock];
};

class AgentGrid {
public:
    /// Covers the rectangle with square cells of cellSize (> 0); points outside go to edge cells.
    void configure(float minX, float maxX, float minZ, float maxZ, float cellSize);
    /// Replaces the contents with bodies, keeping their order within each cell. Large worlds are
    /// sorted in parts on `pool`, with the same result as on one thread.
    void build(const std::vector<GridBody>& bodies, WorkerPool& pool);

    /// Bodies held.
    uint32_t size() const { return static_cast<uint32_t>(info_.size()); }
    /// Body k in cell order.
    float x(uint32_t k) const { return x_[k]; }
    float z(uint32_t k) const { return z_[k]; }
    const GridInfo& info(uint32_t k) const { return info_[k]; }

    /// No body: for `skip` below.
    static constexpr uint32_t kNoBody = ~0u;

    /// Calls f(const GridHits&) for the bodies in the 3x3 cells around (x, z) that lie closer than
    /// radius + their own radius + margin, a block at a time in cell order, until f returns false.
    /// Bodies further away, and body `skip` (in cell order; the one asking, say), are passed over
    /// without calling f.
    template <class F>
    void forEachNear(float x, float z, float radius, float margin, F&& f, uint32_t skip = kNoBody) const {
        const int cx = cellX(x), cz = cellZ(z);
        for (int j = std::max(cz - 1, 0); j <= std::min(cz + 1, rows_ - 1); ++j) {
            const int row = j * cols_;
            const uint32_t begin = start_[row + std::max(cx - 1, 0)];
            const uint32_t end = start_[row + std::min(cx + 1, cols_ - 1) + 1];
            if (!visitWithin(begin, end, x, z, radius, margin, skip, f)) return;
        }
    }

    /// Like forEachNear, but the agent's own cell first and then its neighbours nearest first, so
    /// that a caller stopping early hears the bodies around (x, z) evenly from every side.
    template <class F>
    void forEachNearNearestFirst(float x, float z, float radius, float margin, F&& f, uint32_t skip = kNoBody) const {
        const float gx = (x - minX_) * inv_, gz = (z - minZ_) * inv_;
        const int cx = cellX(x), cz = cellZ(z);
        const float fx = std::clamp(gx - static_cast<float>(cx), 0.f, 1.f);
        const float fz = std::clamp(gz - static_cast<float>(cz), 0.f, 1.f);
        // The cells in order of their distance, ties in row order: picked one at a time (a caller
        // that stops early needs only the first two or three), with no branch on the distances.
        float key[9];
        int cell[9];
        int n = 0;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x2 = cx + dx, z2 = cz + dz;
                if (x2 < 0 || x2 >= cols_ || z2 < 0 || z2 >= rows_) continue;
                const float ex = dx < 0 ? fx : dx > 0 ? 1 - fx : 0;
                const float ez = dz < 0 ? fz : dz > 0 ? 1 - fz : 0;
                key[n] = ex * ex + ez * ez;
                cell[n++] = z2 * cols_ + x2;
            }
        constexpr float kTaken = 1e30f;  // above any distance in cells
        for (int i = 0; i < n; ++i) {
            int best = 0;
            float bestKey = key[0];
            for (int j = 1; j < n; ++j) {
                const bool nearer = key[j] < bestKey;
                best = nearer ? j : best;
                bestKey = nearer ? key[j] : bestKey;
            }
            key[best] = kTaken;
            const int c = cell[best];
            if (!visitWithin(start_[c], start_[c + 1], x, z, radius, margin, skip, f)) return;
        }
    }

private:
    // Bodies [begin, end) in cell order within reach of (x, z): the distance test, the distance and
    // the direction are worked out without branches for a block at a time (four at once where the
    // processor can), and f sees only the bodies that pass the test, never `skip`. The arrays have
    // four bodies of padding at the end, so reading a few past end is safe; those lanes never pass.
    // Always inlined: a call for each row or cell (of three or four bodies in a crowd) cost more
    // than the search of it.
    template <class F>
    __attribute__((always_inline)) bool visitWithin(uint32_t begin, uint32_t end, float x, float z, float radius,
                                                    float margin, uint32_t skip, F& f) const {
        GridHits h;
        for (uint32_t k0 = begin; k0 < end; k0 += GridHits::kBlock) {
            const uint32_t n = std::min(GridHits::kBlock, end - k0);
            uint32_t m = 0;
#if defined(SL_SSE2)
            const __m128 px = _mm_set1_ps(x), pz = _mm_set1_ps(z), pr = _mm_set1_ps(radius);
            const __m128 pm = _mm_set1_ps(margin), tiny = _mm_set1_ps(1e-5f), one = _mm_set1_ps(1.f);
            // Lanes past the end and the skipped body are masked by comparing body indices (kept
            // below 2^31), not by branches on where the block ends or where `skip` lies.
            const __m128i last = _mm_set1_epi32(static_cast<int>(end - 1));
            const __m128i skipped = _mm_set1_epi32(static_cast<int>(skip));
            __m128i index = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(k0)), _mm_setr_epi32(0, 1, 2, 3));
            for (uint32_t j = 0; j < n; j += 4, index = _mm_add_epi32(index, _mm_set1_epi32(4))) {
                const uint32_t k = k0 + j;
                const __m128 dx = _mm_sub_ps(px, _mm_loadu_ps(&x_[k]));
                const __m128 dz = _mm_sub_ps(pz, _mm_loadu_ps(&z_[k]));
                const __m128 sum = _mm_add_ps(pr, _mm_loadu_ps(&r_[k]));
                const __m128 reach = _mm_add_ps(sum, pm);
                const __m128 d2 = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dz, dz));
                const __m128i outside = _mm_or_si128(_mm_cmpgt_epi32(index, last), _mm_cmpeq_epi32(index, skipped));
                const int mask = _mm_movemask_ps(
                    _mm_andnot_ps(_mm_castsi128_ps(outside), _mm_cmpnge_ps(d2, _mm_mul_ps(reach, reach))));
                if (!mask) continue;
                const __m128 d = _mm_sqrt_ps(d2);
                const __m128 far = _mm_cmpgt_ps(d, tiny);
                const __m128 div = _mm_or_ps(_mm_and_ps(far, d), _mm_andnot_ps(far, one));
                _mm_store_ps(&h.d[j], d);
                _mm_store_ps(&h.nx[j], _mm_div_ps(dx, div));
                _mm_store_ps(&h.nz[j], _mm_div_ps(dz, div));
                _mm_store_ps(&h.reach[j], sum);
                for (uint32_t lane = 0; lane < 4; ++lane) {
                    h.at[m] = static_cast<uint8_t>(j + lane);
                    m += (mask >> lane) & 1;
                }
            }
#else
            for (uint32_t j = 0; j < n; ++j) {
                const uint32_t k = k0 + j;
                const float dx = x - x_[k], dz = z - z_[k];
                const float sum = radius + r_[k];
                const float reach = sum + margin;
                const float d2 = dx * dx + dz * dz;
                const float d = std::sqrt(d2);
                const float div = d > 1e-5f ? d : 1.f;
                h.d[j] = d, h.nx[j] = dx / div, h.nz[j] = dz / div, h.reach[j] = sum;
                h.at[m] = static_cast<uint8_t>(j);
                m += !(d2 >= reach * reach) && k != skip;
            }
#endif
            if (m == 0) continue;
            h.first = k0;
            h.count = m;
            if (!f(static_cast<const GridHits&>(h))) return false;
        }
        return true;
    }

    void place(const GridBody& b, uint32_t k) {
        x_[k] = b.x, z_[k] = b.z, r_[k] = b.radius;
        info_[k] = {b.vx, b.vz, b.gx, b.gz, b.slot, b.holding, b.arrived};
    }
    static constexpr uint32_t kInPartsFrom = 8192;  // bodies; fewer are sorted faster on one thread
    static constexpr uint32_t kBodiesPerPart = 1024;
    static constexpr uint32_t kMaxBands = 64;

    int cellX(float x) const { return std::clamp(static_cast<int>((x - minX_) * inv_), 0, cols_ - 1); }
    int cellZ(float z) const { return std::clamp(static_cast<int>((z - minZ_) * inv_), 0, rows_ - 1); }

    float minX_ = 0, minZ_ = 0, inv_ = 1;
    int cols_ = 1, rows_ = 1;
    void buildInBands(const std::vector<GridBody>& bodies, WorkerPool& pool);

    std::vector<uint32_t> start_;   // cell -> first index in cell order, two extra at the end
    std::vector<uint32_t> cellOf_;  // per input body
    std::vector<uint32_t> cursor_;  // per cell, sorting in parts: its count, then the next free index
    // Sorting in parts: the cells are cut into bands of whole rows (each a range of cell order),
    // one per thread; each band finds and sorts its own bodies by cell in one pass.
    std::vector<uint32_t> rowCount_;   // per row: bodies in it at the last build, plus one
    std::vector<uint32_t> bandRow_;    // band -> its first row, one extra at the end
    std::vector<std::vector<uint32_t>> bandBodies_;  // per band: its bodies in input order, one spare
    std::vector<float> x_, z_, r_;  // in cell order, four bodies of padding at the end
    std::vector<GridInfo> info_;    // in cell order
};

}  // namespace engine::nav
