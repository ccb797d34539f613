#pragma once
// Generational references to scene objects and their components.
//
// Every object and component a world holds sits in one slot table; a reference is
// {world key, slot index, slot generation}. Destroying frees the slot and bumps its
// generation, so every reference to it reads as none from then on, even after the slot
// is reused. The world key is checked against the engine's table of live worlds too, so
// a reference kept beyond its world (in another world, or by a driver) outlives it safely.

#include <array>
#include <compare>
#include <cstdint>
#include <type_traits>

#include "platform/Handle.h"

namespace engine {

class World;
class Object;

namespace detail {
/// Resolves a key to its object, or nullptr when the world or the slot is gone.
Object* resolve(const RefKey& key);
}  // namespace detail

/// A reference to a live T (GameObject or a Component type) that reads as none once it is
/// destroyed. Cheap to copy; never owns.
template <class T>
class Ref {
public:
    constexpr Ref() = default;
    constexpr Ref(std::nullptr_t) {}  // NOLINT: reads like "no object"
    Ref(const T* p);                  // NOLINT: implicit from a live pointer
    Ref(const T& r) : Ref(&r) {}      // NOLINT
    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& o) : key_(o.key()) {}  // NOLINT: upcast

    /// The object, or nullptr when it has been destroyed (or was never set).
    T* get() const { return key_.isNone() ? nullptr : static_cast<T*>(detail::resolve(key_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    /// Same identity (not necessarily alive).
    bool operator==(const Ref& o) const { return key_ == o.key_; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

    const RefKey& key() const { return key_; }
    static Ref fromKey(const RefKey& k) {
        Ref r;
        r.key_ = k;
        return r;
    }
    /// Downcast; none when the referenced object is not a U.
    template <class U>
    Ref<U> as() const {
        return dynamic_cast<U*>(get()) ? Ref<U>::fromKey(key_) : Ref<U>{};
    }

private:
    RefKey key_{};
};

/// Common base of scene objects and components: a slot in a world and a unique identity.
class Object {
public:
    Object() = default;
    /// Copies carry no identity: a clone gets its own slot when it is added to a world.
    Object(const Object&) : Object() {}
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    /// Unique for the life of the process, never reused.
    uint64_t instanceId() const { return instanceId_; }
    const RefKey& refKey() const { return key_; }
    World& world() const { return *world_; }
    bool isDestroyed() const { return destroyed_; }

private:
    friend class World;
    World* world_ = nullptr;
    RefKey key_{};
    uint64_t instanceId_ = 0;
    bool destroyed_ = false;
};

template <class T>
Ref<T>::Ref(const T* p) {
    if (p) key_ = static_cast<const Object*>(p)->refKey();
}

}  // namespace engine
