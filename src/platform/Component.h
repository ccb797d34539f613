#pragma once
// Components and behaviours attached to scene objects, and the per-class tables of
// operations and routines that can be called by name.
//
// A concrete component derives through ComponentImpl<Self, Base>, which gives it cloning,
// reference remapping and its name table:
//
//   class Unit : public ComponentImpl<Unit, Behaviour> {
//   public:
//       float lives = 10;
//       Ref<GameObject> gunBlast;
//       template <class V> void fields(V& v) { v("lives", lives); v("gunBlast", gunBlast); }
//       static void describe(ClassInfo::Builder<Unit>& b) {
//           b.op("destroyMe", &Unit::destroyMe).routine("stateCoroutine", &Unit::stateCoroutine);
//       }
//   };
//
// `fields` lists the values a template carries; the cloner uses it to point references that
// pointed inside a template at the clone's own objects. A class that adds no field of its own
// need not declare it (its base's list serves). `describe` registers what can be called by
// name; names resolve through the base classes, and a routine or operation registered on a base
// class as a virtual member reaches the derived class's override.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/Fields.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace engine {

class GameObject;
class Behaviour;
class Collider;

/// Maps references that pointed into a cloned template onto the clone's objects.
class RefRemapper {
public:
    explicit RefRemapper(const std::map<RefKey, RefKey>* map) : map_(map) {}

    template <class T>
    void operator()(std::string_view, Ref<T>& r) const {
        auto it = map_->find(r.key());
        if (it != map_->end()) r = Ref<T>::fromKey(it->second);
    }
    template <class T>
    void operator()(std::string_view name, std::vector<Ref<T>>& refs) const {
        for (auto& r : refs) (*this)(name, r);
    }
    template <class T>
    void operator()(std::string_view, T&) const {}  // plain values are copied as they are
    template <class T, class L>
    void operator()(std::string_view, T&, const L&) const {}  // so are content values

private:
    const std::map<RefKey, RefKey>* map_;
};

/// Name tables of one behaviour class.
class ClassInfo {
public:
    using OpFn = void (Behaviour::*)();
    using RoutineFn = Routine (Behaviour::*)();

    ClassInfo(std::string name, const ClassInfo* base) : name_(std::move(name)), base_(base) {}

    /// Class name, for messages.
    const std::string& name() const { return name_; }
    const ClassInfo* base() const { return base_; }
    /// The operation registered under `name` here or in a base class; nullptr if none.
    OpFn findOp(std::string_view name) const;
    /// The routine registered under `name` here or in a base class; nullptr if none.
    RoutineFn findRoutine(std::string_view name) const;

    template <class T>
    class Builder {
    public:
        explicit Builder(ClassInfo& info) : info_(info) {}
        /// Registers a no-argument member operation callable by name (scheduled calls, messages).
        Builder& op(std::string_view name, void (T::*fn)()) {
            info_.ops_.emplace_back(std::string(name), static_cast<OpFn>(fn));
            return *this;
        }
        /// Registers a member routine startable by name.
        Builder& routine(std::string_view name, Routine (T::*fn)()) {
            info_.routines_.emplace_back(std::string(name), static_cast<RoutineFn>(fn));
            return *this;
        }

    private:
        ClassInfo& info_;
    };

private:
    std::string name_;
    const ClassInfo* base_;
    std::vector<std::pair<std::string, OpFn>> ops_;
    std::vector<std::pair<std::string, RoutineFn>> routines_;
};

/// Something attached to a scene object. Engine services (agents, colliders, renderers)
/// derive from it directly; game code derives from Behaviour.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
    ~Component() override = default;

    /// The object this component is attached to.
    GameObject& gameObject() const { return *owner_; }
    /// Enabled flag; a disabled component gets no every-frame call and no trigger reports.
    bool enabled() const { return enabled_; }
    /// Changes the flag; runs onEnable/onDisable when the object is active.
    void setEnabled(bool on);
    /// Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    /// When the component comes to life in an active object (once).
    virtual void awake() {}
    /// Each time the component becomes active and enabled.
    virtual void onEnable() {}
    /// Each time it stops being active and enabled (also just before destruction).
    virtual void onDisable() {}
    /// Just before it is destroyed.
    virtual void onDestroy() {}

    /// Copy of this component (values only) for cloning; the copy is not yet attached.
    virtual std::unique_ptr<Component> cloneComponent() const = 0;
    /// Points references into a cloned template at the clone's objects.
    virtual void remapRefs(const RefRemapper&) {}
    /// Walks the class's field list (platform/Fields.h).
    virtual void visitFields(FieldVisitor&) {}
    /// Class name for messages and debugging.
    virtual const std::string& typeName() const = 0;
    /// This component as a behaviour, or nullptr: what dynamic_cast<Behaviour*> gives, for less.
    Behaviour* asBehaviour();

private:
    friend class World;
    friend class GameObject;
    friend class Behaviour;
    GameObject* owner_ = nullptr;
    bool isBehaviour_ = false;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;  // onEnable delivered and not yet matched by onDisable
};

/// A behaviour: a component the frame loop calls every frame, with timed routines and
/// scheduled calls by name.
class Behaviour : public Component {
public:
    Behaviour() { isBehaviour_ = true; }
    Behaviour(const Behaviour& o) : Component(o) { isBehaviour_ = true; }

    /// Once before the first frame in which it is active and enabled.
    virtual void start() {}
    /// Every frame while active and enabled.
    virtual void update() {}
    /// A collider entered a trigger volume on this object.
    virtual void onTriggerEnter(Collider& other) { (void)other; }
    /// Each physics step while a collider stays inside a trigger volume on this object.
    virtual void onTriggerStay(Collider& other) { (void)other; }
    /// The app lost (false) or regained (true) focus.
    virtual void onApplicationFocus(bool hasFocus) { (void)hasFocus; }
    /// The app went into the paused state (true) or resumed (false).
    virtual void onApplicationPause(bool paused) { (void)paused; }
    /// A scene has just been loaded (delivered to every live behaviour, survivors included).
    virtual void onSceneLoaded(std::string_view sceneName) { (void)sceneName; }

    /// Starts the routine registered under `name` (the class's own override where it has one).
    /// Refused (returns none) while the object is inactive.
    RoutineId startRoutine(std::string_view name);
    /// Starts an anonymous routine, optionally under a name for stopRoutine.
    RoutineId startRoutine(Routine r, std::string_view name = {});
    /// Stops every routine of this behaviour started under `name`.
    void stopRoutine(std::string_view name);
    /// Stops one routine.
    void stopRoutine(RoutineId id);
    /// Stops every routine of this behaviour.
    void stopAllRoutines();
    /// Whether a routine started under `name` is still running.
    bool isRoutineRunning(std::string_view name) const;

    /// Calls the operation `name` after `delay` seconds of game time.
    void invoke(std::string_view name, double delay);
    /// Calls `name` after `firstDelay`, then every `period` seconds of game time.
    void invokeRepeating(std::string_view name, double firstDelay, double period);
    /// Cancels every pending scheduled call of this behaviour.
    void cancelInvoke();
    /// Cancels the pending scheduled calls of `name`.
    void cancelInvoke(std::string_view name);
    /// Whether a call of `name` is pending.
    bool isInvoking(std::string_view name) const;

    /// Calls the operation `name` now; false when the class has none by that name.
    bool callOp(std::string_view name);

    /// This class's name tables.
    virtual const ClassInfo& classInfo() const { return staticClassInfo(); }
    static const ClassInfo& staticClassInfo();
    /// Whether the class overrides update() (only those are visited every frame).
    virtual bool hasUpdate() const { return false; }

private:
    friend class World;
    bool started_ = false;
    size_t updateIndex_ = static_cast<size_t>(-1);  // slot in the world's every-frame list
};

inline Behaviour* Component::asBehaviour() { return isBehaviour_ ? static_cast<Behaviour*>(this) : nullptr; }

std::string demangledName(const char* mangled);

template <class T>
concept HasFields = requires(T& t, const RefRemapper& r) { t.fields(const_cast<RefRemapper&>(r)); };
template <class T>
concept HasDescribe = requires(ClassInfo::Builder<T>& b) { T::describe(b); };

namespace detail {
template <class Self, class Base>
class ComponentCommon : public Base {
public:
    using Base::Base;

    std::unique_ptr<Component> cloneComponent() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
    void remapRefs(const RefRemapper& r) override {
        if constexpr (HasFields<Self>) static_cast<Self*>(this)->fields(const_cast<RefRemapper&>(r));
    }
    void visitFields(FieldVisitor& v) override {
        if constexpr (HasFields<Self>) static_cast<Self*>(this)->fields(v);
    }
    const std::string& typeName() const override {
        static const std::string name = demangledName(typeid(Self).name());
        return name;
    }
};
}  // namespace detail

/// Gives a concrete component class its cloning, remapping and (for behaviours) name tables.
template <class Self, class Base, bool IsBehaviour = std::is_base_of_v<Behaviour, Base>>
class ComponentImpl : public detail::ComponentCommon<Self, Base> {
public:
    using detail::ComponentCommon<Self, Base>::ComponentCommon;
};

template <class Self, class Base>
class ComponentImpl<Self, Base, true> : public detail::ComponentCommon<Self, Base> {
public:
    using detail::ComponentCommon<Self, Base>::ComponentCommon;

    static const ClassInfo& staticClassInfo() {
        static const ClassInfo info = [] {
            ClassInfo ci(demangledName(typeid(Self).name()), &Base::staticClassInfo());
            if constexpr (HasDescribe<Self>) {
                ClassInfo::Builder<Self> b(ci);
                Self::describe(b);
            }
            return ci;
        }();
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    bool hasUpdate() const override { return !std::is_same_v<decltype(&Self::update), void (Behaviour::*)()>; }
};

}  // namespace engine
