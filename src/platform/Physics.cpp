#include "platform/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/TransformAccess.h"

namespace engine {

namespace {
// From the object's transform slot (the transforms lie side by side; the objects do not).
Vec3 worldCenter(const Collider& c, const TransformSlot& t) {
    const Vec3 at = t.worldPosition();
    return c.center == Vec3{} ? at : at + t.worldRotation() * c.center;  // most sit on their object
}
}  // namespace

void Collider::onEnable() {
    if (!gameObject().world().runs()) return;
    gameObject().world().service<PhysicsService>().add(*this);
}

void Collider::onDisable() {
    if (service_) service_->remove(*this);
}

namespace {
bool same(const phys::Capsule& a, const phys::Capsule& b) {
    return a.center == b.center && a.radius == b.radius && a.height == b.height;
}
bool same(const phys::Sphere& a, const phys::Sphere& b) { return a.center == b.center && a.radius == b.radius; }
bool same(const phys::Box& a, const phys::Box& b) {
    return a.center == b.center && a.halfExtents == b.halfExtents && a.yawDegrees == b.yawDegrees;
}
}  // namespace

phys::ShapeId CapsuleCollider::addTo(phys::TriggerWorld& tw, const Vec3& c, uint64_t user) {
    shape_ = phys::Capsule{c, std::max(radius, 0.0f), std::max(height, 2 * std::max(radius, 0.0f))};
    return tw.addCollider(shape_, user);
}

bool CapsuleCollider::sizeChanged() const {
    const float r = std::max(radius, 0.0f);
    return r != shape_.radius || std::max(height, 2 * r) != shape_.height;
}

void CapsuleCollider::sync(phys::TriggerWorld& tw, const Vec3& c) {
    phys::Capsule now{c, std::max(radius, 0.0f), std::max(height, 2 * std::max(radius, 0.0f))};
    if (same(now, shape_)) return;
    if (now.radius == shape_.radius && now.height == shape_.height)
        tw.setPosition(id_, c);
    else
        tw.setCapsule(id_, now);
    shape_ = now;
}

phys::ShapeId SphereCollider::addTo(phys::TriggerWorld& tw, const Vec3& c, uint64_t user) {
    shape_ = phys::Sphere{c, std::max(radius, 0.0f)};
    return tw.addVolume(shape_, user);
}

void SphereCollider::sync(phys::TriggerWorld& tw, const Vec3& c) {
    phys::Sphere now{c, std::max(radius, 0.0f)};
    if (same(now, shape_)) return;
    tw.setSphere(id_, now);
    shape_ = now;
}

phys::ShapeId BoxCollider::addTo(phys::TriggerWorld& tw, const Vec3& c, uint64_t user) {
    Vec3 half{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
    shape_ = phys::Box{c, half, gameObject().eulerAngles().y};
    return tw.addVolume(shape_, user);
}

bool BoxCollider::sizeChanged() const {
    return Vec3{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f} != shape_.halfExtents;
}

void BoxCollider::sync(phys::TriggerWorld& tw, const Vec3& c) {
    Vec3 half{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
    phys::Box now{c, half, gameObject().eulerAngles().y};
    if (same(now, shape_)) return;
    tw.setBox(id_, now);
    shape_ = now;
}

PhysicsService::~PhysicsService() {
    for (Collider* c : byUser_) {
        if (!c) continue;
        c->service_ = nullptr;
        c->id_ = {};
    }
}

void PhysicsService::add(Collider& c) {
    uint64_t user;
    if (!freeUsers_.empty()) {
        user = freeUsers_.back();
        freeUsers_.pop_back();
        byUser_[static_cast<size_t>(user - 1)] = &c;
    } else {
        byUser_.push_back(&c);
        user = byUser_.size();
    }
    c.transform_ = &transformAccess(c.gameObject().world()).slot(c.gameObject());
    Vec3 center = worldCenter(c, *c.transform_);
    c.id_ = c.addTo(tw_, center, user);
    c.syncedStamp_ = c.gameObject().transformStamp();
    c.syncedOffset_ = c.center;
    c.user_ = user;
    c.service_ = this;
    ++live_;
}

void PhysicsService::remove(Collider& c) {
    if (c.id_) tw_.remove(c.id_);
    if (c.user_ && c.user_ <= byUser_.size() && byUser_[static_cast<size_t>(c.user_ - 1)] == &c) {
        byUser_[static_cast<size_t>(c.user_ - 1)] = nullptr;
        releasedUsers_.push_back(c.user_);  // its exit report may still name it this step
        --live_;
    }
    c.id_ = {};
    c.user_ = 0;
    c.transform_ = nullptr;
    c.service_ = nullptr;
}

void PhysicsService::fixedStep(float) {
    // Only shapes whose object moved (or whose values were changed) need placing again, and
    // only when there is a volume they could be found in: the trigger world judges where shapes
    // stand at each step alone, so bodies left where they were while no volume is live are
    // placed when the first one comes.
    // The colliders lie all over memory: each one and its object are asked for a few turns ahead.
    constexpr size_t kAhead = 8;
    const size_t n = tw_.volumeCount() > 0 ? byUser_.size() : 0;
    for (size_t i = 0; i < n; ++i) {
        if (i + 2 * kAhead < n && byUser_[i + 2 * kAhead]) __builtin_prefetch(byUser_[i + 2 * kAhead]);
        if (i + kAhead < n && byUser_[i + kAhead]) __builtin_prefetch(byUser_[i + kAhead]->transform_);
        Collider* c = byUser_[i];
        if (!c || !c->id_) continue;
        const uint64_t stamp = c->transform_->stamp();
        if (stamp == c->syncedStamp_ && c->center == c->syncedOffset_ && !c->sizeChanged()) continue;
        c->sync(tw_, worldCenter(*c, *c->transform_));
        c->syncedStamp_ = stamp;
        c->syncedOffset_ = c->center;
    }
    std::vector<Report>& reports = reports_;
    reports.clear();
    for (const phys::TriggerEvent& e : tw_.step()) {
        if (e.kind == phys::EventKind::Exit) continue;
        Collider* v = e.volumeUser && e.volumeUser <= byUser_.size() ? byUser_[static_cast<size_t>(e.volumeUser - 1)] : nullptr;
        Collider* o = e.colliderUser && e.colliderUser <= byUser_.size() ? byUser_[static_cast<size_t>(e.colliderUser - 1)] : nullptr;
        if (v && o)
            reports.push_back({v->instanceId(), o->instanceId(), Ref<Collider>(v), Ref<Collider>(o),
                               e.kind == phys::EventKind::Enter});
    }
    // The trigger world lists each volume's reports together, its bodies by slot: each volume's run
    // is put in the bodies' age order, then the runs in the volumes' (a pair is reported once a
    // step, so the order is total).
    auto otherOlder = [](const Report& a, const Report& b) { return a.otherAge < b.otherAge; };
    std::vector<Run>& runs = runs_;
    runs.clear();
    for (size_t i = 0, end; i < reports.size(); i = end) {
        for (end = i + 1; end < reports.size() && reports[end].volumeAge == reports[i].volumeAge;) ++end;
        const auto first = reports.begin() + static_cast<std::ptrdiff_t>(i);
        const auto last = reports.begin() + static_cast<std::ptrdiff_t>(end);
        if (!std::is_sorted(first, last, otherOlder)) std::sort(first, last, otherOlder);
        runs.push_back({reports[i].volumeAge, static_cast<uint32_t>(i), static_cast<uint32_t>(end)});
    }
    auto runOlder = [](const Run& a, const Run& b) { return a.volumeAge < b.volumeAge; };
    if (!std::is_sorted(runs.begin(), runs.end(), runOlder)) std::sort(runs.begin(), runs.end(), runOlder);
    freeUsers_.insert(freeUsers_.end(), releasedUsers_.begin(), releasedUsers_.end());
    releasedUsers_.clear();
    // Reports go out after the pass; either side may be gone by the time its turn comes.
    std::vector<Ref<Behaviour>>& targets = targets_;
    for (const Run& run : runs) {
        for (uint32_t i = run.begin; i < run.end; ++i) {
            const Report& r = reports[i];
            Collider* v = r.volume.get();
            if (!v || !v->isActiveAndEnabled()) continue;
            targets.clear();
            for (auto& comp : v->gameObject().components())
                if (Behaviour* b = comp->asBehaviour()) targets.emplace_back(b);
            for (auto& t : targets) {
                Behaviour* b = t.get();
                Collider* o = r.other.get();
                if (!b || !o || !b->isActiveAndEnabled()) continue;
                r.enter ? b->onTriggerEnter(*o) : b->onTriggerStay(*o);
            }
        }
    }
}

}  // namespace engine
