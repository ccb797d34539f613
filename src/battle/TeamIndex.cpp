#include "battle/TeamIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

using engine::GameObject;
using engine::Vec3;

namespace {
// Small teams are faster to scan than to index.
constexpr size_t kIndexFrom = 48;
// About this many units per cell; no more cells a side than kMaxCellsPerSide.
constexpr float kPerCell = 2.0f;
constexpr float kMinCell = 0.25f;
constexpr int kMaxCellsPerSide = 1024;
// Squared distances this close (relative) may round to the same distance: those are compared
// as the scan compares them, by their distances and then by child order.
constexpr float kTieBand = 1e-5f;

float squaredDistance(const Vec3& a, float x, float y, float z) { return (a - Vec3{x, y, z}).sqrMagnitude(); }
}  // namespace

GameObject* TeamIndex::nearestByScan(GameObject& root, const Vec3& from, const Filter& filter) {
    GameObject* best = nullptr;
    float bestD = std::numeric_limits<float>::infinity();
    for (GameObject* c : root.children()) {
        if (filter && !filter(*c)) continue;
        float d = engine::distance(from, c->position());
        if (!best || d < bestD) {
            best = c;
            bestD = d;
        }
    }
    return best;
}

TeamIndex::Grid& TeamIndex::gridFor(GameObject& root) {
    Grid& g = grids_[root.instanceId()];
    g.used = true;
    if (g.childrenVersion != root.childrenVersion() || g.positionEpoch != transforms_.positionEpoch()) rebuild(g, root);
    return g;
}

void TeamIndex::rebuild(Grid& g, GameObject& root) {
    const auto& kids = root.children();
    const size_t n = kids.size();
    if (g.childrenVersion != root.childrenVersion()) {
        g.transforms.resize(n);
        for (size_t i = 0; i < n; ++i) g.transforms[i] = &transforms_.slot(*kids[i]);
    }
    g.childrenVersion = root.childrenVersion();
    g.positionEpoch = transforms_.positionEpoch();
    // Under a root at the origin (unturned, unscaled) a child's local position is its position.
    const bool plain = transforms_.slot(root).worldIsIdentity();
    g.staged.resize(n);
    float minX = std::numeric_limits<float>::infinity(), minZ = minX, maxX = -minX, maxZ = -minX;
    for (size_t i = 0; i < n; ++i) {
        if (i + 16 < n) __builtin_prefetch(g.transforms[i + 16]);
        const Vec3 p = plain ? g.transforms[i]->position : kids[i]->position();
        g.staged[i] = {p.x, p.y, p.z, static_cast<uint32_t>(i)};
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
    g.entries.resize(n);
    if (n == 0) {
        g.cols = g.rows = 0;
        g.cellStart.assign(1, 0);
        return;
    }
    // Cells sized so that the team's bounding box holds about kPerCell units per cell.
    const float w = maxX - minX, h = maxZ - minZ;
    float cell = std::sqrt(std::max(w * h, 1e-6f) * kPerCell / static_cast<float>(n));
    cell = std::max({cell, kMinCell, w / (kMaxCellsPerSide - 1), h / (kMaxCellsPerSide - 1)});
    g.minX = minX, g.minZ = minZ;
    g.cell = cell, g.inv = 1.0f / cell;
    g.cols = std::min(kMaxCellsPerSide, static_cast<int>(w * g.inv) + 1);
    g.rows = std::min(kMaxCellsPerSide, static_cast<int>(h * g.inv) + 1);
    const size_t cells = static_cast<size_t>(g.cols) * static_cast<size_t>(g.rows);
    g.cellStart.assign(cells + 1, 0);
    g.cellOf.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const int cx = std::min(g.cols - 1, static_cast<int>((g.staged[i].x - minX) * g.inv));
        const int cz = std::min(g.rows - 1, static_cast<int>((g.staged[i].z - minZ) * g.inv));
        g.cellOf[i] = static_cast<uint32_t>(cz * g.cols + cx);
        ++g.cellStart[g.cellOf[i] + 1];
    }
    for (size_t c = 0; c < cells; ++c) g.cellStart[c + 1] += g.cellStart[c];
    // Fill each cell in child order, using cellStart as the cursor and shifting it back after.
    for (size_t i = 0; i < n; ++i) g.entries[g.cellStart[g.cellOf[i]]++] = g.staged[i];
    for (size_t c = cells; c > 0; --c) g.cellStart[c] = g.cellStart[c - 1];
    g.cellStart[0] = 0;
}

GameObject* TeamIndex::nearest(GameObject& root, const Vec3& from, const Filter& filter) {
    if (root.childCount() < kIndexFrom) return nearestByScan(root, from, filter);
    Grid& g = gridFor(root);
    if (g.cols == 0) return nullptr;
    // The query point in cell units; the cell it falls in (possibly outside the grid).
    const float u = (from.x - g.minX) * g.inv, v = (from.z - g.minZ) * g.inv;
    const int qx = static_cast<int>(std::floor(u)), qz = static_cast<int>(std::floor(v));
    const float fu = u - static_cast<float>(qx), fv = v - static_cast<float>(qz);
    const int maxRing = std::max({std::abs(qx), std::abs(qx - g.cols), std::abs(qz), std::abs(qz - g.rows)}) + 1;

    const auto& kids = root.children();
    int best = -1;
    float bestD2 = std::numeric_limits<float>::infinity(), bestD = bestD2;
    uint32_t bestOrder = 0;
    auto consider = [&](uint32_t k) {
        const Grid::Entry& e = g.entries[k];
        const float d2 = squaredDistance(from, e.x, e.y, e.z);
        if (d2 > bestD2 * (1 + kTieBand)) return;
        float d = 0;
        if (d2 < bestD2 * (1 - kTieBand)) {
            d = std::sqrt(d2);
        } else {  // as good as the best to within rounding: decide exactly as the scan does
            d = std::sqrt(d2);
            if (d > bestD || (d == bestD && e.child > bestOrder)) return;
        }
        if (filter && !filter(*kids[e.child])) return;
        best = static_cast<int>(k), bestD2 = d2, bestD = d, bestOrder = e.child;
    };
    // Rings nearer than the grid's nearest cell hold no cell at all (a query from outside the
    // team's box, as from the other army): start at the first ring that reaches the grid.
    const int firstRing = std::max({0, -qx, qx - (g.cols - 1), -qz, qz - (g.rows - 1)});
    auto visit = [&](int cx, int cz) {
        const size_t cell = static_cast<size_t>(cz * g.cols + cx);
        for (uint32_t k = g.cellStart[cell]; k < g.cellStart[cell + 1]; ++k) consider(k);
    };
    // Whether cell (cx, cz) cannot hold anything as near as the best so far: the nearest point
    // of its square on the ground is farther (with the ring bound's allowance for rounding).
    // Whatever it holds would be turned down by `consider`, so it need not be looked at.
    auto beyond = [&](int cx, int cz) {
        if (best < 0) return false;
        const float ex = std::max({0.0f, static_cast<float>(cx) - u, u - static_cast<float>(cx + 1)});
        const float ez = std::max({0.0f, static_cast<float>(cz) - v, v - static_cast<float>(cz + 1)});
        const float gap = (std::sqrt(ex * ex + ez * ez) - 1e-3f) * g.cell;
        return gap > 0 && bestD2 < gap * gap * (1 - kTieBand);
    };
    // The cells of a row (or column) from the one nearest the query outwards, each way stopping
    // at the first one out of reach: the ones after it lie farther still.
    auto sweepRow = [&](int x0, int x1, int cz) {
        const int c0 = std::clamp(qx, x0, x1);
        for (int cx = c0; cx <= x1 && !beyond(cx, cz); ++cx) visit(cx, cz);
        for (int cx = c0 - 1; cx >= x0 && !beyond(cx, cz); --cx) visit(cx, cz);
    };
    auto sweepColumn = [&](int cx, int z0, int z1) {
        const int c0 = std::clamp(qz, z0, z1);
        for (int cz = c0; cz <= z1 && !beyond(cx, cz); ++cz) visit(cx, cz);
        for (int cz = c0 - 1; cz >= z0 && !beyond(cx, cz); --cz) visit(cx, cz);
    };
    for (int r = firstRing; r <= maxRing; ++r) {
        if (best >= 0 && r > 0) {
            // Everything in ring r lies outside the square of rings 0 to r-1; its nearest side is
            // this far away on the ground (distances in three dimensions can only be longer).
            // A thousandth of a cell covers the rounding of positions into cells.
            const float gap = (std::min({fu, 1 - fu, fv, 1 - fv}) + static_cast<float>(r - 1) - 1e-3f) * g.cell;
            if (gap > 0 && bestD2 < gap * gap * (1 - kTieBand)) break;
        }
        // The ring's cells that lie in the grid: whole rows at dz = -r and r, the columns at
        // dx = -r and r on the rows between. From the first ring on, each of them meets the grid.
        const int x0 = std::max(qx - r, 0), x1 = std::min(qx + r, g.cols - 1);
        if (x0 > x1) continue;
        if (qz - r >= 0) sweepRow(x0, x1, qz - r);
        if (r > 0 && qz + r < g.rows) sweepRow(x0, x1, qz + r);
        const int z0 = std::max(qz - r + 1, 0), z1 = std::min(qz + r - 1, g.rows - 1);
        if (r == 0 || z0 > z1) continue;
        if (qx - r >= 0) sweepColumn(qx - r, z0, z1);
        if (qx + r < g.cols) sweepColumn(qx + r, z0, z1);
    }
    return best >= 0 ? kids[bestOrder] : nullptr;
}

void TeamIndex::endFrame() {
    // Forget the grids of team roots nobody asked about this frame (destroyed scenes).
    for (auto it = grids_.begin(); it != grids_.end();) {
        if (!it->second.used) {
            it = grids_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

}  // namespace game
