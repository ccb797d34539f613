#pragma once
// Every id the engine hands out, and the one slot table behind them.
//
// An id is {slot index, generation}: the generation the slot had when the id was handed out.
// - Null rule: generation 0 is "none"; a slot's generation is never 0.
// - Generation rule: a slot starts at generation 1 and steps on by one each time it is freed; a
//   slot whose generation would wrap to 0 is retired (never handed out again), so a stale id can
//   never match a later occupant of its slot.
// - Freed slots are reused last freed first, so which slot an id gets depends only on the order
//   of the calls.
// Ids: RefKey (scene objects and components, with their world), RoutineId (timed routines),
// phys::ShapeId (trigger colliders and volumes), nav::AgentId (navigation agents).

#include <algorithm>
#include <cassert>
#include <functional>
#include <compare>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace engine {

/// A generational id of a slot in one SlotTable; Tag keeps kinds of ids apart.
template <class Tag>
struct Handle {
    uint32_t index = 0;       ///< slot number
    uint32_t generation = 0;  ///< 0 = none; otherwise the slot's generation when handed out

    /// True unless this is the none id (says nothing about whether its slot is still live).
    constexpr explicit operator bool() const { return generation != 0; }
    constexpr bool isNone() const { return generation == 0; }
    constexpr auto operator<=>(const Handle&) const = default;
};

struct RoutineTag;
using RoutineId = Handle<RoutineTag>;
namespace phys {
struct ShapeTag;
using ShapeId = Handle<ShapeTag>;
}  // namespace phys
namespace nav {
struct AgentTag;
using AgentId = Handle<AgentTag>;
}  // namespace nav

/// The identity of a reference to a scene object or component: its world's key (1-based world
/// slot in the low 8 bits, the world slot's generation above) and its slot in that world's table.
struct RefKey {
    uint32_t world = 0;
    uint32_t index = 0;
    uint32_t generation = 0;  ///< 0 = none
    constexpr bool isNone() const { return generation == 0; }
    constexpr auto operator<=>(const RefKey&) const = default;
};

/// Slots of T with generations, handing out Id = Handle<...>. A slot is live from add() until
/// kill() (its ids go stale at once) and is reused only after recycle(); remove() does both.
template <class Id, class T>
class SlotTable {
public:
    SlotTable() = default;
    /// New slots start at `firstGeneration` (>= 1) instead of 1: lets a test reach the wrap.
    explicit SlotTable(uint32_t firstGeneration) : firstGeneration_(firstGeneration ? firstGeneration : 1) {}

    /// Takes the last freed slot, or a new one, for `value`.
    Id add(T value = T{}) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= std::numeric_limits<uint32_t>::max()) throw std::length_error("SlotTable: out of slots");
            index = static_cast<uint32_t>(slots_.size());
            slots_.emplace_back();
            slots_.back().generation = firstGeneration_;
        }
        Slot& s = slots_[index];
        s.value = std::move(value);
        s.live = true;
        ++liveCount_;
        return Id{index, s.generation};
    }
    /// The live slot `id` names, or nullptr when the id is none, stale or out of range.
    T* get(Id id) {
        if (!id || id.index >= slots_.size()) return nullptr;
        Slot& s = slots_[id.index];
        return s.live && s.generation == id.generation ? &s.value : nullptr;
    }
    const T* get(Id id) const { return const_cast<SlotTable*>(this)->get(id); }
    bool valid(Id id) const { return get(id) != nullptr; }

    /// Ends the slot's life: its ids go stale at once; the value stays until the slot is reused,
    /// and the slot is not reused before recycle().
    void kill(uint32_t index) {
        Slot& s = slots_[index];
        assert(s.live);
        s.live = false;
        --liveCount_;
    }
    /// Makes a killed slot reusable under its next generation (or retires it).
    void recycle(uint32_t index) {
        Slot& s = slots_[index];
        assert(!s.live);
        if (++s.generation != 0) free_.push_back(index);
    }
    void remove(uint32_t index) {
        kill(index);
        recycle(index);
    }

    /// The free slots are handed out lowest first from now on: a table with no live slot then
    /// gives the same indices, add after add, as a fresh one (its old ids stay stale).
    void restartOrder() { std::sort(free_.begin(), free_.end(), std::greater<>()); }

    /// Slots ever made (live or not); indices run below this.
    uint32_t size() const { return static_cast<uint32_t>(slots_.size()); }
    size_t liveCount() const { return liveCount_; }
    bool live(uint32_t index) const { return slots_[index].live; }
    /// Asks the processor to start loading slot `index` (a hint; changes nothing).
    void prefetch(uint32_t index) const {
        if (index < slots_.size()) __builtin_prefetch(&slots_[index]);
    }
    /// The id of slot `index` as it stands (stale when the slot is not live).
    Id idAt(uint32_t index) const { return Id{index, slots_[index].generation}; }
    /// The value of slot `index`, live or not.
    T& operator[](uint32_t index) { return slots_[index].value; }
    const T& operator[](uint32_t index) const { return slots_[index].value; }

private:
    // The generation and flag first: a look-up and the start of the value then mostly share a
    // cache line.
    struct Slot {
        uint32_t generation = 1;
        bool live = false;
        T value{};
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;  // last freed on top
    size_t liveCount_ = 0;
    uint32_t firstGeneration_ = 1;
};

}  // namespace engine
