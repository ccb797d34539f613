#pragma once
// Nearest-unit queries over the direct children of a team root, answering exactly what a scan
// of the children in order would: the nearest by straight-line distance, the earliest child
// among equals. A uniform grid of the children's positions is kept per team root and rebuilt
// only when a child joins, leaves or moves (thousands of units re-target every half second).
// Team roots themselves are assumed to stay unrotated (they sit at the origin).

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/GameObject.h"
#include "platform/World.h"

namespace game {

class TeamIndex : public engine::Service {
public:
    using Filter = std::function<bool(engine::GameObject&)>;
    static constexpr float kCell = 2.0f;  ///< grid cell size on the ground, world units

    explicit TeamIndex(engine::World& w) : world_(w) {}

    /// The nearest direct child of `root` to `from` that passes `filter` (all when empty).
    engine::GameObject* nearest(engine::GameObject& root, const engine::Vec3& from, const Filter& filter = {});

    /// The same answer by a plain scan, for checking.
    static engine::GameObject* nearestByScan(engine::GameObject& root, const engine::Vec3& from, const Filter& filter = {});

    void endFrame() override;

private:
    struct Entry {
        engine::GameObject* object;
        engine::Vec3 position;
        uint32_t order;  // child index
    };
    struct Grid {
        uint64_t childrenVersion = ~0ull;
        uint64_t positionEpoch = ~0ull;
        float minX = 0, minZ = 0;
        float cellW = kCell, cellH = kCell;
        int cols = 0, rows = 0;
        std::vector<Entry> entries;
        std::vector<uint32_t> cellStart;  // per cell, into `sorted`; cols*rows + 1 entries
        std::vector<uint32_t> sorted;     // entry indices grouped by cell
        bool used = false;
    };
    Grid& gridFor(engine::GameObject& root);
    void rebuild(Grid& g, engine::GameObject& root);

    engine::World& world_;
    std::unordered_map<uint64_t, Grid> grids_;  // by team root identity
};

}  // namespace game
