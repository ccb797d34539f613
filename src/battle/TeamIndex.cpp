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

bool better(float d, uint32_t order, float bestD, uint32_t bestOrder) {
    return d < bestD || (d == bestD && order < bestOrder);
}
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
    if (g.childrenVersion != root.childrenVersion() || g.positionEpoch != world_.positionEpoch()) rebuild(g, root);
    return g;
}

void TeamIndex::rebuild(Grid& g, GameObject& root) {
    g.childrenVersion = root.childrenVersion();
    g.positionEpoch = world_.positionEpoch();
    g.entries.clear();
    const auto& kids = root.children();
    g.entries.reserve(kids.size());
    float minX = std::numeric_limits<float>::infinity(), minZ = minX, maxX = -minX, maxZ = -minX;
    for (uint32_t i = 0; i < kids.size(); ++i) {
        Vec3 p = kids[i]->position();
        g.entries.push_back({kids[i], p, i});
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    if (g.entries.empty()) {
        g.cols = g.rows = 0;
        return;
    }
    g.minX = minX;
    g.minZ = minZ;
    // Far-flung units would make a huge grid; cap the cell count and widen the cells instead.
    g.cols = std::clamp(static_cast<int>((maxX - minX) / kCell) + 1, 1, 256);
    g.rows = std::clamp(static_cast<int>((maxZ - minZ) / kCell) + 1, 1, 256);
    const size_t cells = static_cast<size_t>(g.cols) * static_cast<size_t>(g.rows);
    std::vector<uint32_t> cellOf(g.entries.size());
    g.cellStart.assign(cells + 1, 0);
    const float cw = std::max(kCell, (maxX - minX) / static_cast<float>(g.cols) + 1e-3f);
    const float ch = std::max(kCell, (maxZ - minZ) / static_cast<float>(g.rows) + 1e-3f);
    for (size_t i = 0; i < g.entries.size(); ++i) {
        int cx = std::min(g.cols - 1, static_cast<int>((g.entries[i].position.x - minX) / cw));
        int cz = std::min(g.rows - 1, static_cast<int>((g.entries[i].position.z - minZ) / ch));
        cellOf[i] = static_cast<uint32_t>(cz * g.cols + cx);
        ++g.cellStart[cellOf[i] + 1];
    }
    for (size_t c = 0; c < cells; ++c) g.cellStart[c + 1] += g.cellStart[c];
    g.sorted.assign(g.entries.size(), 0);
    std::vector<uint32_t> fill(g.cellStart.begin(), g.cellStart.end() - 1);
    for (uint32_t i = 0; i < g.entries.size(); ++i) g.sorted[fill[cellOf[i]]++] = i;
    g.cellW = cw;
    g.cellH = ch;
}

GameObject* TeamIndex::nearest(GameObject& root, const Vec3& from, const Filter& filter) {
    if (root.childCount() < kIndexFrom) return nearestByScan(root, from, filter);
    Grid& g = gridFor(root);
    if (g.entries.empty()) return nullptr;
    int qx = static_cast<int>(std::floor((from.x - g.minX) / g.cellW));
    int qz = static_cast<int>(std::floor((from.z - g.minZ) / g.cellH));
    const Entry* best = nullptr;
    float bestD = std::numeric_limits<float>::infinity();
    const int maxRing = std::max({std::abs(qx), std::abs(qx - g.cols), std::abs(qz), std::abs(qz - g.rows)}) + 1;
    const float cellMin = std::min(g.cellW, g.cellH);
    for (int r = 0; r <= maxRing; ++r) {
        // Everything in ring r is at least (r - 1) cells away on the ground, so once the best
        // found is nearer than that the search is over (equal distances keep looking: order decides).
        if (best && bestD < static_cast<float>(r - 1) * cellMin) break;
        for (int dz = -r; dz <= r; ++dz) {
            int cz = qz + dz;
            if (cz < 0 || cz >= g.rows) continue;
            bool edgeRow = dz == -r || dz == r;
            for (int dx = -r; dx <= r; dx += (edgeRow ? 1 : 2 * r)) {
                int cx = qx + dx;
                if (cx >= 0 && cx < g.cols) {
                    size_t cell = static_cast<size_t>(cz * g.cols + cx);
                    for (uint32_t k = g.cellStart[cell]; k < g.cellStart[cell + 1]; ++k) {
                        const Entry& e = g.entries[g.sorted[k]];
                        float d = engine::distance(from, e.position);
                        if (best && !better(d, e.order, bestD, best->order)) continue;
                        if (filter && !filter(*e.object)) continue;
                        best = &e;
                        bestD = d;
                    }
                }
                if (r == 0) break;
            }
        }
    }
    return best ? best->object : nullptr;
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
