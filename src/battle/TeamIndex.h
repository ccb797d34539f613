#pragma once
// Nearest-unit queries over the direct children of a team root, answering exactly what a scan
// of the children in order would: the nearest by straight-line distance, the earliest child
// among equals. A uniform grid of the children's positions is kept per team root and rebuilt
// only when a child joins, leaves or moves (thousands of units re-target every half second).
// Team roots themselves are assumed to stay unrotated (they sit at the origin).
//
// The grid's cells are sized to the team's density (a couple of units per cell), its entries
// are stored cell by cell as separate coordinate arrays, and the search walks rings of cells
// outwards, stopping once no cell further out can hold anything nearer than the best found.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/GameObject.h"
#include "platform/TransformAccess.h"
#include "platform/World.h"

namespace game {

class TeamIndex : public engine::Service {
public:
    using Filter = std::function<bool(engine::GameObject&)>;

    explicit TeamIndex(engine::World& w) : transforms_(transformAccess(w)) {}

    /// The nearest direct child of `root` to `from` that passes `filter` (all when empty).
    engine::GameObject* nearest(engine::GameObject& root, const engine::Vec3& from, const Filter& filter = {});

    /// The same answer by a plain scan, for checking.
    static engine::GameObject* nearestByScan(engine::GameObject& root, const engine::Vec3& from, const Filter& filter = {});

    void endFrame() override;

private:
    struct Grid {
        uint64_t childrenVersion = ~0ull;
        uint64_t positionEpoch = ~0ull;
        float minX = 0, minZ = 0;
        float cell = 1, inv = 1;  // square cells
        int cols = 0, rows = 0;
        // A child's position and index, the one record a search reads per entry (16 bytes, so
        // a cell's entries share cache lines).
        struct Entry {
            float x, y, z;
            uint32_t child;
        };
        std::vector<Entry> entries;  // in cell order, each cell in child order
        std::vector<uint32_t> cellStart;  // per cell, into the entries; cols*rows + 1 values
        // The children's transforms in child order, as of childrenVersion (read instead of the
        // children themselves: they lie side by side).
        std::vector<const engine::TransformSlot*> transforms;
        // Scratch for rebuilding.
        std::vector<uint32_t> cellOf;
        std::vector<Entry> staged;  // in child order
        bool used = false;
    };
    Grid& gridFor(engine::GameObject& root);
    void rebuild(Grid& g, engine::GameObject& root);

    engine::TransformAccess transforms_;
    std::unordered_map<uint64_t, Grid> grids_;  // by team root identity
};

}  // namespace game
