#pragma once
// Navigation for one battlefield: a Recast navmesh and the agents that walk on it.
//
// Agents steer straight at their destination whenever a navmesh raycast says the way is open and
// only search a Detour path around obstacles when it is not. Searches are queued and spread over
// updates so that a burst of re-targets never makes anyone wait more than 0.1 s of game time.
// Separation is our own, on a uniform grid: touching agents do not walk into each other but step
// round, overlaps are pushed apart, and a crowd converging on one goal settles instead of shoving.
// All work happens in update(). A big world's agents are stepped in parts on the worker pool it
// is handed (platform/WorkerPool.h), with results merged as one loop in agent-slot order makes them:
// the same calls give the same results, whatever the thread count.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/Math.h"
#include "platform/nav/NavTypes.h"

namespace engine {
class WorkerPool;
}

namespace engine::nav {

class NavWorld {
public:
    /// Counters for tuning and benchmarks.
    struct Stats {
        int agents = 0;                 ///< live agents
        int moving = 0;                 ///< agents that moved faster than 0.1 units/s in the last update
        int waitingForPath = 0;         ///< agents whose path search is still queued
        float maxPathWaitSeconds = 0;   ///< longest wait among the queued searches, game seconds
        float peakPathWaitSeconds = 0;  ///< longest wait any search has had since build(), game seconds
        long long pathSearches = 0;     ///< Detour path searches run since build()
    };

    /// An empty world: no mesh, no agents.
    NavWorld();
    ~NavWorld();
    /// Movable, not copyable; a moved-from world may only be destroyed or assigned to.
    NavWorld(NavWorld&&) noexcept;
    NavWorld& operator=(NavWorld&&) noexcept;

    /// The threads update() shares its loops on (owned by the caller, which keeps it alive while
    /// it is set); nullptr, as at the start: every loop on the calling thread. The thread count
    /// never changes a result.
    void setWorkers(WorkerPool* pool);

    /// Builds the navmesh (ground rectangle minus obstacles). Drops every agent (their ids go stale).
    /// Returns false, keeps no mesh and fills error naming the bad field on failure.
    bool build(const FieldDesc& field, std::string* error = nullptr);
    /// True after a successful build().
    bool built() const;

    /// New agent at the walkable point nearest position. None id (and error) if there is no mesh,
    /// the position is not finite or a parameter is out of range.
    AgentId addAgent(const Vec3& position, const AgentParams& params, std::string* error = nullptr);
    /// Removes the agent; stale or none ids are ignored.
    void removeAgent(AgentId id);
    /// False for none, removed and stale ids, even when the slot has been reused.
    bool valid(AgentId id) const;

    /// Heads for the walkable point nearest target. Ignored unless finite. A target within 0.1 units
    /// of the one the current plan was made for keeps that plan (no re-planning cost).
    void setDestination(AgentId id, const Vec3& target);
    /// Forgets the destination; the agent coasts to a stop.
    void clearDestination(AgentId id);
    /// The target last given to setDestination (as given, not snapped); zero if none.
    Vec3 destination(AgentId id) const;
    /// True between setDestination and clearDestination, arrived or not.
    bool hasDestination(AgentId id) const;

    /// Top speed in units/s, clamped to >= 0. At 0 the agent holds still like a stopped one.
    void setSpeed(AgentId id, float unitsPerSecond);
    /// Current top speed, units/s; 0 for stale ids.
    float speed(AgentId id) const;
    /// A stopped agent holds its place at once (others walk around it) and keeps its destination.
    void setStopped(AgentId id, bool stopped);
    /// True while stopped; false for stale ids.
    bool stopped(AgentId id) const;
    /// Path length from the destination at which the agent halts, units, clamped to >= 0.
    void setStoppingDistance(AgentId id, float units);
    /// Current stopping distance, units; 0 for stale ids.
    float stoppingDistance(AgentId id) const;
    /// Teleports to the walkable point nearest position, with zero velocity; keeps the destination.
    void warp(AgentId id, const Vec3& position);
    /// Sets an agent that settled short of its stopping point (pressed into a crowd gathered at the
    /// same goal) walking on; it settles again if the crowd still holds it back. No effect on an
    /// agent under way or one at its stopping point.
    void resume(AgentId id);

    /// On the ground plane (y = 0); zero for stale ids.
    Vec3 position(AgentId id) const;
    /// Steering velocity in units/s on the ground plane; zero for stale ids.
    Vec3 velocity(AgentId id) const;
    /// position() and velocity() of the agents ids[0, n) at once: at[i] is the position of ids[i]
    /// and (vx[i], 0, vz[i]) its velocity (zero for stale ids).
    void motions(const AgentId* ids, size_t n, Vec3* at, float* vx, float* vz) const;
    /// Distance left along the current path (straight line while the first path is searched);
    /// 0 without a destination or for stale ids.
    float remainingDistance(AgentId id) const;
    /// True while a path search for this agent is queued.
    bool pathPending(AgentId id) const;

    /// Advances every agent by dt game seconds (ignored unless dt > 0).
    void update(float dt);
    /// Counters as of the last update (queue figures as of now).
    Stats stats() const;

    /// True when the straight segment a->b (a taken at its nearest walkable point) stays on the
    /// navmesh, i.e. clear of obstacles for an agent of the field's agentRadius.
    bool raycastClear(const Vec3& a, const Vec3& b) const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace engine::nav
