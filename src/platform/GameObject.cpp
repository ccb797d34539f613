/*
 * Carries out the tree, transform and messaging work of a scene object, leaning on its World for
 * sibling lists, the tag index, activity and transform serials. Position and rotation are set in
 * world space but stored as local values in the TransformSlot, converted through the parent's
 * slot. A change of transform ends in touchTransform, which gives the slot a new serial so that
 * readers comparing stamps notice it. Changes that can move the object also call
 * notePositionChange first.
 */
#include "platform/GameObject.h"

#include <algorithm>

#include "platform/World.h"

namespace engine {

Component& GameObject::addComponentCopy(const Component& prototype) {
    auto c = prototype.cloneComponent();
    // Taken before the move: handing over the unique_ptr leaves the component at the same address.
    Component& ref = *c;
    attach(std::move(c));
    return ref;
}

void GameObject::setTag(std::string t) {
    if (t == tag_) return;
    World& w = world();
    // The index is told only the object, so the old entry has to go while tag_ still holds the old
    // tag.
    w.unindexTag(*this);
    tag_ = std::move(t);
    w.indexTag(*this);
}

GameObject::~GameObject() = default;

bool GameObject::isTemplateObject() const { return !world().runs(); }

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    world().refreshActive(*this);
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) {
        return;
    }
    // isChildOf counts the object itself, so making it its own parent is refused too.
    if (newParent && newParent->isChildOf(*this)) return;  // would make a cycle
    // The world values are read through the old parent, so this has to come before unlinkChild.
    Vec3 pos = position();
    Quat rot = rotation();
    Vec3 scale = lossyScale();
    World& w = world();
    w.unlinkChild(*this);
    w.linkChild(*this, newParent);
    if (worldPositionStays) {
        setPosition(pos);
        setRotation(rot);
        // Divides by the new parent's scale: world scale 6 under a parent of 2 becomes local 3. An
        // axis where the parent is 0 keeps 6 instead of dividing by zero.
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        transform_->scale = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
    }
    w.refreshActive(*this);
    w.notePositionChange();
    touchTransform();
}

int GameObject::siblingIndex() const {
    auto& sib = world().siblingsOf(*this);
    auto it = std::find(sib.begin(), sib.end(), this);
    return it == sib.end() ? -1 : static_cast<int>(it - sib.begin());
}

void GameObject::setSiblingIndex(int i) {
    auto& sib = world().siblingsOf(*this);
    auto it = std::find(sib.begin(), sib.end(), this);
    if (it == sib.end()) return;
    // The index counts the siblings left after removal: in A, B, C, moving A to 1 gives B, A, C.
    // The clamp sends negative values to the front and too large ones to the end, which
    // setAsLastSibling relies on.
    sib.erase(it);
    size_t at = static_cast<size_t>(std::clamp(i, 0, static_cast<int>(sib.size())));
    sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(at), this);
    if (parent_) ++parent_->childrenVersion_;
}

void GameObject::setAsLastSibling() { setSiblingIndex(static_cast<int>(world().siblingsOf(*this).size())); }
void GameObject::setAsFirstSibling() { setSiblingIndex(0); }

GameObject& GameObject::root() {
    GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return *g;
}

const GameObject& GameObject::root() const {
    const GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return *g;
}

bool GameObject::isChildOf(const GameObject& other) const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (g == &other) return true;
    return false;
}

GameObject* GameObject::findChild(std::string_view n) const {
    for (GameObject* c : children_) {
        if (c->name_ == n) return c;
        if (GameObject* d = c->findChild(n)) return d;
    }
    return nullptr;
}

void GameObject::touchTransform(bool movesSelf) {
    World& w = world();
    transform_->serial = w.nextTransformSerial();
    // Turning an object leaves its own position alone but swings its descendants round it, so
    // those are searched for a watched one even when movesSelf is false.
    if ((movesWatched_ && movesSelf) || watchedBelow()) w.noteWatchedMove();
}

bool GameObject::watchedBelow() const {
    for (const GameObject* c : children_)
        if (c->movesWatched_ || c->watchedBelow()) return true;
    return false;
}

Vec3 GameObject::lossyScale() const { return transform_->lossyScale(); }

Quat GameObject::rotation() const { return transform_->worldRotation(); }

void GameObject::setRotation(const Quat& q) {
    const TransformSlot* p = transform_->parent;
    // World rotation is parent times local, so the parent's inverse goes on the left: yaw 120
    // under a parent at yaw 90 is stored as 30.
    transform_->rotation = p && !p->worldIsIdentity() ? p->worldRotation().inverse() * q : q;
    touchTransform(false);
}

void GameObject::faceGroundDirection(float dx, float dz) {
    if (Quat q; groundTurn(dx, dz, q)) setRotation(q);
}

uint64_t GameObject::setGroundPose(const Vec3& p, bool turn, float dx, float dz) {
    Quat q;
    // A null rotation pointer means only the position is given; groundTurn is not called at all
    // when `turn` is false.
    transform_->placeOnGround(p, turn && groundTurn(dx, dz, q) ? &q : nullptr);
    world().notePositionChange();
    touchTransform();
    return transform_->serial;  // the newest serial of all, so the newest up the hierarchy too
}

Vec3 GameObject::transformPoint(const Vec3& local) const { return transform_->transformPoint(local); }

Vec3 GameObject::inverseTransformPoint(const Vec3& worldPoint) const {
    return transform_->inverseTransformPoint(worldPoint);
}

Vec3 GameObject::position() const { return transform_->worldPosition(); }

void GameObject::setPosition(const Vec3& p) {
    const TransformSlot* t = transform_->parent;
    transform_->position = t && !t->worldIsIdentity() ? t->inverseTransformPoint(p) : p;
    world().notePositionChange();
    touchTransform();
}

void GameObject::setLocalPosition(const Vec3& p) {
    transform_->position = p;
    world().notePositionChange();
    touchTransform();
}

void GameObject::setLocalScale(const Vec3& s) {
    transform_->scale = s;
    world().notePositionChange();
    touchTransform();
}

void GameObject::lookAt(const Vec3& worldPoint) {
    Vec3 dir = worldPoint - position();
    // Nearer than about 1e-6 units there is no dependable direction, so the rotation stays as it
    // is.
    if (dir.sqrMagnitude() < 1e-12f) return;
    setRotation(Quat::lookRotation(dir));
}

void GameObject::attach(std::unique_ptr<Component> c) { world().attachComponent(*this, std::move(c)); }

int GameObject::sendMessage(std::string_view name) {
    if (!activeInHierarchy_) return 0;
    int n = 0;
    // Gathered as Refs before the first call, because an operation may add or remove components,
    // which would upset a loop over components_. A behaviour gone by its turn is skipped and not
    // counted.
    std::vector<Ref<Behaviour>> targets;
    for (auto& c : components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isDestroyed()) targets.emplace_back(b);
    for (auto& r : targets)
        if (Behaviour* b = r.get(); b && b->callOp(name)) ++n;
    return n;
}

}  // namespace engine
