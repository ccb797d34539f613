#include "platform/nav/AgentGrid.h"

#include <algorithm>
#include <cmath>

#include "platform/WorkerPool.h"

namespace engine::nav {

void AgentGrid::configure(float minX, float maxX, float minZ, float maxZ, float cellSize) {
    minX_ = minX;
    minZ_ = minZ;
    inv_ = 1.0f / cellSize;
    cols_ = std::max(1, static_cast<int>(std::ceil((maxX - minX) * inv_)));
    rows_ = std::max(1, static_cast<int>(std::ceil((maxZ - minZ) * inv_)));
    start_.assign(static_cast<size_t>(cols_) * static_cast<size_t>(rows_) + 2, 0);
    cursor_.resize(start_.size() - 2);
    rowCount_.clear();
}

void AgentGrid::build(const std::vector<GridBody>& bodies, WorkerPool& pool) {
    // Rows of cells are contiguous, so the 3 cells of one row in forEachNear are one index range.
    const uint32_t n = static_cast<uint32_t>(bodies.size());
    cellOf_.resize(n);
    x_.resize(n + 4);
    z_.resize(n + 4);
    r_.resize(n + 4);
    for (uint32_t k = n; k < n + 4; ++k) x_[k] = z_[k] = r_[k] = 0;
    info_.resize(n);
    const uint32_t cells = static_cast<uint32_t>(cols_ * rows_);
    const uint32_t parts = n >= kInPartsFrom ? pool.partsFor(n, kBodiesPerPart) : 1;
    if (parts > 1 && rows_ > 1) return buildInBands(bodies, pool);
    rowCount_.clear();
    // Cell c's count at start_[c + 2]; summed up, start_[c + 1] is where cell c begins, and it
    // moves on to where the next begins as the cell fills.
    std::fill(start_.begin(), start_.end(), 0);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t cell = static_cast<uint32_t>(cellZ(bodies[i].z) * cols_ + cellX(bodies[i].x));
        cellOf_[i] = cell;
        ++start_[cell + 2];
    }
    for (uint32_t c = 2; c < cells + 2; ++c) start_[c] += start_[c - 1];
    for (uint32_t i = 0; i < n; ++i) place(bodies[i], start_[cellOf_[i] + 1]++);
}

void AgentGrid::buildInBands(const std::vector<GridBody>& bodies, WorkerPool& pool) {
    const uint32_t n = static_cast<uint32_t>(bodies.size());
    const uint32_t rows = static_cast<uint32_t>(rows_), cols = static_cast<uint32_t>(cols_);
    const uint32_t bands = std::min({static_cast<uint32_t>(pool.threads()), rows, kMaxBands});
    // Bands of whole rows that held about as many bodies each in the last build (any cut gives
    // the same result; an even one shares the work evenly).
    if (rowCount_.size() != rows) rowCount_.assign(rows, 1);
    bandRow_.assign(bands + 1, rows);
    bandRow_[0] = 0;
    uint64_t total = 0, seen = 0;
    for (uint32_t r = 0; r < rows; ++r) total += rowCount_[r];
    for (uint32_t r = 0, band = 0; r < rows; ++r) {
        while (band + 1 < bands && seen * bands >= total * (band + 1)) bandRow_[++band] = r;
        seen += rowCount_[r];
    }
    if (bandBodies_.size() < bands) bandBodies_.resize(bands);
    // Each band, in one pass on the workers: it reads every body's row, lists its own bodies in
    // input order (without a branch: every body is written at the list's end and only the band's
    // own move it on) and counts those of the bands before it, which is where its cells begin.
    // Then it sorts its bodies by cell: they keep their order within a cell, and its cells follow
    // the cells of the bands before it. Its rows' counts cut the next build's bands.
    pool.run(bands, bands, [&](uint32_t b, uint32_t, uint32_t, int) noexcept {
        const uint32_t r0 = bandRow_[b], r1 = bandRow_[b + 1];
        const uint32_t c0 = r0 * cols, c1 = r1 * cols;
        std::vector<uint32_t>& list = bandBodies_[b];
        if (list.size() < static_cast<size_t>(n) + 1) list.resize(static_cast<size_t>(n) + 1);
        uint32_t* const own = list.data();
        uint32_t m = 0, before = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t row = static_cast<uint32_t>(cellZ(bodies[i].z));
            own[m] = i;
            m += row >= r0 && row < r1;
            before += row < r0;
        }
        std::fill(cursor_.begin() + c0, cursor_.begin() + c1, 0);
        for (uint32_t k = 0; k < m; ++k) {
            const GridBody& body = bodies[own[k]];
            const uint32_t cell = static_cast<uint32_t>(cellZ(body.z) * cols_ + cellX(body.x));
            cellOf_[own[k]] = cell;
            ++cursor_[cell];
        }
        uint32_t to = before;
        for (uint32_t r = r0; r < r1; ++r) {
            const uint32_t rowFirst = to;
            for (uint32_t c = r * cols; c < (r + 1) * cols; ++c) {
                start_[c] = to;
                to += cursor_[c];
                cursor_[c] = start_[c];
            }
            rowCount_[r] = to - rowFirst + 1;
        }
        for (uint32_t k = 0; k < m; ++k) {
            const uint32_t i = own[k];
            place(bodies[i], cursor_[cellOf_[i]]++);
        }
    });
    start_[static_cast<size_t>(rows) * cols] = n;
}

}  // namespace engine::nav
