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
    if (!a.id_) return;
    a.gameObject().setMovesWatched(true);
    nav_.setStopped(a.id_, a.stopped_);
    if (a.hasDestination_) nav_.setDestination(a.id_, a.destination_);
    a.lastWritten_ = nav_.position(a.id_);
    a.gameObject().setPosition(a.lastWritten_);
    a.writtenStamp_ = a.gameObject().transformStamp();
}

void NavigationService::add(NavAgent& a) {
    a.service_ = this;
    a.serviceIndex_ = agents_.size();
    agents_.push_back(&a);
    join(a);
}

void NavigationService::remove(NavAgent& a) {
    if (a.serviceIndex_ >= agents_.size() || agents_[a.serviceIndex_] != &a) return;
    if (a.id_) nav_.removeAgent(a.id_);
    a.id_ = {};
    a.gameObject().setMovesWatched(false);
    NavAgent* last = agents_.back();
    agents_[a.serviceIndex_] = last;
    last->serviceIndex_ = a.serviceIndex_;
    agents_.pop_back();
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
        for (NavAgent* a : agents_) {
            if (!a->id_ || a->gameObject().transformStamp() == a->writtenStamp_) continue;
            Vec3 p = a->gameObject().position();
            if ((p - a->lastWritten_).sqrMagnitude() > kMovedByHand * kMovedByHand) nav_.warp(a->id_, p);
        }
    }
    if (dt > 0) nav_.update(dt);
    world_.setQuietMoves(true);
    constexpr size_t kAhead = 8;  // agents and their objects lie all over memory: ask ahead
    const size_t n = agents_.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 2 * kAhead < n) __builtin_prefetch(agents_[i + 2 * kAhead]);
        if (i + kAhead < n) agents_[i + kAhead]->gameObject().prefetchTransform();
        NavAgent* a = agents_[i];
        if (!a->id_) continue;
        GameObject& g = a->gameObject();
        const Vec3 p = nav_.position(a->id_);
        const Vec3 v = nav_.velocity(a->id_);
        const bool turns = dt > 0 && v.x * v.x + v.z * v.z > kTurnSpeed * kTurnSpeed;
        if (!turns && p == a->lastWritten_ && g.transformStamp() == a->writtenStamp_) continue;
        a->writtenStamp_ = g.setGroundPose(p, turns, v.x, v.z);
        a->lastWritten_ = p;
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
        lastWritten_ = service_->nav_.position(id_);
        gameObject().setPosition(lastWritten_);
        writtenStamp_ = gameObject().transformStamp();
    }
}

}  // namespace engine
