#pragma once
// A scene object: transform, name, tag, active flag, ordered children and components.
// Objects are created and destroyed only through their World.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/TransformSlot.h"

namespace engine {

class GameObject;
using ObjectRef = Ref<GameObject>;

class GameObject final : public Object {
public:
    GameObject(const GameObject&) = delete;
    ~GameObject() override;

    // --- identity -------------------------------------------------------------
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    /// Sets the tag (the world keeps an index of tags for World::findWithTag).
    void setTag(std::string t);
    /// Whether the tag is exactly `t`.
    bool compareTag(std::string_view t) const { return tag_ == t; }
    ObjectRef ref() const { return ObjectRef(this); }

    // --- activity -------------------------------------------------------------
    /// The object's own flag.
    bool activeSelf() const { return activeSelf_; }
    /// Active and every ancestor active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Sets the own flag; becoming inactive in the hierarchy stops the routines of every
    /// behaviour below and delivers onDisable; becoming active delivers awake/onEnable.
    void setActive(bool on);
    /// Marked for destruction at the end of the frame.
    bool pendingDestroy() const { return pendingDestroy_; }

    // --- hierarchy ------------------------------------------------------------
    GameObject* parent() const { return parent_; }
    /// Reparents (nullptr: to the top level), keeping the world position, rotation and scale
    /// when `worldPositionStays`, else keeping the local values. The object becomes the last child.
    void setParent(GameObject* newParent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    /// Child `i` in sibling order; nullptr when out of range.
    GameObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    /// The children in sibling order (copy it before changing the hierarchy while iterating).
    const std::vector<GameObject*>& children() const { return children_; }
    /// Position among the parent's children (or among the top-level objects).
    int siblingIndex() const;
    void setSiblingIndex(int i);
    void setAsLastSibling();
    void setAsFirstSibling();
    /// The top of this object's hierarchy.
    GameObject& root();
    const GameObject& root() const;
    /// Whether `other` is this object or one of its ancestors.
    bool isChildOf(const GameObject& other) const;
    /// Changes whenever a child is added, removed or reordered.
    uint64_t childrenVersion() const { return childrenVersion_; }
    /// First descendant (depth first, children in order) named `n`, or nullptr.
    GameObject* findChild(std::string_view n) const;

    // --- transform ------------------------------------------------------------
    Vec3 position() const;
    void setPosition(const Vec3& p);
    const Vec3& localPosition() const { return transform_->position; }
    void setLocalPosition(const Vec3& p);
    Quat rotation() const;
    void setRotation(const Quat& q);
    const Quat& localRotation() const { return transform_->rotation; }
    void setLocalRotation(const Quat& q) {
        transform_->rotation = q;
        touchTransform(false);
    }
    /// World rotation as Euler angles in degrees (yaw about y).
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vec3& e) { setRotation(Quat::euler(e)); }
    Vec3 localEulerAngles() const { return transform_->rotation.eulerAngles(); }
    void setLocalEulerAngles(const Vec3& e) { setLocalRotation(Quat::euler(e)); }
    const Vec3& localScale() const { return transform_->scale; }
    void setLocalScale(const Vec3& s);
    /// Approximate world scale (product of the local scales up the hierarchy).
    Vec3 lossyScale() const;
    /// Turns +z toward `worldPoint` (with +y as the up direction). Does nothing at the same point.
    void lookAt(const Vec3& worldPoint);
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    /// Local point -> world point.
    Vec3 transformPoint(const Vec3& local) const;
    /// World point -> local point.
    Vec3 inverseTransformPoint(const Vec3& world) const;
    /// Grows whenever this object's transform or that of an ancestor is set (or the object is
    /// reparented): equal stamps mean the world transform has not changed.
    uint64_t transformStamp() const { return transform_->stamp(); }
    /// Turns +z toward the ground-plane direction (dx, dz) about +y only; ignored when it is zero.
    void faceGroundDirection(float dx, float dz);
    /// setPosition(p) and, when `turn`, faceGroundDirection(dx, dz), with the parent looked at
    /// once and one new stamp; returns transformStamp() after the move.
    uint64_t setGroundPose(const Vec3& p, bool turn, float dx, float dz);

    // --- components -----------------------------------------------------------
    /// Adds a component; in a running world it awakes (and is enabled) at once when the object is active.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    /// Adds a copy of `prototype` (its values, as cloning copies them; not attached anywhere).
    Component& addComponentCopy(const Component& prototype);
    /// First component that is a T, or nullptr.
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->isDestroyed()) return t;
        return nullptr;
    }
    /// Every component that is a T, in attach order.
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->isDestroyed()) out.push_back(t);
        return out;
    }
    /// First T on this object or a descendant (depth first); inactive ones only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !isTemplateObject()) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (GameObject* c : children_)
            if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    /// Every T on this object and its descendants (depth first).
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// Changes whenever a component is added or removed: equal versions mean the same components
    /// (a reader may keep pointers to them while it holds).
    uint32_t componentsVersion() const { return componentsVersion_; }

    /// Calls the operation `name` on every behaviour of this object that has one, when the
    /// object is active. Returns how many received it.
    int sendMessage(std::string_view name);

    /// Whether this object lives in a world that does not run (a template store).
    bool isTemplateObject() const;

private:
    friend class World;
    friend class TransformAccess;
    GameObject() = default;
    void attach(std::unique_ptr<Component> c);
    /// A new transform serial; `movesSelf` is false for changes that leave the object's own
    /// position where it is (turning it), which still move its children.
    void touchTransform(bool movesSelf = true);
    bool watchedBelow() const;
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_ && !isTemplateObject()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->isDestroyed()) out.push_back(t);
        for (GameObject* ch : children_) ch->collectInChildren<T>(out, includeInactive);
    }

    // The transform first: it shares a cache line with the object's world and identity.
    TransformSlot* transform_ = nullptr;  // in the world's table, from creation to destruction
    std::string name_;
    std::string tag_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool pendingDestroy_ = false;
    bool persistent_ = false;
    uint32_t componentsVersion_ = 0;  // beside the flags: a drawing reads both of thousands of objects
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    uint64_t creationSerial_ = 0;
    bool movesWatched_ = false;
    uint64_t childrenVersion_ = 0;
};

}  // namespace engine
