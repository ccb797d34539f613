#include "platform/NavAgent.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kMovedByHand = 1e-3f;  // a transform this far from where we left it was moved on purpose
constexpr float kTurnSpeed = 0.05f;    // below this speed an agent keeps its facing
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
        writeBackOf(*a).id = {};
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
    WriteBack& e = writeBackOf(a);
    e.id = a.id_;
    if (!a.id_) return;
    a.gameObject().setMovesWatched(true);
    nav_.setStopped(a.id_, a.stopped_);
    if (a.hasDestination_) nav_.setDestination(a.id_, a.destination_);
    e.lastWritten = nav_.position(a.id_);
    a.gameObject().setPosition(e.lastWritten);
    e.writtenStamp = a.gameObject().transformStamp();
}

void NavigationService::add(NavAgent& a) {
    a.service_ = this;
    a.serviceIndex_ = agents_.size();
    agents_.push_back(&a);
    writeBack_.push_back({{}, &a.gameObject().transformSlot(), {}, ~0ull});
    join(a);
}

void NavigationService::remove(NavAgent& a) {
    if (a.serviceIndex_ >= agents_.size() || agents_[a.serviceIndex_] != &a) return;
    if (a.id_) nav_.removeAgent(a.id_);
    a.id_ = {};
    a.gameObject().setMovesWatched(false);
    NavAgent* last = agents_.back();
    agents_[a.serviceIndex_] = last;
    writeBack_[a.serviceIndex_] = writeBack_.back();
    last->serviceIndex_ = a.serviceIndex_;
    agents_.pop_back();
    writeBack_.pop_back();
    a.serviceIndex_ = static_cast<size_t>(-1);
    a.service_ = nullptr;
}

void NavigationService::frame(FramePhase phase) {
    if (phase != FramePhase::Navigation || !nav_.built()) return;
    float dt = world_.time().deltaTime;
    // Objects moved by hand since the last write-back take their agents with them. Only objects
    // whose transform (or an ancestor's) was set since then can have moved, and none can have
    // when no agent's object nor any ancestor of one has been moved.
    if (world_.watchedMoveCount() != seenMoves_) {
        for (const WriteBack& e : writeBack_) {
            if (!e.id || e.transform->stamp() == e.writtenStamp) continue;
            Vec3 p = e.transform->worldPosition();
            if ((p - e.lastWritten).sqrMagnitude() > kMovedByHand * kMovedByHand) nav_.warp(e.id, p);
        }
    }
    if (dt > 0) nav_.update(dt);
    // Where every agent stands and which way those that move head, then their facings all at
    // once, then the writes.
    const size_t n = writeBack_.size();
    at_.resize(n);
    turning_.resize(n);
    headX_.clear();
    headZ_.clear();
    for (size_t i = 0; i < n; ++i) {
        const WriteBack& e = writeBack_[i];
        if (!e.id) continue;
        at_[i] = nav_.position(e.id);
        const Vec3 v = nav_.velocity(e.id);
        turning_[i] = dt > 0 && v.x * v.x + v.z * v.z > kTurnSpeed * kTurnSpeed;
        if (turning_[i]) headX_.push_back(v.x), headZ_.push_back(v.z);
    }
    facings_.resize(headX_.size());
    faceY_.resize(headX_.size());
    faceW_.resize(headX_.size());
    groundFacings(headX_.size(), headX_.data(), headZ_.data(), faceY_.data(), faceW_.data());
    for (size_t j = 0; j < facings_.size(); ++j) facings_[j] = Quat{0, faceY_[j], 0, faceW_[j]};
    world_.setQuietMoves(true);
    constexpr size_t kAhead = 8;  // the objects' transforms are dense but not in agent order: ask ahead
    size_t turned = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(writeBack_[i + kAhead].transform);
        WriteBack& e = writeBack_[i];
        if (!e.id) continue;
        const Vec3& p = at_[i];
        const Quat* facing = turning_[i] ? &facings_[turned++] : nullptr;
        if (!facing && p == e.lastWritten && e.transform->stamp() == e.writtenStamp) continue;
        e.writtenStamp = world_.setGroundPose(*e.transform, p, facing);
        e.lastWritten = p;
    }
    world_.setQuietMoves(false);
    seenMoves_ = world_.watchedMoveCount();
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
