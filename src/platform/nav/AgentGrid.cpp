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
    if (parts > 1 && rows_ > 1) return buildInParts(bodies, parts, pool);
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

void AgentGrid::buildInParts(const std::vector<GridBody>& bodies, uint32_t parts, WorkerPool& pool) {
    const uint32_t n = static_cast<uint32_t>(bodies.size());
    const uint32_t rows = static_cast<uint32_t>(rows_), cols = static_cast<uint32_t>(cols_);
    const uint32_t bands = std::min({static_cast<uint32_t>(pool.threads()), rows, kMaxBands});
    // Bands of whole rows that held about as many bodies each in the last build (any cut gives
    // the same result; an even one shares the work evenly).
    if (rowCount_.size() != rows) rowCount_.assign(rows, 1);
    bandRow_.assign(bands + 1, rows);
    bandRow_[0] = 0;
    bandOfRow_.resize(rows);
    uint64_t total = 0, seen = 0;
    for (uint32_t r = 0; r < rows; ++r) total += rowCount_[r];
    for (uint32_t r = 0, band = 0; r < rows; ++r) {
        while (band + 1 < bands && seen * bands >= total * (band + 1)) bandRow_[++band] = r;
        bandOfRow_[r] = band;
        seen += rowCount_[r];
    }
    // The bodies' cells and bands, and how many of each part fall in each band.
    bandOf_.resize(n);
    partBand_.assign(static_cast<size_t>(parts) * bands, 0);
    pool.run(n, parts, [&](uint32_t part, uint32_t begin, uint32_t end, int) noexcept {
        uint32_t count[kMaxBands] = {};  // counted here, not next to the other parts' counts
        for (uint32_t i = begin; i < end; ++i) {
            const uint32_t row = static_cast<uint32_t>(cellZ(bodies[i].z));
            cellOf_[i] = row * cols + static_cast<uint32_t>(cellX(bodies[i].x));
            const uint32_t band = bandOfRow_[row];
            bandOf_[i] = static_cast<uint8_t>(band);
            ++count[band];
        }
        std::copy(count, count + bands, &partBand_[static_cast<size_t>(part) * bands]);
    });
    bandStart_.resize(bands + 1);
    uint32_t at = 0;
    for (uint32_t b = 0; b < bands; ++b) {
        bandStart_[b] = at;
        for (uint32_t p = 0; p < parts; ++p) at += partBand_[static_cast<size_t>(p) * bands + b];
    }
    bandStart_[bands] = n;
    // Each band by cell: its bodies keep their order within a cell, and its cells follow the
    // cells of the bands before it. Its rows' counts cut the next build's bands.
    // A band first lists its bodies, in input order, without a branch: every body is written at
    // the list's end and only the band's own move it on (the list has one spare place for the
    // others' last writes, so the lists are apart).
    ownBodies_.resize(static_cast<size_t>(n) + bands);
    pool.run(bands, bands, [&](uint32_t b, uint32_t, uint32_t, int) noexcept {
        const uint32_t r0 = bandRow_[b], r1 = bandRow_[b + 1];
        const uint32_t c0 = r0 * cols, c1 = r1 * cols;
        std::fill(cursor_.begin() + c0, cursor_.begin() + c1, 0);
        const uint8_t mine = static_cast<uint8_t>(b);
        uint32_t* const own = &ownBodies_[bandStart_[b] + b];
        uint32_t m = 0;
        for (uint32_t i = 0; i < n; ++i) {
            own[m] = i;
            m += bandOf_[i] == mine;
        }
        for (uint32_t k = 0; k < m; ++k) ++cursor_[cellOf_[own[k]]];
        uint32_t to = bandStart_[b];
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
