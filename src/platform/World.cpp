/*
 * Holds a world's objects and components, tracks which are active, and advances them one frame at
 * a time in step(). Each gets a slot and a key when it is made; a reference resolves through the
 * table of live worlds first and then through that world's slots. Component callbacks may create,
 * destroy or switch off anything, so lists are copied or moved out before they are walked, and
 * start-ups, destruction and scene loads wait in queues for their stage of the frame. When runs()
 * is false no component callback for activity is made, step() does nothing and destroy() acts at
 * once.
 */
#include "platform/World.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "platform/PreferencesStore.h"
#include "platform/WorkerPool.h"

namespace engine {

namespace {

// Slack for comparing a due time with the game time, both rounded sums: something due at 0.3 still
// runs in a frame whose time came out as 0.2999999999.
constexpr double kDueEpsilon = 1e-9;
// The low 8 bits of a world key hold the slot plus one, with 0 for no world, so 255 slots are the
// most a key can name.
constexpr uint32_t kMaxWorlds = 255;
constexpr uint32_t kMaxWorldGeneration = 0xFFFFFFu;

struct WorldEntry {
    std::atomic<World*> world{nullptr};
    std::atomic<uint32_t> generation{0};
};
// Deliberately process-wide, and the engine's only such state: the table of live worlds, so that a
// reference can tell its world is gone, and the source of object identities, unique across
// worlds. Worlds are made and destroyed on any thread (each world is stepped by one thread at a
// time): entries change under the lock, and a reference reads its entry without it.
// Each on cache lines of its own: objects made on one thread must not slow the references read on
// another.
std::mutex g_worldsLock;
alignas(64) WorldEntry g_worlds[kMaxWorlds];
struct alignas(64) IdCounter {  // a whole cache line
    std::atomic<uint64_t> next{1};
};
IdCounter g_nextInstanceId;

// Takes the lowest usable slot and returns its key, slot plus one in the low byte and the
// generation above it: the third use of slot 2 gives 3 | (3 << 8) = 0x303.
uint32_t registerWorld(World* w) {
    // World keys hold 24 bits of generation; a slot that has used them all is retired, as in
    // every slot table (platform/Handle.h).
    std::lock_guard lock(g_worldsLock);
    for (uint32_t i = 0; i < kMaxWorlds; ++i) {
        WorldEntry& e = g_worlds[i];
        const uint32_t generation = e.generation.load(std::memory_order_relaxed);
        if (!e.world.load(std::memory_order_relaxed) && generation < kMaxWorldGeneration) {
            // The generation first: a stale key that meets the new world also meets its new generation.
            e.generation.store(generation + 1, std::memory_order_release);
            e.world.store(w, std::memory_order_release);
            return (i + 1) | ((generation + 1) << 8);
        }
    }
    // Reached when every slot either holds a live world or has used up its generations.
    throw std::runtime_error("engine: too many worlds alive at once");
}

// The generation stays in the entry, so the next world here gets a higher one and keys of the old
// world fail the comparison in resolve(). The key must come from registerWorld: a low byte of 0
// would index before the table.
void unregisterWorld(uint32_t key) {
    std::lock_guard lock(g_worldsLock);
    g_worlds[(key & 0xFFu) - 1].world.store(nullptr, std::memory_order_release);
}

// Lists a parent before its children. destroyImmediate relies on this: walking the list backwards
// frees every child before its parent.
void collectTree(GameObject& g, std::vector<GameObject*>& out) {
    out.push_back(&g);
    for (GameObject* c : g.children()) collectTree(*c, out);
}

}  // namespace

// The world is read before its generation, the reverse of the order in which registerWorld writes
// them, so a thread that sees a new world cannot still see the generation before it.
Object* detail::resolve(const RefKey& key) {
    uint32_t slot = key.world & 0xFFu;
    if (slot == 0 || slot > kMaxWorlds) return nullptr;
    const WorldEntry& e = g_worlds[slot - 1];
    World* w = e.world.load(std::memory_order_acquire);
    if (!w || e.generation.load(std::memory_order_acquire) != (key.world >> 8)) return nullptr;
    return w->resolveSlot(key.index, key.generation);
}

World::World(Kind kind) : kind_(kind), worldKey_(registerWorld(this)) {}

// Objects go first, while routines, scheduled calls and services still exist for their onDisable
// and onDestroy. The loop asks again for a root each time, so one created by such a callback goes
// too. The world leaves the table last, so references resolve during the teardown.
World::~World() {
    while (!roots_.empty()) destroyImmediate(*roots_.back());
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    pendingStart_.clear();
    services_.clear();
    serviceIndex_.clear();
    unregisterWorld(worldKey_);
}

// --- slots ------------------------------------------------------------------------

Object* World::resolveSlot(uint32_t index, uint32_t generation) const {
    Object* const* o = slots_.get({index, generation});
    return o ? *o : nullptr;
}

// Gives an object or component its identity. Nothing may use its key before this has run.
void World::registerObject(Object& o) {
    const auto id = slots_.add(&o);
    // owned_ is indexed by slot. A component takes a slot as well, but its entry stays empty
    // because its object's components_ owns it.
    if (owned_.size() < slots_.size()) owned_.emplace_back();
    o.world_ = this;
    o.key_ = RefKey{worldKey_, id.index, id.generation};
    // Relaxed is enough: the ids only have to differ, and they order no other memory.
    o.instanceId_ = g_nextInstanceId.next.fetch_add(1, std::memory_order_relaxed);
}

void World::releaseSlot(Object& o) { slots_.remove(o.key_.index); }

// Transforms are handed out last freed first, from blocks that never move.
TransformSlot* World::newTransform() {
    if (freeTransforms_.empty()) {
        constexpr size_t kBlock = 512;
        transformBlocks_.push_back(std::make_unique<TransformSlot[]>(kBlock));
        TransformSlot* block = transformBlocks_.back().get();
        // Pushed from the last to the first, so that taking from the back hands out a new block in
        // rising address order.
        for (size_t i = kBlock; i-- > 0;) freeTransforms_.push_back(block + i);
    }
    // A reused slot still holds its last owner's values, so it is reset before it is handed out.
    TransformSlot* t = freeTransforms_.back();
    freeTransforms_.pop_back();
    *t = TransformSlot{};
    return t;
}

void World::freeTransform(TransformSlot* t) { freeTransforms_.push_back(t); }

// --- creation -----------------------------------------------------------------------

GameObject& World::newObject(std::string name, GameObject* parent) {
    // The object can move into owned_ only after registerObject has chosen its index. Activity is
    // left to the callers, which call refreshActive once the object is complete.
    auto up = std::unique_ptr<GameObject>(new GameObject());
    GameObject& g = *up;
    registerObject(g);
    owned_[g.refKey().index] = std::move(up);
    g.transform_ = newTransform();
    g.name_ = std::move(name);
    g.creationSerial_ = nextSerial_++;
    linkChild(g, parent);
    ++objectCount_;
    return g;
}

GameObject& World::createObject(std::string name, GameObject* parent) {
    GameObject& g = newObject(std::move(name), parent);
    refreshActive(g);
    return g;
}

// Copies an object with its components and descendants and records each source key with its copy's
// key. References inside the copies still name the originals until instantiateTree remaps them,
// which has to wait until the whole tree is in the map.
GameObject& World::cloneTree(const GameObject& src, GameObject* parent, std::map<RefKey, RefKey>& map) {
    GameObject& g = newObject(src.name_, parent);
    g.setTag(src.tag_);
    g.activeSelf_ = src.activeSelf_;
    g.transform_->position = src.transform_->position;
    g.transform_->rotation = src.transform_->rotation;
    g.transform_->scale = src.transform_->scale;
    map[src.refKey()] = g.refKey();
    for (auto& c : src.components_) {
        if (c->isDestroyed()) continue;
        auto copy = c->cloneComponent();
        Component& cc = *copy;
        // The copy's object is not active yet, so this runs no awake; that comes with
        // refreshActive at the end of instantiateTree.
        attachComponent(g, std::move(copy));
        map[c->refKey()] = cc.refKey();
    }
    for (GameObject* ch : src.children_) cloneTree(*ch, &g, map);
    return g;
}

// Clones, remaps, links, places and only then activates, so that awake and onEnable see a whole
// tree with its own references, under its parent and in its place.
GameObject& World::instantiateTree(const GameObject& original, GameObject* parent, const Vec3* position,
                                   const Quat* rotation) {
    std::map<RefKey, RefKey> map;
    // Cloned at the top level first: if parent lies inside the original, linking the copy there
    // now would add to a child list that cloneTree is still walking.
    GameObject& root = cloneTree(original, nullptr, map);
    std::vector<GameObject*> tree;
    collectTree(root, tree);
    RefRemapper remap(&map);
    for (GameObject* g : tree)
        for (auto& c : g->components_) c->remapRefs(remap);
    if (parent) {
        unlinkChild(root);
        linkChild(root, parent);
    }
    if (position) root.setPosition(*position);
    if (rotation) root.setRotation(*rotation);
    refreshActive(root);
    return root;
}

GameObject& World::instantiate(const GameObject& original, GameObject* parent) {
    return instantiateTree(original, parent, nullptr, nullptr);
}

GameObject& World::instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               GameObject* parent) {
    return instantiateTree(original, parent, &position, &rotation);
}

void World::attachComponent(GameObject& owner, std::unique_ptr<Component> c) {
    // Moving the pointer into components_ does not move the component, so this reference stays
    // good.
    Component& comp = *c;
    comp.owner_ = &owner;
    registerObject(comp);
    owner.components_.push_back(std::move(c));
    ++owner.componentsVersion_;
    if (!runs()) return;
    // Listed whether active or not, since runUpdates checks that every frame. The index lets
    // destroyComponentNow clear the entry without a search.
    if (auto* b = dynamic_cast<Behaviour*>(&comp); b && b->hasUpdate()) {
        b->updateIndex_ = updateList_.size();
        updateList_.push_back(b);
    }
    if (owner.activeInHierarchy_) activateComponent(comp);
}

// --- hierarchy and activity -------------------------------------------------------------

std::vector<GameObject*>& World::siblingsOf(const GameObject& obj) {
    return obj.parent_ ? obj.parent_->children_ : roots_;
}

bool World::holdsWriters(const GameObject& g) {
    if (g.transform_->writers > 0) return true;
    for (const GameObject* c : g.children_)
        if (holdsWriters(*c)) return true;
    return false;
}

// The object must be in no list yet (new, or just unlinked), or it would end up in two. The
// transform's parent pointer is kept in step with the object's.
void World::linkChild(GameObject& obj, GameObject* parent) {
    // Counts such links as they are made; unlinkChild does not lower it.
    if (parent && holdsWriters(obj)) ++writerLinks_;
    obj.parent_ = parent;
    obj.transform_->parent = parent ? parent->transform_ : nullptr;
    (parent ? parent->children_ : roots_).push_back(&obj);
    if (parent) ++parent->childrenVersion_;
}

// Leaves the object in no list, not even roots_, so the caller must link it again or destroy it.
// The order of the remaining siblings is kept.
void World::unlinkChild(GameObject& obj) {
    auto& sib = siblingsOf(obj);
    sib.erase(std::remove(sib.begin(), sib.end(), &obj), sib.end());
    if (obj.parent_) ++obj.parent_->childrenVersion_;
    obj.parent_ = nullptr;
    obj.transform_->parent = nullptr;
}

void World::refreshActive(GameObject& obj) {
    bool desired = obj.activeSelf_ && (obj.parent_ ? obj.parent_->activeInHierarchy_ : true);
    applyActive(obj, desired);
}

// Brings an object and its subtree to the given state. Where the state already matches, the whole
// subtree is skipped: a child that is off by its own flag is not touched when its parent goes off.
void World::applyActive(GameObject& obj, bool active) {
    if (obj.activeInHierarchy_ == active || obj.isDestroyed()) return;
    obj.activeInHierarchy_ = active;
    // References instead of pointers, as a callback may add or destroy components while this loop
    // runs.
    std::vector<Ref<Component>> comps;
    comps.reserve(obj.components_.size());
    for (auto& c : obj.components_) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.get();
        // If a callback switched the object back, the nested call has already dealt with its
        // components, and going on would undo that.
        if (!c || obj.activeInHierarchy_ != active) continue;
        active ? activateComponent(*c) : deactivateComponent(*c);
    }
    std::vector<ObjectRef> kids(obj.children_.begin(), obj.children_.end());
    // A child that a callback moved to another parent no longer takes its state from here.
    for (auto& k : kids)
        if (GameObject* ch = k.get(); ch && ch->parent_ == &obj) applyActive(*ch, ch->activeSelf_ && obj.activeInHierarchy_);
}

// Runs awake once in a component's life, even for a disabled one, then onEnable if it is enabled,
// then queues its start.
void World::activateComponent(Component& c) {
    if (!runs() || c.isDestroyed()) return;
    if (!c.awoken_) {
        // Set before the call, so that an activation from within awake does not run it again.
        c.awoken_ = true;
        c.awake();
    }
    // awake may have destroyed the component or switched its object off.
    if (c.isDestroyed() || !c.owner_->activeInHierarchy_) return;
    if (c.enabled_ && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        c.onEnable();
    }
    // Switching off and on before the first start queues it twice; runStarts drops the second by
    // started_.
    if (auto* b = dynamic_cast<Behaviour*>(&c); b && !b->started_ && b->enabled_) pendingStart_.emplace_back(b);
}

// enabledCalled_ pairs the callbacks: onDisable runs only after an onEnable. Routines stop here,
// but scheduled calls stay until the behaviour is destroyed or they are cancelled.
void World::deactivateComponent(Component& c) {
    if (!runs()) return;
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.onDisable();
    }
    if (auto* b = dynamic_cast<Behaviour*>(&c)) routines_.stopAll(*b);
}

// Disabling a component alone runs onDisable but, unlike switching off its object, leaves its
// routines running.
void World::componentEnabledChanged(Component& c) {
    if (!runs() || c.isDestroyed() || !c.owner_->activeInHierarchy_) return;
    if (c.enabled_) {
        activateComponent(c);
    } else if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.onDisable();
    }
}

void World::dontDestroyOnLoad(GameObject& obj) {
    // A scene load looks at persistent_ on top-level objects only, so the object must become one.
    if (obj.parent_) obj.setParent(nullptr, true);
    obj.persistent_ = true;
}

// --- destruction --------------------------------------------------------------------------

void World::destroy(GameObject& obj) {
    if (obj.isDestroyed() || obj.pendingDestroy_) return;
    if (!runs()) {
        destroyImmediate(obj);
        return;
    }
    // The object stays alive and usable until runDestruction at the end of the frame; the flag
    // makes further requests harmless.
    obj.pendingDestroy_ = true;
    destroyQueue_.emplace_back(&obj);
}

void World::destroy(GameObject& obj, double delay) {
    if (delay <= 0) {
        destroy(obj);
        return;
    }
    // Counted in game time, so the time scale stretches the delay: asked at 10 with a delay of
    // 2.5, it is due at 12.5. The serial keeps requests with the same due time in order.
    delayedDestroy_.emplace(DueKey{time_.time + delay, callSerial_++}, ObjectRef(&obj));
}

void World::destroy(Component& c) {
    if (c.isDestroyed()) return;
    if (!runs()) {
        destroyImmediate(c);
        return;
    }
    // Needs no pending flag: when a component is queued twice, the second reference finds nothing.
    componentDestroyQueue_.emplace_back(&c);
}

// Runs the last callbacks and gives up the slot, but leaves freeing the memory to the caller. With
// objectGoing, destroyImmediate has already run onDisable across the tree. A component that never
// awoke gets no onDestroy.
void World::destroyComponentNow(Component& c, bool objectGoing) {
    if (!objectGoing && c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.onDisable();
    }
    if (c.awoken_) c.onDestroy();
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        routines_.stopAll(*b);
        cancelCalls(*b);
        // Cleared, not erased, because runUpdates may be walking the list; runDestruction closes
        // the gap. The comparison matters for a behaviour that was never listed, whose index may
        // be another's.
        if (b->updateIndex_ < updateList_.size() && updateList_[b->updateIndex_] == b)
            updateList_[b->updateIndex_] = nullptr;
    }
    c.destroyed_ = true;
    releaseSlot(c);
}

void World::destroyImmediate(Component& c) {
    if (c.isDestroyed()) return;
    GameObject& owner = *c.owner_;
    destroyComponentNow(c, false);
    auto& v = owner.components_;
    // This frees the component, so c must not be used afterwards.
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p.get() == &c; }), v.end());
    ++owner.componentsVersion_;
}

// Works in passes over the tree: onDisable for all, then onDestroy for all, and only then is
// memory freed, so an onDestroy can still reach the other objects of the tree.
void World::destroyImmediate(GameObject& obj) {
    if (obj.isDestroyed()) return;
    std::vector<GameObject*> tree;
    collectTree(obj, tree);
    if (obj.activeInHierarchy_ && runs()) {
        for (GameObject* g : tree) {
            if (!g->activeInHierarchy_) continue;
            for (auto& c : g->components_)
                if (!c->isDestroyed()) deactivateComponent(*c);
        }
    }
    // All are marked before the first onDestroy, so a callback that destroys one of them again
    // returns at once and the pointers in tree stay valid.
    for (GameObject* g : tree) g->destroyed_ = true;
    for (GameObject* g : tree)
        for (auto& c : g->components_)
            if (!c->isDestroyed()) destroyComponentNow(*c, true);
    // Only the top object leaves a list that survives; the others are linked within the tree.
    unlinkChild(obj);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject* g = *it;
        // Read before the reset at the end of this loop, which frees the object.
        uint32_t index = g->refKey().index;
        unindexTag(*g);
        releaseSlot(*g);
        freeTransform(g->transform_);
        g->transform_ = nullptr;
        owned_[index].reset();
    }
    objectCount_ -= tree.size();
}

void World::runDestruction() {
    // Entries are sorted by due time, so the first one still in the future ends the loop. Those
    // due join the ordinary queue and go in this same pass.
    while (!delayedDestroy_.empty() && delayedDestroy_.begin()->first.first <= time_.time + kDueEpsilon) {
        ObjectRef r = delayedDestroy_.begin()->second;
        delayedDestroy_.erase(delayedDestroy_.begin());
        if (GameObject* g = r.get()) destroy(*g);
    }
    // Repeats until both queues are empty, as an onDestroy may queue more. Each batch is moved out
    // first, so such additions do not disturb the walk.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& r : comps)
            if (Component* c = r.get()) destroyImmediate(*c);
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& r : objs)
            if (GameObject* g = r.get()) destroyImmediate(*g);
    }
    // Compact the every-frame list now that nothing iterates it.
    size_t out = 0;
    // Keeps the order and renumbers: of A, null, C the last moves from index 2 to 1.
    for (size_t i = 0; i < updateList_.size(); ++i) {
        if (Behaviour* b = updateList_[i]) {
            b->updateIndex_ = out;
            updateList_[out++] = b;
        }
    }
    updateList_.resize(out);
}

// --- finding ---------------------------------------------------------------------------------

namespace {
// Visits an object, then its descendants, then its next sibling. With activeOnly an inactive
// object hides its whole subtree.
template <class Pred>
GameObject* findFirst(const std::vector<GameObject*>& level, bool activeOnly, Pred& pred) {
    for (GameObject* g : level) {
        if (activeOnly && !g->activeInHierarchy()) continue;
        if (pred(*g)) return g;
        if (GameObject* d = findFirst(g->children(), activeOnly, pred)) return d;
    }
    return nullptr;
}
}  // namespace

// A list is in the order of tagging, not of the hierarchy, which is why the searches by tag
// compare positions.
void World::indexTag(GameObject& g) {
    if (g.tag_.empty()) return;
    auto it = tagIndex_.find(std::string_view(g.tag_));
    if (it == tagIndex_.end()) it = tagIndex_.emplace(g.tag_, std::vector<GameObject*>{}).first;
    it->second.push_back(&g);
}

// The object must be listed under the tag it has now, so this has to run before tag_ changes.
void World::unindexTag(GameObject& g) {
    if (g.tag_.empty()) return;
    auto it = tagIndex_.find(std::string_view(g.tag_));
    if (it == tagIndex_.end()) return;
    auto& v = it->second;
    v.erase(std::find(v.begin(), v.end(), &g));
}

// Orders objects as findFirst meets them. With A and B under R, and X under A, the chains R-A-X
// and R-B part at A and B; A comes first among the siblings, so X is before B.
bool World::hierarchyBefore(const GameObject& a, const GameObject& b) const {
    if (&a == &b) return false;
    // Chains from the top level down to each object.
    std::vector<const GameObject*> ca, cb;
    for (const GameObject* g = &a; g; g = g->parent()) ca.push_back(g);
    for (const GameObject* g = &b; g; g = g->parent()) cb.push_back(g);
    auto ia = ca.rbegin(), ib = cb.rbegin();
    while (ia != ca.rend() && ib != cb.rend() && *ia == *ib) ++ia, ++ib;
    if (ia == ca.rend()) return true;   // a is an ancestor of b
    if (ib == cb.rend()) return false;  // b is an ancestor of a
    const std::vector<GameObject*>& level = (*ia)->parent() ? (*ia)->parent()->children() : roots_;
    for (const GameObject* g : level) {
        if (g == *ia) return true;
        if (g == *ib) return false;
    }
    return false;
}

GameObject* World::findWithTag(std::string_view tag) const {
    auto it = tagIndex_.find(tag);
    if (it == tagIndex_.end()) return nullptr;
    GameObject* first = nullptr;
    for (GameObject* g : it->second)
        if (g->activeInHierarchy() && (!first || hierarchyBefore(*g, *first))) first = g;
    return first;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    auto it = tagIndex_.find(tag);
    if (it == tagIndex_.end()) return out;
    for (GameObject* g : it->second)
        if (g->activeInHierarchy()) out.push_back(g);
    std::sort(out.begin(), out.end(), [this](const GameObject* a, const GameObject* b) { return hierarchyBefore(*a, *b); });
    return out;
}

GameObject* World::find(std::string_view name) const {
    auto pred = [&](const GameObject& g) { return g.name() == name; };
    return findFirst(roots_, true, pred);
}

GameObject* World::findIncludingInactive(std::string_view name) const {
    auto pred = [&](const GameObject& g) { return g.name() == name; };
    return findFirst(roots_, false, pred);
}

// --- frames -------------------------------------------------------------------------------------

PreferencesStore& World::preferences() {
    // Without a store that was handed in, the world makes one in memory at the first request and
    // keeps it, so later calls see the same values.
    if (preferences_) return *preferences_;
    if (!memoryPreferences_) memoryPreferences_ = std::make_unique<PreferencesStore>(PreferencesStore::inMemory());
    return *memoryPreferences_;
}

WorkerPool& World::workers() {
    // The world's own pool is made on first use, so a world that never asks starts no threads.
    if (workers_) return *workers_;
    if (!ownWorkers_) ownWorkers_ = std::make_unique<WorkerPool>(0);
    return *ownWorkers_;
}

// A negative scale becomes 0, so game time can stand still but not run backwards.
void World::setTimeScale(float s) { time_.timeScale = std::max(0.0f, s); }

void World::postFocus(bool hasFocus) { appEvents_.emplace_back(true, hasFocus); }
void World::postPause(bool paused) { appEvents_.emplace_back(false, paused); }

// Collects first and calls afterwards, as fn may change the tree. A behaviour destroyed meanwhile
// is skipped, one disabled meanwhile is still called, and one created meanwhile is not.
void World::forEachBehaviour(const std::function<void(Behaviour&)>& fn) {
    std::vector<Ref<Behaviour>> all;
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
        if (!g.activeInHierarchy()) return;
        for (auto& c : g.components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->enabled() && !b->isDestroyed()) all.emplace_back(b);
        for (GameObject* ch : g.children()) walk(*ch);
    };
    for (GameObject* r : std::vector<GameObject*>(roots_)) walk(*r);
    for (auto& r : all)
        if (Behaviour* b = r.get()) fn(*b);
}

void World::deliverAppEvents() {
    // Moved out first, so an event posted by a handler waits for the next frame.
    auto events = std::move(appEvents_);
    appEvents_.clear();
    for (auto [isFocus, value] : events) {
        forEachBehaviour([&, isFocus = isFocus, value = value](Behaviour& b) {
            isFocus ? b.onApplicationFocus(value) : b.onApplicationPause(value);
        });
    }
}

void World::runFixedSteps() {
    fixedAccumulator_ += time_.deltaTime;
    // Time left over carries into the next frame: with a step of 0.02, a frame of 0.05 runs two
    // steps and keeps 0.01. The small tolerance keeps rounding from delaying a step that is due.
    while (fixedAccumulator_ >= Time::fixedDeltaTime - 1e-7) {
        fixedAccumulator_ -= Time::fixedDeltaTime;
        for (size_t i = 0; i < services_.size(); ++i) services_[i]->fixedStep(Time::fixedDeltaTime);
    }
}

void World::runStarts() {
    // Start-ups may create objects whose start-ups are due too; a bound stops a runaway chain.
    for (int round = 0; round < 64 && !pendingStart_.empty(); ++round) {
        auto due = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto& r : due) {
            Behaviour* b = r.get();
            if (!b || b->started_ || !b->isActiveAndEnabled()) continue;  // re-queued when enabled
            // Set before the call, so that disabling and enabling itself within start does not
            // queue it again.
            b->started_ = true;
            b->start();
        }
    }
}

void World::runUpdates() {
    // The size is taken once, so behaviours added by an update begin next frame. Going by index
    // stays valid when the list grows, and an entry is null when its behaviour was destroyed.
    const size_t n = updateList_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = updateList_[i];
        if (b && b->started_ && b->isActiveAndEnabled()) b->update();
    }
}

void World::scheduleCall(Behaviour& target, std::string_view op, double delay, double period) {
    ClassInfo::OpFn fn = target.classInfo().findOp(op);
    if (!fn) {
        std::fprintf(stderr, "engine: %s has no operation named \"%.*s\"\n", target.classInfo().name().c_str(),
                     static_cast<int>(op.size()), op.data());
        assert(false && "scheduled call of an unknown operation");
        return;
    }
    // A negative delay counts as 0, and a period of 0 or less means a single call. Equal due times
    // run in the order they were scheduled, by the serial.
    calls_.emplace(DueKey{time_.time + std::max(0.0, delay), callSerial_++},
                   PendingCall{Ref<Behaviour>(&target), fn, std::string(op), period > 0 ? period : 0});
}

// An empty op cancels all of the target's calls. Keys are compared without resolving them.
void World::cancelCalls(const Behaviour& target, std::string_view op) {
    for (auto it = calls_.begin(); it != calls_.end();) {
        bool match = it->second.target.key() == target.refKey() && (op.empty() || it->second.op == op);
        it = match ? calls_.erase(it) : std::next(it);
    }
}

bool World::hasPendingCall(const Behaviour& target, std::string_view op) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](auto& e) {
        return e.second.target.key() == target.refKey() && e.second.op == op;
    });
}

void World::runCalls() {
    const uint64_t limit = callSerial_;  // calls scheduled during this pass wait for a later frame
    std::vector<std::pair<DueKey, PendingCall>> later;
    while (!calls_.empty()) {
        auto it = calls_.begin();
        if (it->first.first > time_.time + kDueEpsilon) break;
        DueKey key = it->first;
        PendingCall call = std::move(it->second);
        calls_.erase(it);
        // Without this, an operation that schedules itself with no delay would keep the loop going
        // for ever.
        if (key.second >= limit) {
            later.emplace_back(key, std::move(call));
            continue;
        }
        Behaviour* b = call.target.get();
        if (!b) continue;
        // The next time counts from the due time, not from now, so it does not drift: due at 1.0
        // with a period of 0.5 and run at 1.02, it is next due at 1.5. Its new serial is past the
        // limit, so it runs at most once a frame. It is put back before the call, so the operation
        // can cancel it.
        if (call.period > 0) calls_.emplace(DueKey{key.first + call.period, callSerial_++}, call);
        (b->*call.fn)();
    }
    // The old keys are kept, and with them the order.
    for (auto& [k, c] : later) calls_.emplace(k, std::move(c));
}

namespace {
// Times the stages of one frame when a driver asked for it (World::setStageTimes).
class StageClock {
public:
    explicit StageClock(FrameStageTimes* out) : out_(out) {
        if (out_) last_ = std::chrono::steady_clock::now();
    }
    // Measures from the previous done(), so the calls must follow the order of the stages.
    void done(FrameStageTimes::Stage s) {
        if (!out_) return;
        const auto now = std::chrono::steady_clock::now();
        out_->ms[s] = std::chrono::duration<double, std::milli>(now - last_).count();
        last_ = now;
    }

private:
    FrameStageTimes* out_;
    std::chrono::steady_clock::time_point last_{};
};
}  // namespace

void World::step(float realDelta) {
    if (!runs()) return;
    using S = FrameStageTimes;
    StageClock clock(stageTimes_);
    ++time_.frameCount;
    // 1. app events and input
    deliverAppEvents();
    // Input is handled before time advances, so services still see the last frame's time here.
    // Going by index allows a service to be added during the loop.
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->frame(FramePhase::Input);
    // 2. time
    float real = std::clamp(realDelta, 0.0f, time_.maximumDeltaTime);
    // A long stall counts as maximumDeltaTime at most, which also bounds the physics steps that
    // follow.
    time_.unscaledDeltaTime = real;
    time_.unscaledTime += real;
    time_.deltaTime = real * time_.timeScale;
    time_.time += time_.deltaTime;
    routines_.setNow(time_.time);
    clock.done(S::Events);
    // 3. start-ups, 4. physics, 5. every frame
    runStarts();
    clock.done(S::Starts);
    runFixedSteps();
    clock.done(S::Physics);
    runUpdates();
    clock.done(S::Updates);
    // 6. routines, 7. scheduled calls
    routines_.resumeDue(time_.time);
    clock.done(S::Routines);
    runCalls();
    clock.done(S::Calls);
    // 8-10. services
    constexpr std::pair<FramePhase, S::Stage> kPhases[] = {
        {FramePhase::Tweens, S::Tweens}, {FramePhase::Navigation, S::Navigation}, {FramePhase::Late, S::Late}};
    // Every service finishes one phase before any begins the next.
    for (auto [phase, stage] : kPhases) {
        for (size_t i = 0; i < services_.size(); ++i) services_[i]->frame(phase);
        clock.done(stage);
    }
    // 11. destruction
    runDestruction();
    // 12. scene load
    if (!pendingScene_.empty()) {
        // Taken out first, so a loadScene made while this scene is built or announced is kept for
        // the next frame.
        std::string name = std::move(pendingScene_);
        pendingScene_.clear();
        performSceneLoad(name);
    }
    input_ = FrameInput{};
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->endFrame();
    // This stage therefore includes a scene load and the services' endFrame.
    clock.done(S::Destruction);
}

// --- scenes ----------------------------------------------------------------------------------------

void World::registerScene(std::string name, SceneBuilder builder) { scenes_[std::move(name)] = std::move(builder); }

bool World::hasScene(std::string_view name) const { return scenes_.count(std::string(name)) != 0; }

// An unknown name fails here, at the caller, and not at the end of the frame. Of several requests
// in one frame the last one counts.
void World::loadScene(std::string_view name) {
    if (!hasScene(name)) throw std::invalid_argument("engine: no scene named \"" + std::string(name) + "\"");
    pendingScene_ = std::string(name);
}

// Frees the old scene's objects before it returns, so it must not be called from the code of one
// of them.
void World::loadSceneNow(std::string_view name) {
    if (!hasScene(name)) throw std::invalid_argument("engine: no scene named \"" + std::string(name) + "\"");
    performSceneLoad(std::string(name));
}

void World::performSceneLoad(const std::string& name) {
    // Held as references, since an onDestroy may take another root with it.
    std::vector<ObjectRef> doomed;
    for (GameObject* r : roots_)
        if (!r->persistent_) doomed.emplace_back(r);
    for (auto& r : doomed)
        if (GameObject* g = r.get()) destroyImmediate(*g);
    // Comes before the build, so what the builder schedules counts from 0.
    restartGameTime();
    activeScene_ = name;
    ++sceneLoads_;
    if (beforeSceneBuild_) beforeSceneBuild_(name);
    SceneBuilder build = scenes_.at(name);  // a copy: the builder may register scenes
    build(*this);
    // Reaches the objects that survived the load as well as the new ones.
    forEachBehaviour([&](Behaviour& b) { b.onSceneLoaded(name); });
}

// Every scene's game time starts at 0, with the physics steps in phase, as in a world that has run
// nothing before: a battle loaded after the menus or another battle runs exactly as a battle in a
// fresh world (game time is a double summed from float frame lengths, so its rounding depends on
// where it starts). What the surviving objects wait for keeps the time it has left.
void World::restartGameTime() {
    const double by = time_.time;
    fixedAccumulator_ = 0;
    if (by == 0) return;
    time_.time = 0;
    routines_.shiftClock(by);
    // A map's keys cannot be changed in place, so the queue is rebuilt. With 100 on the clock, a
    // call due at 102.5 becomes due at 2.5; the serials stay, so ties keep their order.
    auto shifted = [by](auto& queue) {
        std::remove_reference_t<decltype(queue)> moved;
        for (auto& [key, value] : queue) moved.emplace(DueKey{key.first - by, key.second}, std::move(value));
        queue.swap(moved);
    };
    shifted(calls_);
    shifted(delayedDestroy_);
}

}  // namespace engine
