#pragma once
// What the engine's bulk services need of a world's transforms beyond GameObject's own calls:
// the navigation writing thousands of agents back each frame, the trigger volumes following
// their objects, nearest-unit grids reading positions side by side. They read and write the
// objects' transform records directly (see TransformSlot) and use the world's change counters
// to skip work when nothing has moved. A service gets one with Service::transformAccess; game
// code moves objects through GameObject alone.
//
// Writing a record directly skips what GameObject's setters do: whoever writes one stamps it
// with a serial of takeSerials and counts the positions it moved with notePositionChanges.

#include <cstdint>

#include "platform/GameObject.h"
#include "platform/TransformSlot.h"
#include "platform/World.h"

namespace engine {

class TransformAccess {
public:
    /// The object's record in the world's table: its address holds for the object's life, and
    /// whoever keeps it must drop it when the object is destroyed.
    TransformSlot& slot(const GameObject& g) const { return *g.transform_; }

    /// Changes whenever an object's position, local position, scale or parent is set (rotations
    /// do not count), so that caches of positions can tell they are stale.
    uint64_t positionEpoch() const { return world_->positionEpoch_; }
    /// Counts `n` positions written straight into records.
    void notePositionChanges(uint64_t n) const { world_->positionEpoch_ += n; }
    /// `n` fresh transform serials at once (see GameObject::transformStamp): the first is
    /// returned, the others follow it one by one.
    uint64_t takeSerials(uint64_t n) const {
        const uint64_t first = world_->transformSerial_ + 1;
        world_->transformSerial_ += n;
        return first;
    }

    /// Marks an object whose moves by its own calls watchedMoveCount counts (an agent's object,
    /// whose moves by hand its agent must follow).
    void watchMoves(GameObject& g, bool on) const { g.movesWatched_ = on; }
    /// Grows with every change through GameObject's calls that may have moved a watched object
    /// (its own transform or an ancestor's); direct writes to records never count.
    uint64_t watchedMoveCount() const { return world_->watchedMoves_; }
    /// Grows whenever a tree holding a record that agents write back (TransformSlot::writers) is
    /// put under a parent: an agent's object may then lie under another's.
    uint64_t writerLinks() const { return world_->writerLinks_; }

private:
    friend class Service;
    explicit TransformAccess(World& w) : world_(&w) {}
    World* world_;
};

inline TransformAccess Service::transformAccess(World& w) { return TransformAccess(w); }

}  // namespace engine
