#include "platform/NavAgent.h"

#include <algorithm>
#include <cmath>

#include "platform/WorkerPool.h"

namespace engine {

namespace {
constexpr float kMovedByHand = 1e-3f;  // a transform this far from where we left it was moved on purpose
constexpr float kTurnSpeed = 0.05f;    // below this speed an agent keeps its facing
// The write-back runs in parts of at least kAgentsPerPart, and inline below kInlineBelow agents
// (measured at 500, 2000 and 8000 a side: waking the pool costs more than a small pass).
constexpr uint32_t kAgentsPerPart = 512;
constexpr uint32_t kInlineBelow = 2048;
}  // namespace

NavigationService::~NavigationService() {
    for (NavAgent* a : agents_) {
        a->service_ = nullptr;
        a->id_ = {};
        a->serviceIndex_ = static_cast<size_t>(-1);
    }
}

bool NavigationService::buildField(const nav::FieldDesc& field, std::string* error) {
    bool ok = nav_.build(field, error);
    for (NavAgent* a : agents_) {
        a->id_ = {};
        ids_[a->serviceIndex_] = {};
        if (ok) join(*a);
    }
    return ok;
}

void NavigationService::join(NavAgent& a) {
    if (!nav_.built()) return;
    nav::AgentParams p;
    p.radius = a.radius;
    p.height = a.height;
    p.speed = a.speed_;
    p.acceleration = a.acceleration;
    p.stoppingDistance = a.stoppingDistance_;
    a.id_ = nav_.addAgent(a.gameObject().position(), p);
    ids_[a.serviceIndex_] = a.id_;
    if (!a.id_) return;
    WriteBack& e = writeBackOf(a);
    transforms_.watchMoves(a.gameObject(), true);
    nav_.setStopped(a.id_, a.stopped_);
    if (a.hasDestination_) nav_.setDestination(a.id_, a.destination_);
    e.lastWritten = nav_.position(a.id_);
    a.gameObject().setPosition(e.lastWritten);
    e.writtenStamp = a.gameObject().transformStamp();
}

// Whether the agent object g, just marked as written back, shares its transform with another
// agent or lies above or below another agent's object.
bool NavigationService::nestsAt(const GameObject& g) const {
    return sharedOrUnderAnother(transforms_.slot(g)) || writtenBelow(g);
}

// Whether an agent writes back the transform of some object below g.
bool NavigationService::writtenBelow(const GameObject& g) const {
    for (const GameObject* c : g.children())
        if (transforms_.slot(*c).writers > 0 || writtenBelow(*c)) return true;
    return false;
}

// Whether another agent writes transform t too, or one above it (every agent above another is
// also found this way from the one below).
bool NavigationService::sharedOrUnderAnother(const TransformSlot& t) {
    if (t.writers > 1) return true;
    for (const TransformSlot* p = t.parent; p; p = p->parent)
        if (p->writers > 0) return true;
    return false;
}

bool NavigationService::anyNested() const {
    for (const WriteBack& e : writeBack_)
        if (sharedOrUnderAnother(*e.transform)) return true;
    return false;
}

void NavigationService::add(NavAgent& a) {
    a.service_ = this;
    a.serviceIndex_ = agents_.size();
    agents_.push_back(&a);
    ids_.push_back({});
    TransformSlot& t = transforms_.slot(a.gameObject());
    ++t.writers;
    writeBack_.push_back({&t, {}, ~0ull});
    nested_ = nested_ || nestsAt(a.gameObject());
    join(a);
}

void NavigationService::remove(NavAgent& a) {
    if (a.serviceIndex_ >= agents_.size() || agents_[a.serviceIndex_] != &a) return;
    if (a.id_) nav_.removeAgent(a.id_);
    a.id_ = {};
    transforms_.watchMoves(a.gameObject(), false);
    --writeBack_[a.serviceIndex_].transform->writers;
    recheckNested_ = recheckNested_ || nested_;
    NavAgent* last = agents_.back();
    agents_[a.serviceIndex_] = last;
    ids_[a.serviceIndex_] = ids_.back();
    writeBack_[a.serviceIndex_] = writeBack_.back();
    last->serviceIndex_ = a.serviceIndex_;
    agents_.pop_back();
    ids_.pop_back();
    writeBack_.pop_back();
    a.serviceIndex_ = static_cast<size_t>(-1);
    a.service_ = nullptr;
}

uint32_t NavigationService::writeBack(uint32_t begin, uint32_t end, float dt, uint64_t firstSerial) {
    // A block of agents at a time: their positions and velocities, the facings of those that
    // turn (four at a time), then the writes.
    constexpr uint32_t kBlock = 64;
    constexpr uint32_t kAhead = 8;  // the objects' transforms are dense but not in agent order: ask ahead
    Vec3 at[kBlock];
    alignas(16) float vx[kBlock], vz[kBlock], faceY[kBlock], faceW[kBlock];
    bool turns[kBlock];
    const bool ordered = firstSerial == 0;
    // Most agents share a parent (their team's root): while nothing written lies above another
    // write, its stamp and whether it is the identity are looked at once per run of agents under it.
    const TransformSlot* parent = nullptr;
    uint64_t parentStamp = 0;
    bool plain = true;
    uint32_t written = 0;
    for (uint32_t b = begin; b < end; b += kBlock) {
        const uint32_t m = std::min(kBlock, end - b);
        nav_.motions(ids_.data() + b, m, at, vx, vz);
        for (uint32_t j = 0; j < m; ++j) {
            turns[j] = dt > 0 && vx[j] * vx[j] + vz[j] * vz[j] > kTurnSpeed * kTurnSpeed;
            // Those that keep their facing get straight ahead: no zero length in the arithmetic.
            vx[j] = turns[j] ? vx[j] : 0.f;
            vz[j] = turns[j] ? vz[j] : 1.f;
        }
        groundFacings(m, vx, vz, faceY, faceW);
        for (uint32_t j = 0; j < m; ++j) {
            const uint32_t i = b + j;
            if (i + kAhead < end) __builtin_prefetch(writeBack_[i + kAhead].transform);
            if (!ids_[i]) continue;
            WriteBack& e = writeBack_[i];
            TransformSlot& t = *e.transform;
            if (ordered || t.parent != parent || !t.parent) {
                parent = t.parent;
                parentStamp = parent ? parent->stamp() : 0;
                plain = !parent || parent->worldIsIdentity();
            }
            const uint64_t stamp = t.serial > parentStamp ? t.serial : parentStamp;
            if (!turns[j] && at[j] == e.lastWritten && stamp == e.writtenStamp) continue;
            const Quat facing{0, faceY[j], 0, faceW[j]};
            t.placeOnGround(at[j], turns[j] ? &facing : nullptr, plain);
            t.serial = ordered ? transforms_.takeSerials(1) : firstSerial + i;
            e.writtenStamp = t.serial;
            e.lastWritten = at[j];
            ++written;
        }
    }
    return written;
}

void NavigationService::frame(FramePhase phase) {
    if (phase != FramePhase::Navigation || !nav_.built()) return;
    float dt = world_.time().deltaTime;
    const uint32_t n = static_cast<uint32_t>(writeBack_.size());
    // Objects moved by hand since the last write-back take their agents with them. Only objects
    // whose transform (or an ancestor's) was set since then can have moved, and none can have
    // when no agent's object nor any ancestor of one has been moved.
    if (transforms_.watchedMoveCount() != seenMoves_) {
        for (uint32_t i = 0; i < n; ++i) {
            const WriteBack& e = writeBack_[i];
            if (!ids_[i] || e.transform->stamp() == e.writtenStamp) continue;
            Vec3 p = e.transform->worldPosition();
            if ((p - e.lastWritten).sqrMagnitude() > kMovedByHand * kMovedByHand) nav_.warp(ids_[i], p);
        }
    }
    nav_.setWorkers(&world_.workers());
    if (dt > 0) nav_.update(dt);
    if (recheckNested_ || transforms_.writerLinks() != seenWriterLinks_) {
        nested_ = anyNested();
        recheckNested_ = false;
        seenWriterLinks_ = transforms_.writerLinks();
    }
    uint64_t written = 0;
    if (nested_) {
        // Each write sees those before it, in agent order.
        written = writeBack(0, n, dt, 0);
    } else {
        // No write reads what another writes: the parts write at once. Every agent has its serial
        // whether it is written or not, so the stamps do not depend on how the agents are parted.
        WorkerPool& pool = world_.workers();
        const uint32_t parts = n < kInlineBelow ? 1 : pool.partsFor(n, kAgentsPerPart);
        partWrites_.assign(parts, 0);
        const uint64_t first = transforms_.takeSerials(n);
        pool.run(n, parts, [&](uint32_t part, uint32_t begin, uint32_t end, int) noexcept {
            partWrites_[part] = writeBack(begin, end, dt, first);
        });
        for (uint32_t w : partWrites_) written += w;
    }
    transforms_.notePositionChanges(written);
    seenMoves_ = transforms_.watchedMoveCount();
}

NavAgent::NavAgent(const NavAgent& o)
    : ComponentImpl(o),
      radius(o.radius),
      height(o.height),
      acceleration(o.acceleration),
      speed_(o.speed_),
      stoppingDistance_(o.stoppingDistance_),
      stopped_(o.stopped_),
      hasDestination_(o.hasDestination_),
      destination_(o.destination_) {}

void NavAgent::onEnable() {
    if (!gameObject().world().runs()) return;
    gameObject().world().service<NavigationService>().add(*this);
}

void NavAgent::onDisable() {
    if (service_) service_->remove(*this);
}

void NavAgent::setDestination(const Vec3& p) {
    destination_ = p;
    hasDestination_ = true;
    if (id_ && service_) service_->nav_.setDestination(id_, p);
}

void NavAgent::setSpeed(float s) {
    speed_ = s < 0 ? 0 : s;
    if (id_ && service_) service_->nav_.setSpeed(id_, speed_);
}

void NavAgent::setIsStopped(bool s) {
    stopped_ = s;
    if (id_ && service_) service_->nav_.setStopped(id_, s);
}

void NavAgent::setStoppingDistance(float d) {
    stoppingDistance_ = d < 0 ? 0 : d;
    if (id_ && service_) service_->nav_.setStoppingDistance(id_, stoppingDistance_);
}

Vec3 NavAgent::velocity() const { return (id_ && service_) ? service_->nav_.velocity(id_) : Vec3{}; }

float NavAgent::remainingDistance() const {
    return (id_ && service_) ? service_->nav_.remainingDistance(id_) : 0.0f;
}

bool NavAgent::onNavMesh() const { return id_ && service_ && service_->nav_.valid(id_); }

void NavAgent::resume() {
    if (id_ && service_) service_->nav_.resume(id_);
}

void NavAgent::warp(const Vec3& p) {
    gameObject().setPosition(p);
    if (id_ && service_) {
        service_->nav_.warp(id_, p);
        NavigationService::WriteBack& e = service_->writeBackOf(*this);
        e.lastWritten = service_->nav_.position(id_);
        gameObject().setPosition(e.lastWritten);
        e.writtenStamp = gameObject().transformStamp();
    }
}

}  // namespace engine
