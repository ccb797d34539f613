#pragma once
// The registration behind a manager's `Instance`: at most one live T at a time in each world.
// A registration whose object has been destroyed (with its scene, or its world) counts as none.
// A manager reaches its world's with singleInstanceIn<T>(world); another world has its own.

#include "platform/Ref.h"
#include "platform/World.h"

namespace engine {

template <class T>
class SingleInstance {
public:
    /// The registered instance, or nullptr when none is registered or it has been destroyed.
    T* get() const { return ref_.get(); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    /// Whether a live instance other than `candidate` is registered.
    bool heldByOther(const T& candidate) const {
        T* cur = get();
        return cur && cur != &candidate;
    }
    /// Registers `candidate` unless another live instance holds the place; true when it is registered.
    bool claim(T& candidate) {
        if (heldByOther(candidate)) return false;
        ref_ = Ref<T>(&candidate);
        return true;
    }
    /// Registers `candidate` in place of any other.
    void replace(T& candidate) { ref_ = Ref<T>(&candidate); }
    void clear() { ref_ = Ref<T>{}; }

private:
    Ref<T> ref_;
};

/// The registration of T in world `w` (made on first use, kept as long as the world).
template <class T>
SingleInstance<T>& singleInstanceIn(World& w) {
    return w.local<SingleInstance<T>>();
}

}  // namespace engine
