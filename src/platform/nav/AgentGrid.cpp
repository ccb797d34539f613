#include "platform/nav/AgentGrid.h"

#include <cmath>

namespace engine::nav {

void AgentGrid::configure(float minX, float maxX, float minZ, float maxZ, float cellSize) {
    minX_ = minX;
    minZ_ = minZ;
    inv_ = 1.0f / cellSize;
    cols_ = std::max(1, static_cast<int>(std::ceil((maxX - minX) * inv_)));
    rows_ = std::max(1, static_cast<int>(std::ceil((maxZ - minZ) * inv_)));
    start_.assign(static_cast<size_t>(cols_) * static_cast<size_t>(rows_) + 1, 0);
}

void AgentGrid::build(const std::vector<GridBody>& bodies) {
    // Rows of cells are contiguous, so the 3 cells of one row in forEachNear are one index range.
    std::fill(start_.begin(), start_.end(), 0);
    cellOf_.resize(bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i) {
        const uint32_t cell = static_cast<uint32_t>(cellZ(bodies[i].z) * cols_ + cellX(bodies[i].x));
        cellOf_[i] = cell;
        ++start_[cell + 1];
    }
    for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    const size_t n = bodies.size();
    x_.assign(n + 4, 0.f);
    z_.assign(n + 4, 0.f);
    r_.assign(n + 4, 0.f);
    info_.resize(n);
    cursor_.assign(start_.begin(), start_.end() - 1);
    for (size_t i = 0; i < n; ++i) {
        const GridBody& b = bodies[i];
        const uint32_t k = cursor_[cellOf_[i]]++;
        x_[k] = b.x, z_[k] = b.z, r_[k] = b.radius;
        info_[k] = {b.vx, b.vz, b.gx, b.gz, b.slot, b.holding, b.arrived};
    }
}

}  // namespace engine::nav
