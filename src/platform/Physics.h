#pragma once
// Colliders and trigger volumes as components, on the trigger world (phys::TriggerWorld).
// A CapsuleCollider is a body (units); a SphereCollider or BoxCollider is a trigger volume
// (hazards). At each physics step the PhysicsService moves the shapes to their objects, runs
// the overlap pass and then, after the pass, tells the behaviours on a volume's object that a
// collider entered (once per entry) or stays (every step while inside). A shape that becomes
// live (enabled, or its object activated) while overlapping enters at the next step.
// A step's reports go out in creation order: by the volume's collider component, the oldest
// first, then by the other collider's, so which of two volumes that catch something in the same
// step acts first never depends on how the trigger world reuses its slots (see World.h: ties).
// Sizes are in world units and ignore the objects' scale.

#include <algorithm>
#include <vector>

#include "platform/Component.h"
#include "platform/World.h"
#include "platform/physics/TriggerWorld.h"

namespace engine {

class PhysicsService;

/// Base of every collider component.
class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider& o) : Component(o), center(o.center) {}  // a copy is not in the trigger world
    /// Offset of the shape's centre from the object's position, world units.
    Vec3 center{};

    void onEnable() override;
    void onDisable() override;
    /// Whether the shape is in the trigger world now.
    bool live() const { return static_cast<bool>(id_); }

protected:
    friend class PhysicsService;
    virtual phys::ShapeId addTo(phys::TriggerWorld& tw, const Vec3& worldCenter, uint64_t user) = 0;
    /// Brings the shape in the trigger world up to date with the component's values.
    virtual void sync(phys::TriggerWorld& tw, const Vec3& worldCenter) = 0;
    virtual bool isVolume() const = 0;
    /// Whether the component's size values differ from the shape in the trigger world.
    virtual bool sizeChanged() const = 0;
    phys::ShapeId id_{};
    uint64_t syncedStamp_ = ~0ull;  // the object's transform stamp when the shape was last placed
    Vec3 syncedOffset_{};           // `center` then
    const TransformSlot* transform_ = nullptr;  // its object's, while in the trigger world
    uint64_t user_ = 0;
    PhysicsService* service_ = nullptr;
};

/// An upright capsule body.
class CapsuleCollider : public ComponentImpl<CapsuleCollider, Collider> {
public:
    float radius = 0.35f;
    float height = 1.8f;  ///< total, caps included

protected:
    phys::ShapeId addTo(phys::TriggerWorld& tw, const Vec3& c, uint64_t user) override;
    void sync(phys::TriggerWorld& tw, const Vec3& c) override;
    bool isVolume() const override { return false; }
    bool sizeChanged() const override;
    phys::Capsule shape_{};
};

/// A spherical trigger volume.
class SphereCollider : public ComponentImpl<SphereCollider, Collider> {
public:
    float radius = 0.5f;

protected:
    phys::ShapeId addTo(phys::TriggerWorld& tw, const Vec3& c, uint64_t user) override;
    void sync(phys::TriggerWorld& tw, const Vec3& c) override;
    bool isVolume() const override { return true; }
    bool sizeChanged() const override { return std::max(radius, 0.0f) != shape_.radius; }
    phys::Sphere shape_{};
};

/// A box trigger volume, turned with its object about the vertical axis.
class BoxCollider : public ComponentImpl<BoxCollider, Collider> {
public:
    Vec3 size{1, 1, 1};

protected:
    phys::ShapeId addTo(phys::TriggerWorld& tw, const Vec3& c, uint64_t user) override;
    void sync(phys::TriggerWorld& tw, const Vec3& c) override;
    bool isVolume() const override { return true; }
    bool sizeChanged() const override;
    phys::Box shape_{};
};

class PhysicsService : public Service {
public:
    explicit PhysicsService(World&) {}
    ~PhysicsService() override;
    void fixedStep(float dt) override;
    phys::TriggerWorld& triggerWorld() { return tw_; }
    /// Shapes in the trigger world.
    size_t liveCount() const { return live_; }

private:
    friend class Collider;
    void add(Collider& c);
    void remove(Collider& c);

    struct Report {
        uint64_t volumeAge, otherAge;  // the colliders' instance ids: the order of creation
        Ref<Collider> volume, other;
        bool enter;
    };
    struct Run {  // one volume's reports, reports_[begin, end)
        uint64_t volumeAge;
        uint32_t begin, end;
    };
    phys::TriggerWorld tw_;
    std::vector<Report> reports_;           // this step's, kept for their room
    std::vector<Run> runs_;                 // likewise
    std::vector<Ref<Behaviour>> targets_;  // the behaviours a report goes to
    std::vector<Collider*> byUser_;       // user value - 1 -> collider; nullptr once removed
    std::vector<uint64_t> freeUsers_;     // reusable after the next step
    std::vector<uint64_t> releasedUsers_;
    size_t live_ = 0;
};

}  // namespace engine
