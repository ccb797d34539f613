/*
 * Drives coroutines through game time. start() takes over a coroutine's frame, files it in a
 * record and runs its first step; each co_await inside a step calls back into waitSeconds() or
 * waitFrame(), which stamps a new token on the record and queues an entry carrying it. resumeDue()
 * later takes due entries in wake order, skips those whose token no longer matches and resumes the
 * record's leaf. Inner routines share the outer one's record, so one id covers the whole chain.
 * Finished and stopped routines leave through release(), which destroys the frame.
 */
#include "platform/RoutineScheduler.h"

#include <algorithm>
#include <cassert>

#include "platform/Component.h"

namespace engine {

namespace {
// Game time accumulates frame deltas; a wait that ends within this of the frame's time is due.
constexpr double kDueEpsilon = 1e-9;
// Lanes kept for wait lengths; waits of other lengths go to the heap.
constexpr size_t kMaxLanes = 8;
}  // namespace

// Taking the front only advances head, so it costs no shifting. The erase waits for 64 taken
// entries: with 128 timers it happens at head 64 and moves the other 64, so moves never outnumber
// the entries taken.
void RoutineScheduler::Lane::pop() {
    ++head;
    // Drop the part already taken once it is the larger half.
    if (head == timers.size()) {
        timers.clear();
        head = 0;
    } else if (head >= 64 && head * 2 >= timers.size()) {
        timers.erase(timers.begin(), timers.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
}

void RoutineScheduler::queue(const Timer& t, double seconds) {
    Lane* free = nullptr;
    for (Lane& lane : lanes_) {
        if (lane.empty()) {
            if (!free) free = &lane;
            continue;
        }
        // Lengths are compared exactly, so nearly equal waits get lanes of their own. At most one
        // non-empty lane has a given length, which is why the search can end at the first match.
        if (lane.seconds != seconds) continue;
        if (lane.timers.back().wake <= t.wake) {
            lane.timers.push_back(t);
        } else {
            timers_.push(t);  // the clock went back: this one may end before the lane's last
        }
        return;
    }
    if (!free && lanes_.size() < kMaxLanes) free = &lanes_.emplace_back();
    if (!free) {
        timers_.push(t);
        return;
    }
    free->seconds = seconds;
    free->timers.push_back(t);
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    if (!p.scheduler) std::terminate();  // awaited outside a started routine: a programming error
    p.scheduler->waitSeconds(p.id, seconds);
}

void NextFrame::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    if (!p.scheduler) std::terminate();
    p.scheduler->waitFrame(p.id);
}

// An outermost routine returns to resume(), which sees it done and releases it. An inner one first
// makes its awaiting routine the leaf again, so that the next wait resumes the outer coroutine and
// not the finished one.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (!p.continuation) return std::noop_coroutine();
    if (p.scheduler) p.scheduler->setLeaf(p.id, p.continuation);
    return p.continuation;
}

// The child takes the parent's id, so its waits are queued for the same record. Returning its
// handle runs it at once; await_ready() has already let an empty child pass without suspending.
std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) {
    Handle c = child.handle();
    auto& pp = parent.promise();
    c.promise().scheduler = pp.scheduler;
    c.promise().id = pp.id;
    c.promise().continuation = parent;
    if (pp.scheduler) pp.scheduler->setLeaf(pp.id, c);
    return c;
}

void RoutineScheduler::setLeaf(RoutineId id, Routine::Handle leaf) {
    if (Record* r = find(id)) r->leaf = leaf;
}

RoutineScheduler::~RoutineScheduler() {
    for (uint32_t i = 0; i < records_.size(); ++i)
        if (records_.live(i) && records_[i].handle) records_[i].handle.destroy();
}

// The record and the promise's scheduler and id must be set before resume(), since the first step
// may already wait or stop itself. An empty routine gives no id.
RoutineId RoutineScheduler::start(Behaviour& owner, Routine r, std::string_view name) {
    Routine::Handle h = r.release();
    if (!h) return {};
    Record fresh;
    fresh.handle = h;
    fresh.leaf = h;
    fresh.ownerId = owner.instanceId();
    fresh.name = std::string(name);
    fresh.token = nextToken_++;
    const RoutineId id = records_.add(std::move(fresh));
    h.promise().scheduler = this;
    h.promise().id = id;
    byOwner_[owner.instanceId()].push_back(id.index);
    resume(id.index);
    return alive(id) ? id : RoutineId{};
}

RoutineScheduler::Record* RoutineScheduler::find(RoutineId id) {
    return records_.get(id);
}

const RoutineScheduler::Record* RoutineScheduler::find(RoutineId id) const {
    return const_cast<RoutineScheduler*>(this)->find(id);
}

bool RoutineScheduler::alive(RoutineId id) const {
    const Record* r = find(id);
    return r && !r->stopRequested;
}

void RoutineScheduler::stop(RoutineId id) {
    Record* r = find(id);
    if (!r) return;
    if (r->running)
        r->stopRequested = true;  // the step in progress finishes; dropped when it suspends
    else
        release(id.index);
}

void RoutineScheduler::stopAll(const Behaviour& owner, std::string_view name) {
    auto it = byOwner_.find(owner.instanceId());
    if (it == byOwner_.end()) return;
    std::vector<uint32_t> indices = it->second;  // release() edits the owner list
    for (uint32_t i : indices) {
        // Destroying one routine's locals may stop others in the copied list, so each index is
        // checked again before use.
        if (!records_.live(i) || (!name.empty() && records_[i].name != name)) continue;
        stop(records_.idAt(i));
    }
}

// An empty name here matches only routines started with an empty name; it is not the wildcard it
// is in stopAll().
bool RoutineScheduler::hasNamed(const Behaviour& owner, std::string_view name) const {
    auto it = byOwner_.find(owner.instanceId());
    if (it == byOwner_.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(), [&](uint32_t i) {
        const Record& r = records_[i];
        return records_.live(i) && !r.stopRequested && r.name == name;
    });
}

void RoutineScheduler::waitSeconds(RoutineId id, double seconds) {
    Record* r = find(id);
    if (!r) return;
    r->token = nextToken_++;
    // A negative length counts as 0. With now_ at 10, a wait of 0.5 wakes at 10.5 and a wait of -2
    // wakes at 10; seq_ orders waits with equal wake times.
    const double length = std::max(0.0, seconds);
    queue(Timer{now_ + length, seq_++, id.index, r->token}, length);
}

void RoutineScheduler::waitFrame(RoutineId id) {
    Record* r = find(id);
    if (!r) return;
    r->token = nextToken_++;
    frameWaits_.push_back(FrameWait{id.index, r->token});
}

// Continues the leaf but asks the outermost handle whether the routine is done, since an inner
// routine may have ended while the outer one goes on. The running flag makes stop() defer to the
// release at the end of this step.
void RoutineScheduler::resume(uint32_t index) {
    Record& rec = records_[index];
    rec.running = true;
    Routine::Handle h = rec.handle;
    rec.leaf.resume();
    // records_ may have grown during the step (routines started inside it): index again.
    Record& after = records_[index];
    after.running = false;
    if (h.done() || after.stopRequested) release(index);
}

// The frame is destroyed last because destructors of its locals may call back into the scheduler;
// by then the record and owner entry are gone. Frames of awaited inner routines go with the outer
// one that holds them.
void RoutineScheduler::release(uint32_t index) {
    if (!records_.live(index)) return;
    Record& r = records_[index];
    Routine::Handle h = r.handle;
    auto it = byOwner_.find(r.ownerId);
    if (it != byOwner_.end()) {
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), index), v.end());
        if (v.empty()) byOwner_.erase(it);
    }
    r.handle = {};
    r.leaf = {};
    r.name.clear();
    records_.remove(index);
    if (h) h.destroy();  // locals of the routine are destroyed here
}

void RoutineScheduler::resumeDue(double now) {
    now_ = now;
    const uint64_t seqLimit = seq_;  // waits queued during this pass wait for a later frame
    const double dueBy = now + kDueEpsilon;
    std::vector<Timer> later;
    for (;;) {
        // The earliest due wait begun before this pass: a lane whose front began during it holds
        // only such waits behind it, so it is done for this pass.
        Lane* from = nullptr;
        for (Lane& lane : lanes_) {
            if (lane.empty() || lane.front().wake > dueBy || lane.front().seq >= seqLimit) continue;
            if (!from || from->front() > lane.front()) from = &lane;
        }
        // Due heap entries queued during this pass are set aside, as they could hide an older due
        // entry beneath them. They are pushed back after the loop.
        while (!timers_.empty() && timers_.top().wake <= dueBy && timers_.top().seq >= seqLimit) {
            later.push_back(timers_.top());
            timers_.pop();
        }
        const bool heapDue = !timers_.empty() && timers_.top().wake <= dueBy;
        Timer t{};
        if (heapDue && (!from || from->front() > timers_.top())) {
            t = timers_.top();
            timers_.pop();
        } else if (from) {
            t = from->front();
            from->pop();
        } else {
            break;
        }
        if (!records_.live(t.index) || records_[t.index].token != t.token) continue;  // stopped, or re-queued since
        resume(t.index);
    }
    for (const Timer& t : later) timers_.push(t);

    std::vector<FrameWait> waits;
    waits.swap(frameWaits_);
    for (const FrameWait& w : waits) {
        if (!records_.live(w.index) || records_[w.index].token != w.token) continue;
        resume(w.index);
    }
}

// Queued wakes and now_ move by the same amount, so order and remaining time hold: at 100 with a
// wake at 105, a shift of 100 gives 0 and 5. The heap is emptied and refilled because its entries
// cannot be edited in place.
void RoutineScheduler::shiftClock(double by) {
    std::vector<Timer> all;
    all.reserve(timers_.size());
    for (; !timers_.empty(); timers_.pop()) all.push_back(timers_.top());
    for (Timer& t : all) {
        t.wake -= by;
        timers_.push(t);
    }
    for (Lane& lane : lanes_)
        for (size_t i = lane.head; i < lane.timers.size(); ++i) lane.timers[i].wake -= by;
    now_ -= by;
}

}  // namespace engine
