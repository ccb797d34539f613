#pragma once
// Trigger volumes (spheres, yawed boxes) against upright capsule colliders.
//
// Reporting rules, all sampled at step() time:
//  - Enter: the first step at which a live volume and a live collider overlap. "Live" means
//    added, not removed and enabled, so a volume created or enabled over a collider, or a
//    collider enabled inside a volume, enters at the next step.
//  - Stay: every later step while they still overlap. The entry step reports Enter only; the
//    exit step reports Exit only.
//  - Exit: the first step at which a pair that had entered no longer overlaps, or either
//    shape is disabled or removed. Leaving and coming back is a new Enter.
//  - Changes that cancel out between two steps (moved out and back, disabled and re-enabled)
//    are invisible: only the state at each step counts.
//  - Shapes whose surfaces just touch count as overlapping.
// Order: by volume index, then collider index (ShapeId::index). The same sequence of calls
// always yields the same reports.

#include "platform/Handle.h"
#include "platform/Math.h"

#include <cstdint>
#include <vector>

namespace engine::phys {

// A collider or volume is named by a ShapeId (platform/Handle.h); its index is also the sort key
// of reports. It goes stale when its shape is removed.

/// Upright capsule: vertical axis through `center`; radius >= 0; height (world units) is the
/// total height including both caps and must be >= 2 * radius.
struct Capsule {
    Vec3 center;          ///< Middle of the axis, world units.
    float radius = 0.5f;  ///< >= 0.
    float height = 2.0f;  ///< Total, caps included; >= 2 * radius.
};

/// Sphere: radius >= 0, world units.
struct Sphere {
    Vec3 center;          ///< World units.
    float radius = 0.5f;  ///< >= 0.
};

/// Box rotated about +y by yawDegrees (same sense as Quat::angleAxis(yaw, Vec3::up()));
/// halfExtents >= 0 are measured along the box's own axes.
struct Box {
    Vec3 center;                         ///< World units.
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  ///< Each >= 0, along the box's own x, y, z.
    float yawDegrees = 0;                ///< Any finite angle.
};

/// What happened to a pair at this step; see the rules at the top of this file.
enum class EventKind : uint8_t { Enter, Stay, Exit };

/// One report about one (volume, collider) pair.
struct TriggerEvent {
    EventKind kind = EventKind::Enter;  ///< Enter, Stay or Exit.
    ShapeId volume;                     ///< The volume's id (already stale on its Exit if removed).
    ShapeId collider;                   ///< The collider's id (likewise).
    uint64_t volumeUser = 0;            ///< The volume's user value.
    uint64_t colliderUser = 0;          ///< The collider's user value.
    /// Field-by-field equality.
    bool operator==(const TriggerEvent&) const = default;
};

/// Owns all shapes and finds volume/collider overlaps once per step: with a few live volumes by
/// testing each against every collider, with more through a uniform x/z grid rebuilt that step,
/// so cost follows the number of nearby pairs. Not thread-safe.
/// Bad input (non-finite numbers, negative sizes, stale ids, wrong shape kind) throws
/// std::invalid_argument naming the call and the offending value; the world is unchanged.
class TriggerWorld {
public:
    /// Adds an enabled capsule collider; `user` is handed back in its reports.
    ShapeId addCollider(const Capsule& capsule, uint64_t user = 0);
    /// Adds an enabled sphere volume; overlaps are first reported at the next step().
    ShapeId addVolume(const Sphere& sphere, uint64_t user = 0);
    /// Adds an enabled box volume; overlaps are first reported at the next step().
    ShapeId addVolume(const Box& box, uint64_t user = 0);
    /// Removes a shape; its live pairs get Exit at the next step(). Returns false (and does
    /// nothing) for a stale or "none" id, so it is safe to call from destructors.
    bool remove(ShapeId id);

    /// Enables or disables a shape; a disabled shape takes part in no pair. Throws if stale.
    void setEnabled(ShapeId id, bool on);
    /// Whether the shape is enabled; false for a stale id.
    bool enabled(ShapeId id) const;
    /// Whether the id names a shape that has not been removed.
    bool valid(ShapeId id) const;
    /// The user value given at add time. Throws if stale.
    uint64_t user(ShapeId id) const;

    /// Replaces a collider's capsule. Throws if the id is stale or names a volume.
    void setCapsule(ShapeId id, const Capsule& capsule);
    /// Turns a volume into this sphere (it may have been a box). Throws for colliders.
    void setSphere(ShapeId id, const Sphere& sphere);
    /// Turns a volume into this box (it may have been a sphere). Throws for colliders.
    void setBox(ShapeId id, const Box& box);
    /// Moves any shape's centre (world units), keeping its size. Throws if stale.
    void setPosition(ShapeId id, const Vec3& center);

    /// Runs one overlap pass and returns this step's reports in the order stated above. The
    /// reference stays valid until the next step() or the world's destruction.
    const std::vector<TriggerEvent>& step();

    /// Number of colliders added and not removed.
    size_t colliderCount() const { return colliderCount_; }
    /// Number of volumes added and not removed.
    size_t volumeCount() const { return volumeCount_; }

    /// Exact test used by step(); touching counts as overlapping.
    static bool overlaps(const Sphere& sphere, const Capsule& capsule);
    /// Exact test used by step(); touching counts as overlapping.
    static bool overlaps(const Box& box, const Capsule& capsule);

private:  // internals, not part of the contract
    struct Slot {
        uint32_t dense = 0;  ///< Index into colliders_ or volumes_.
        bool isVolume = false;
    };
    struct ColliderRec {
        Capsule shape;
        uint64_t user = 0;
        uint32_t slot = 0;
        bool enabled = true;
        bool alive = true;
    };
    struct VolumeRec {
        Sphere sphere;
        Box box;
        bool isBox = false;
        float cosYaw = 1, sinYaw = 0;
        uint64_t user = 0;
        uint32_t slot = 0;
        bool enabled = true;
        bool alive = true;
        std::vector<uint32_t> contacts;  ///< Collider slots inside at the last step, sorted.
    };
    /// A live collider as the grid sees it: centre, radius, half length of the inner segment.
    struct GridEntry {
        float x, y, z, radius, halfSegment;
        uint32_t slot;
    };
    struct Grid {
        double minX = 0, minZ = 0, invCell = 1;
        uint32_t nx = 0, nz = 0;
        float reach = 0;                   ///< Largest radius among gridded colliders.
        std::vector<uint32_t> cellStart;   ///< nx * nz + 1 offsets into entries.
        std::vector<GridEntry> entries;    ///< Gridded colliders sorted by cell.
        std::vector<GridEntry> oversized;  ///< Colliders wider than a cell, tested directly.
        std::vector<GridEntry> pending;    ///< Scratch: live colliders before sorting.
        std::vector<uint32_t> cellOf;      ///< Scratch: cell of each pending entry.
    };

    ShapeId allocate(bool isVolume, uint32_t dense);
    const Slot* find(ShapeId id) const;
    const Slot& slotFor(ShapeId id, const char* call) const;
    ColliderRec& colliderFor(ShapeId id, const char* call);
    VolumeRec& volumeFor(ShapeId id, const char* call);
    void gatherColliders();
    void sortIntoCells();
    void collectHits(const VolumeRec& v, std::vector<uint32_t>& hits) const;
    /// Up to this many live volumes test every collider directly: cheaper than building the grid.
    static constexpr size_t kDirectVolumes = 4;
    void reportVolume(VolumeRec& v);
    void emit(EventKind kind, const VolumeRec& v, uint32_t colliderSlot);
    void releaseRemoved();

    SlotTable<ShapeId, Slot> slots_;  // a removed shape's slot is recycled at the next step
    std::vector<uint32_t> removed_;  ///< Slots removed since the last step, freed after it.
    std::vector<ColliderRec> colliders_;
    std::vector<VolumeRec> volumes_;
    size_t colliderCount_ = 0, volumeCount_ = 0;
    Grid grid_;
    bool direct_ = true;  ///< this step tests volumes against every collider, without the grid
    std::vector<uint32_t> volumeOrder_;
    std::vector<uint32_t> hits_;
    std::vector<TriggerEvent> events_;
};

}  // namespace engine::phys
