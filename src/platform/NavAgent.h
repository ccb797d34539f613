#pragma once
// Navigation agents as components. The NavigationService owns the battlefield's navmesh and
// crowd (nav::NavWorld); each enabled NavAgent is one crowd agent whose position is written back
// to its object's transform every frame (and whose object turns to face where it moves).
// A disabled agent leaves the crowd: its object can then be moved by hand or by tweens, and it
// rejoins where its object stands when it is enabled again. Moving an enabled agent's object by
// hand teleports the agent there.

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/TransformAccess.h"
#include "platform/World.h"
#include "platform/nav/NavWorld.h"

namespace engine {

class NavAgent;

class NavigationService : public Service {
public:
    explicit NavigationService(World& w) : world_(w), transforms_(transformAccess(w)) {}
    ~NavigationService() override;

    /// Builds the navmesh of a battlefield; agents already enabled rejoin on the new mesh.
    bool buildField(const nav::FieldDesc& field, std::string* error = nullptr);
    bool built() const { return nav_.built(); }
    nav::NavWorld& navWorld() { return nav_; }
    const nav::NavWorld& navWorld() const { return nav_; }

    void frame(FramePhase phase) override;
    /// Whether the write-back goes one agent at a time, in agent order (some agent's object lies
    /// under another's, or two agents share an object: each write must see those before it), as
    /// of the last frame; otherwise it runs in parts on the worker pool.
    bool writesOneByOne() const { return nested_; }

private:
    friend class NavAgent;
    void add(NavAgent& a);
    void remove(NavAgent& a);
    void join(NavAgent& a);

    // What the write-back needs of an agent, side by side (index for index with agents_), so
    // that it reads neither the agent nor its object.
    struct WriteBack {
        TransformSlot* transform = nullptr;  // the agent's object's
        Vec3 lastWritten{};
        uint64_t writtenStamp = ~0ull;  // the object's transform stamp right after the last write-back
    };
    WriteBack& writeBackOf(const NavAgent& a);
    // Writes agents [begin, end) back; returns how many transforms it wrote. Agent i's write is
    // stamped with serial firstSerial + i, or, with firstSerial 0, with the world's next serial
    // at its turn (each write then sees those before it).
    uint32_t writeBack(uint32_t begin, uint32_t end, float dt, uint64_t firstSerial);
    // Whether some agent's object lies under another's or shares its transform: their writes
    // then depend on their order.
    bool anyNested() const;
    bool nestsAt(const GameObject& g) const;
    bool writtenBelow(const GameObject& g) const;
    static bool sharedOrUnderAnother(const TransformSlot& t);

    World& world_;
    TransformAccess transforms_;
    nav::NavWorld nav_;
    std::vector<NavAgent*> agents_;  // enabled agents; each knows its index here
    std::vector<nav::AgentId> ids_;  // index for index with agents_
    std::vector<WriteBack> writeBack_;
    std::vector<uint32_t> partWrites_;  // per part of the write-back: transforms written
    bool nested_ = false;               // anyNested() as last found
    bool recheckNested_ = false;        // an agent left while nested_ held: look again
    uint64_t seenWriterLinks_ = 0;      // TransformAccess::writerLinks when nested_ was found
    uint64_t seenMoves_ = ~0ull;        // TransformAccess::watchedMoveCount after the last write-back
};

class NavAgent : public ComponentImpl<NavAgent, Component> {
public:
    // Template values.
    float radius = 0.35f;
    float height = 2.0f;
    float acceleration = 20.0f;

    NavAgent() = default;
    NavAgent(const NavAgent& o);  // a copy is not in any crowd

    /// Sets where the agent heads; only a real change of destination asks for a new path.
    void setDestination(const Vec3& p);
    const Vec3& destination() const { return destination_; }
    bool hasDestination() const { return hasDestination_; }
    /// Top speed in units per second; 0 holds the agent where it is.
    float speed() const { return speed_; }
    void setSpeed(float s);
    /// A stopped agent holds still and keeps its destination.
    bool isStopped() const { return stopped_; }
    void setIsStopped(bool s);
    /// Halts this far from the destination.
    float stoppingDistance() const { return stoppingDistance_; }
    void setStoppingDistance(float d);
    /// Current velocity (zero when not in the crowd).
    Vec3 velocity() const;
    /// Path distance left to the destination (0 when not in the crowd).
    float remainingDistance() const;
    /// Whether the agent is in the crowd (enabled, active, on a built navmesh).
    bool onNavMesh() const;
    /// The agent's id in the service's nav::NavWorld (none while not in the crowd).
    nav::AgentId id() const { return id_; }
    /// Moves the agent (and its object) to `p` at once.
    void warp(const Vec3& p);
    /// Walks on when a crowd made the agent settle short of its stopping point.
    void resume();

    void onEnable() override;
    void onDisable() override;

private:
    friend class NavigationService;
    float speed_ = 3.5f;
    float stoppingDistance_ = 0;
    bool stopped_ = false;
    bool hasDestination_ = false;
    Vec3 destination_{};
    // Runtime only.
    nav::AgentId id_{};
    size_t serviceIndex_ = static_cast<size_t>(-1);
    NavigationService* service_ = nullptr;

public:
    /// Template setters that do not touch the crowd (content loading).
    void configure(float speed, float stoppingDistance) {
        speed_ = speed;
        stoppingDistance_ = stoppingDistance;
    }
};

inline NavigationService::WriteBack& NavigationService::writeBackOf(const NavAgent& a) {
    return writeBack_[a.serviceIndex_];
}

}  // namespace engine
