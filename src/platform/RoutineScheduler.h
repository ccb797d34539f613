#pragma once
// Runs timed routines: a timer queue ordered by wake time, plus a list for next-frame waits.
// Behaviours use it through Behaviour::startRoutine and friends.
//
// Most waits are of a few lengths (a unit's decision pause, its attack pauses), and waits of one
// length begun at a clock that only goes forward end in the order they began. Such waits queue
// in a first-in-first-out lane per length; the rest go to a heap. The next wait to end is the
// earliest of the lanes' fronts and the heap's top, in the same order a single heap would give.

#include <cstdint>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Ref.h"
#include "platform/Routine.h"

namespace engine {

class Behaviour;

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Adopts `r` for `owner` under `name` and runs it at once up to its first wait.
    /// Returns none when the routine finished in that first step.
    RoutineId start(Behaviour& owner, Routine r, std::string_view name);
    /// Stops a routine: dropped now, or at its next suspension if it is running its step.
    void stop(RoutineId id);
    /// Stops every routine of `owner` (those started under `name`, when a name is given).
    void stopAll(const Behaviour& owner, std::string_view name = {});
    /// Whether `id` is still alive.
    bool alive(RoutineId id) const;
    /// Whether `owner` has a live routine started under `name`.
    bool hasNamed(const Behaviour& owner, std::string_view name) const;
    /// Live routines.
    size_t count() const { return records_.liveCount(); }

    /// Resumes routines whose wait has ended at game time `now`, then those waiting for a frame.
    /// A routine resumes at most once per call.
    void resumeDue(double now);

    /// The current game time, against which new waits are measured.
    void setNow(double now) { now_ = now; }
    /// The game clock was set back by `by` seconds: every wait keeps what is left of it.
    void shiftClock(double by);

    // Awaiter hooks.
    void waitSeconds(RoutineId id, double seconds);
    void waitFrame(RoutineId id);
    /// The innermost running coroutine of a routine (what the next resume continues).
    void setLeaf(RoutineId id, Routine::Handle leaf);

private:
    struct Record {
        Routine::Handle handle{};  // the outermost coroutine: owns the frames
        Routine::Handle leaf{};    // where the routine is suspended now
        uint64_t ownerId = 0;  // instance id of the owning behaviour
        std::string name;
        uint64_t token = 0;  // bumped at every suspension; stale queue entries are skipped
        bool running = false;
        bool stopRequested = false;
    };
    struct Timer {
        double wake;
        uint64_t seq;
        uint32_t index;
        uint64_t token;
        bool operator>(const Timer& o) const { return wake != o.wake ? wake > o.wake : seq > o.seq; }
    };
    /// Waits of one length, in the order they end (wake times never fall along a lane).
    struct Lane {
        double seconds = 0;
        std::vector<Timer> timers;
        size_t head = 0;
        bool empty() const { return head == timers.size(); }
        const Timer& front() const { return timers[head]; }
        void pop();
    };
    struct FrameWait {
        uint32_t index;
        uint64_t token;
    };

    Record* find(RoutineId id);
    const Record* find(RoutineId id) const;
    void resume(uint32_t index);
    void release(uint32_t index);

    SlotTable<RoutineId, Record> records_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> byOwner_;
    void queue(const Timer& t, double seconds);
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
    std::vector<Lane> lanes_;
    std::vector<FrameWait> frameWaits_;
    uint64_t seq_ = 0;
    uint64_t nextToken_ = 1;
    double now_ = 0;
};

}  // namespace engine
