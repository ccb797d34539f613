#include "platform/physics/TriggerWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/PortableMath.h"

namespace engine::phys {

namespace {

[[noreturn, gnu::cold]] void fail(const char* call, const std::string& detail) {
    throw std::invalid_argument(std::string("TriggerWorld::") + call + ": " + detail);
}

std::string describe(ShapeId id) {
    std::ostringstream s;
    s << "shape {index " << id.index << ", generation " << id.generation << "}";
    return s.str();
}

std::string describe(const Vec3& v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

[[noreturn, gnu::cold]] void failCenter(const char* call, const Vec3& c) {
    fail(call, "center must be finite, got " + describe(c));
}

void checkCenter(const char* call, const Vec3& c) {
    if (!finite(c)) failCenter(call, c);
}

[[noreturn, gnu::cold]] void failStale(const char* call, ShapeId id) {
    fail(call, describe(id) + " is stale or was never created");
}

void checkSize(const char* call, const char* field, float value) {
    if (!std::isfinite(value) || value < 0) {
        std::ostringstream s;
        s << field << " must be finite and >= 0, got " << value;
        fail(call, s.str());
    }
}

void check(const char* call, const Capsule& c) {
    checkCenter(call, c.center);
    checkSize(call, "capsule radius", c.radius);
    checkSize(call, "capsule height", c.height);
    if (c.height < 2 * c.radius) {
        std::ostringstream s;
        s << "capsule height " << c.height << " is less than twice its radius " << c.radius;
        fail(call, s.str());
    }
}

void check(const char* call, const Sphere& s) {
    checkCenter(call, s.center);
    checkSize(call, "sphere radius", s.radius);
}

void check(const char* call, const Box& b) {
    checkCenter(call, b.center);
    checkSize(call, "box halfExtents.x", b.halfExtents.x);
    checkSize(call, "box halfExtents.y", b.halfExtents.y);
    checkSize(call, "box halfExtents.z", b.halfExtents.z);
    if (!std::isfinite(b.yawDegrees)) fail(call, "box yawDegrees must be finite");
}

// Both the grid pass and the public exact tests go through the helpers below, so a pair is
// judged with the same arithmetic whichever way it is reached.

float halfSegment(const Capsule& c) { return std::max(0.0f, c.height * 0.5f - c.radius); }

void yawCosSin(float degrees, float& c, float& s) {
    float rad = degrees * (std::numbers::pi_v<float> / 180.0f);
    c = portable::cos(rad);
    s = portable::sin(rad);
}

// Sphere against the capsule's inner vertical segment [y - hs, y + hs] grown by r.
bool sphereHits(const Sphere& s, float x, float y, float z, float r, float hs) {
    float cy = std::clamp(s.center.y, y - hs, y + hs);
    float dx = s.center.x - x, dy = s.center.y - cy, dz = s.center.z - z;
    float reach = s.radius + r;
    return dx * dx + dy * dy + dz * dz <= reach * reach;
}

// The box only turns about y, so in its frame the capsule's segment is still vertical and
// the squared distance splits into a horizontal part (point to rectangle) and a vertical
// part (gap between two intervals).
bool boxHits(const Box& b, float cosYaw, float sinYaw, float x, float y, float z, float r,
             float hs) {
    float wx = x - b.center.x, wz = z - b.center.z;
    float lx = wx * cosYaw - wz * sinYaw;
    float lz = wx * sinYaw + wz * cosYaw;
    float dx = std::max(std::fabs(lx) - b.halfExtents.x, 0.0f);
    float dz = std::max(std::fabs(lz) - b.halfExtents.z, 0.0f);
    float lo = y - hs - b.center.y, hi = y + hs - b.center.y;
    float dy = std::max({lo - b.halfExtents.y, -b.halfExtents.y - hi, 0.0f});
    return dx * dx + dy * dy + dz * dz <= r * r;
}

// Grid cell coordinate of v along one axis: floor((v - origin) * inv) clamped to [0, n - 1].
// Clamping before truncating gives the same value without a call to floor. Monotonic in v,
// which is what keeps the query ranges conservative.
int64_t cellCoord(double v, double origin, double inv, uint32_t n) {
    return static_cast<int64_t>(std::clamp((v - origin) * inv, 0.0, static_cast<double>(n - 1)));
}

// Cells covering [lo, hi] along one axis; false when the interval misses the grid entirely.
bool cellRange(double lo, double hi, double origin, double inv, uint32_t n, int64_t& first,
               int64_t& last) {
    if ((hi - origin) * inv < 0 || (lo - origin) * inv >= n) return false;
    first = cellCoord(lo, origin, inv, n);
    last = cellCoord(hi, origin, inv, n);
    return true;
}

}  // namespace

// --- exact tests ---------------------------------------------------------------------------

bool TriggerWorld::overlaps(const Sphere& s, const Capsule& c) {
    return sphereHits(s, c.center.x, c.center.y, c.center.z, c.radius, halfSegment(c));
}

bool TriggerWorld::overlaps(const Box& b, const Capsule& c) {
    float cosYaw, sinYaw;
    yawCosSin(b.yawDegrees, cosYaw, sinYaw);
    return boxHits(b, cosYaw, sinYaw, c.center.x, c.center.y, c.center.z, c.radius,
                   halfSegment(c));
}

// --- handles -------------------------------------------------------------------------------

ShapeId TriggerWorld::allocate(bool isVolume, uint32_t dense) {
    return slots_.add(Slot{dense, isVolume});
}

const TriggerWorld::Slot* TriggerWorld::find(ShapeId id) const {
    return slots_.get(id);
}

const TriggerWorld::Slot& TriggerWorld::slotFor(ShapeId id, const char* call) const {
    const Slot* s = find(id);
    if (!s) failStale(call, id);
    return *s;
}

TriggerWorld::ColliderRec& TriggerWorld::colliderFor(ShapeId id, const char* call) {
    const Slot& s = slotFor(id, call);
    if (s.isVolume) fail(call, describe(id) + " is a volume, not a collider");
    return colliders_[s.dense];
}

TriggerWorld::VolumeRec& TriggerWorld::volumeFor(ShapeId id, const char* call) {
    const Slot& s = slotFor(id, call);
    if (!s.isVolume) fail(call, describe(id) + " is a collider, not a volume");
    return volumes_[s.dense];
}

// --- shape management ----------------------------------------------------------------------

ShapeId TriggerWorld::addCollider(const Capsule& capsule, uint64_t user) {
    check("addCollider", capsule);
    ShapeId id = allocate(false, static_cast<uint32_t>(colliders_.size()));
    colliders_.push_back({capsule, user, id.index, true, true});
    ++colliderCount_;
    return id;
}

ShapeId TriggerWorld::addVolume(const Sphere& sphere, uint64_t user) {
    check("addVolume", sphere);
    ShapeId id = allocate(true, static_cast<uint32_t>(volumes_.size()));
    VolumeRec& v = volumes_.emplace_back();
    v.sphere = sphere;
    v.user = user;
    v.slot = id.index;
    ++volumeCount_;
    return id;
}

ShapeId TriggerWorld::addVolume(const Box& box, uint64_t user) {
    check("addVolume", box);
    ShapeId id = allocate(true, static_cast<uint32_t>(volumes_.size()));
    VolumeRec& v = volumes_.emplace_back();
    v.box = box;
    v.isBox = true;
    yawCosSin(box.yawDegrees, v.cosYaw, v.sinYaw);
    v.user = user;
    v.slot = id.index;
    ++volumeCount_;
    return id;
}

bool TriggerWorld::remove(ShapeId id) {
    const Slot* found = find(id);
    if (!found) return false;
    const Slot& s = *found;
    slots_.kill(id.index);
    if (s.isVolume) {
        volumes_[s.dense].alive = false;
        --volumeCount_;
    } else {
        colliders_[s.dense].alive = false;
        --colliderCount_;
    }
    removed_.push_back(id.index);
    return true;
}

void TriggerWorld::setEnabled(ShapeId id, bool on) {
    const Slot& s = slotFor(id, "setEnabled");
    if (s.isVolume)
        volumes_[s.dense].enabled = on;
    else
        colliders_[s.dense].enabled = on;
}

bool TriggerWorld::enabled(ShapeId id) const {
    const Slot* s = find(id);
    if (!s) return false;
    return s->isVolume ? volumes_[s->dense].enabled : colliders_[s->dense].enabled;
}

bool TriggerWorld::valid(ShapeId id) const { return find(id) != nullptr; }

uint64_t TriggerWorld::user(ShapeId id) const {
    const Slot& s = slotFor(id, "user");
    return s.isVolume ? volumes_[s.dense].user : colliders_[s.dense].user;
}

void TriggerWorld::setCapsule(ShapeId id, const Capsule& capsule) {
    ColliderRec& c = colliderFor(id, "setCapsule");
    check("setCapsule", capsule);
    c.shape = capsule;
}

void TriggerWorld::setSphere(ShapeId id, const Sphere& sphere) {
    VolumeRec& v = volumeFor(id, "setSphere");
    check("setSphere", sphere);
    v.sphere = sphere;
    v.isBox = false;
}

void TriggerWorld::setBox(ShapeId id, const Box& box) {
    VolumeRec& v = volumeFor(id, "setBox");
    check("setBox", box);
    v.box = box;
    v.isBox = true;
    yawCosSin(box.yawDegrees, v.cosYaw, v.sinYaw);
}

void TriggerWorld::setPosition(ShapeId id, const Vec3& center) {
    const Slot& s = slotFor(id, "setPosition");
    checkCenter("setPosition", center);
    if (!s.isVolume) {
        colliders_[s.dense].shape.center = center;
        return;
    }
    VolumeRec& v = volumes_[s.dense];
    (v.isBox ? v.box.center : v.sphere.center) = center;
}

// --- broadphase ----------------------------------------------------------------------------

// Collects live colliders and sizes the grid: cells about one mean collider diameter wide, so
// a volume query looks at few colliders it cannot hit, yet no more than about two cells per
// collider (at least 64) in total, so a widely scattered crowd cannot blow up memory; one
// unit far off the field just makes the cells coarser for that step.
void TriggerWorld::gatherColliders() {
    Grid& g = grid_;
    g.pending.clear();
    double minX = 0, maxX = 0, minZ = 0, maxZ = 0, sumRadius = 0;
    for (const ColliderRec& c : colliders_) {
        if (!c.alive || !c.enabled) continue;
        const Vec3& p = c.shape.center;
        if (g.pending.empty()) {
            minX = maxX = p.x;
            minZ = maxZ = p.z;
        }
        minX = std::min(minX, static_cast<double>(p.x));
        maxX = std::max(maxX, static_cast<double>(p.x));
        minZ = std::min(minZ, static_cast<double>(p.z));
        maxZ = std::max(maxZ, static_cast<double>(p.z));
        sumRadius += c.shape.radius;
        g.pending.push_back({p.x, p.y, p.z, c.shape.radius, halfSegment(c.shape), c.slot});
    }
    double n = static_cast<double>(g.pending.size());
    double maxCells = std::max(64.0, 2.0 * n);
    double w = maxX - minX, h = maxZ - minZ;
    double cell = std::max({n > 0 ? 2.0 * sumRadius / n : 0.0, std::sqrt(w * h / maxCells),
                            std::max(w, h) / maxCells, 1e-3});
    g.minX = minX;
    g.minZ = minZ;
    g.invCell = 1.0 / cell;
    g.nx = static_cast<uint32_t>(std::min(std::floor(w * g.invCell), maxCells)) + 1;
    g.nz = static_cast<uint32_t>(std::min(std::floor(h * g.invCell), maxCells)) + 1;
}

// Counting sort of the gathered colliders by cell (row-major, x fastest), so the colliders
// of a run of cells along x are contiguous. Colliders wider than a cell go to a side list.
void TriggerWorld::sortIntoCells() {
    Grid& g = grid_;
    g.oversized.clear();
    g.cellOf.clear();
    g.reach = 0;
    size_t cells = static_cast<size_t>(g.nx) * g.nz;
    g.cellStart.assign(cells + 1, 0);
    double cell = 1.0 / g.invCell;
    size_t kept = 0;
    for (GridEntry e : g.pending) {  // a copy: the loop compacts pending in place
        if (e.radius > cell) {
            g.oversized.push_back(e);
            continue;
        }
        g.reach = std::max(g.reach, e.radius);
        int64_t cx = cellCoord(e.x, g.minX, g.invCell, g.nx);
        int64_t cz = cellCoord(e.z, g.minZ, g.invCell, g.nz);
        uint32_t c = static_cast<uint32_t>(cz * g.nx + cx);
        g.cellOf.push_back(c);
        ++g.cellStart[c + 1];
        g.pending[kept++] = e;
    }
    for (size_t i = 0; i < cells; ++i) g.cellStart[i + 1] += g.cellStart[i];
    g.entries.resize(kept);
    for (size_t i = 0; i < kept; ++i) g.entries[g.cellStart[g.cellOf[i]]++] = g.pending[i];
    // The scatter advanced each start to the next cell's start; shift back by one cell.
    for (size_t i = cells; i > 0; --i) g.cellStart[i] = g.cellStart[i - 1];
    g.cellStart[0] = 0;
}

void TriggerWorld::collectHits(const VolumeRec& v, std::vector<uint32_t>& hits) const {
    const Grid& g = grid_;
    const Vec3& c = v.isBox ? v.box.center : v.sphere.center;
    float ex = v.sphere.radius, ez = v.sphere.radius;
    if (v.isBox) {
        float ac = std::fabs(v.cosYaw), as = std::fabs(v.sinYaw);
        ex = ac * v.box.halfExtents.x + as * v.box.halfExtents.z;
        ez = as * v.box.halfExtents.x + ac * v.box.halfExtents.z;
    }
    auto test = [&](const GridEntry& e) {
        bool hit = v.isBox ? boxHits(v.box, v.cosYaw, v.sinYaw, e.x, e.y, e.z, e.radius,
                                     e.halfSegment)
                           : sphereHits(v.sphere, e.x, e.y, e.z, e.radius, e.halfSegment);
        if (hit) hits.push_back(e.slot);
    };
    if (direct_) {
        for (const ColliderRec& r : colliders_)
            if (r.alive && r.enabled)
                test({r.shape.center.x, r.shape.center.y, r.shape.center.z, r.shape.radius, halfSegment(r.shape), r.slot});
        std::sort(hits.begin(), hits.end());
        return;
    }
    if (!g.entries.empty()) {
        // The margin covers float rounding in the exact tests, so the query never misses.
        double cx = c.x, cz = c.z;
        double pad = g.reach + 1e-4 * (1.0 + std::fabs(cx) + std::fabs(cz) + ex + ez);
        int64_t cx0, cx1, cz0, cz1;
        if (cellRange(cx - ex - pad, cx + ex + pad, g.minX, g.invCell, g.nx, cx0, cx1) &&
            cellRange(cz - ez - pad, cz + ez + pad, g.minZ, g.invCell, g.nz, cz0, cz1)) {
            for (int64_t row = cz0; row <= cz1; ++row) {
                uint32_t begin = g.cellStart[static_cast<size_t>(row * g.nx + cx0)];
                uint32_t end = g.cellStart[static_cast<size_t>(row * g.nx + cx1 + 1)];
                for (uint32_t i = begin; i < end; ++i) test(g.entries[i]);
            }
        }
    }
    for (const GridEntry& e : g.oversized) test(e);
    std::sort(hits.begin(), hits.end());
}

// --- reporting -----------------------------------------------------------------------------

void TriggerWorld::emit(EventKind kind, const VolumeRec& v, uint32_t colliderSlot) {
    events_.push_back({kind, slots_.idAt(v.slot), slots_.idAt(colliderSlot), v.user,
                       colliders_[slots_[colliderSlot].dense].user});
}

// Merges the volume's sorted contacts from the last step with this step's sorted hits.
void TriggerWorld::reportVolume(VolumeRec& v) {
    hits_.clear();
    if (v.alive && v.enabled) collectHits(v, hits_);
    const std::vector<uint32_t>& old = v.contacts;
    size_t i = 0, j = 0;
    while (i < old.size() || j < hits_.size()) {
        if (j == hits_.size() || (i < old.size() && old[i] < hits_[j])) {
            emit(EventKind::Exit, v, old[i++]);
        } else if (i == old.size() || hits_[j] < old[i]) {
            emit(EventKind::Enter, v, hits_[j++]);
        } else {
            emit(EventKind::Stay, v, hits_[j++]);
            ++i;
        }
    }
    v.contacts.swap(hits_);
}

// Slots of shapes removed before this step are only recycled now, after their Exit reports
// have been written with the old ids and user values.
void TriggerWorld::releaseRemoved() {
    for (uint32_t index : removed_) {
        Slot& s = slots_[index];
        if (s.isVolume) {
            if (s.dense + 1 != volumes_.size()) {
                volumes_[s.dense] = std::move(volumes_.back());
                slots_[volumes_[s.dense].slot].dense = s.dense;
            }
            volumes_.pop_back();
        } else {
            colliders_[s.dense] = colliders_.back();
            slots_[colliders_[s.dense].slot].dense = s.dense;
            colliders_.pop_back();
        }
        slots_.recycle(index);
    }
    removed_.clear();
    // Volumes report in slot order: once every shape is gone (a scene unloaded), the next ones
    // take their slots as in a fresh world.
    if (slots_.liveCount() == 0) slots_.restartOrder();
}

const std::vector<TriggerEvent>& TriggerWorld::step() {
    events_.clear();
    size_t live = 0;
    for (const VolumeRec& v : volumes_) live += v.alive && v.enabled;
    direct_ = live <= kDirectVolumes;
    if (!direct_) {
        gatherColliders();
        sortIntoCells();
    }
    volumeOrder_.clear();
    for (const VolumeRec& v : volumes_) volumeOrder_.push_back(v.slot);
    std::sort(volumeOrder_.begin(), volumeOrder_.end());
    for (uint32_t slot : volumeOrder_) reportVolume(volumes_[slots_[slot].dense]);
    releaseRemoved();
    return events_;
}

}  // namespace engine::phys
