#pragma once
// The world: every scene object of the running game, the frame loop, game time, timed
// routines, scheduled calls, deferred destruction, scenes and the engine services.
//
// One frame (World::step), in this order:
//   1. app events (focus, pause) to every behaviour; services' Input phase (pointer events)
//   2. game time advances by real delta (capped) x time scale
//   3. start-ups due (objects active and enabled for the first time)
//   4. fixed physics steps of 0.02 s of game time (services' fixedStep: trigger reports)
//   5. every-frame call-ins (update) in creation order
//   6. timed routines whose wait has ended, then routines waiting for the next frame
//   7. scheduled calls that are due, in due order
//   8. services' Tweens phase
//   9. services' Navigation phase (agents move, transforms written back)
//  10. services' Late phase (animation clocks, audio, one-shot effects)
//  11. delayed destructions that are due, then deferred destruction
//  12. a pending scene load
// Objects created during a frame get their start-up in the next frame's step 3 (or later
// in the same step 3 when created by another start-up), before any trigger report can reach
// them: a unit is always started before a hazard can kill it.
//
// Ties: whatever falls in the same frame, or the same physics step, goes in creation order, the
// oldest first: every-frame call-ins in the order their behaviours were added; trigger reports by
// the volume's collider, then the other collider (PhysicsService); routines whose waits end in the
// same frame by wake time, then in the order the waits began (a routine's first wait begins when
// its owner starts it); scheduled calls by due time, then in the order they were scheduled. So
// what was made first acts first, and a game that wants to choose who wins a tie chooses what it
// makes first.
//
// A world of kind Templates never runs: it stores object templates (trees that are cloned
// into the running world) and delivers no call-ins.
//
// One running world is one game: its scenes, the objects that survive scene loads (they stay in
// this world, only out of the scenes' reach), its services, its generator, its preferences, the
// worker pool it is handed and its own state (local<T>: the managers' single instances and what
// the menus remember between scenes). Nothing of a game lives outside its world, so two worlds in
// one process, stepped in turn or on two threads, run the same as each does alone. What worlds
// share is read-only: content templates and navmeshes built once.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/GameObject.h"
#include "platform/GlobalRandom.h"
#include "platform/RoutineScheduler.h"

namespace engine {

namespace detail {
// One per type, for its address only: the key of a world's own T (World::local).
template <class T>
inline constexpr char kLocalKey = 0;
}  // namespace detail

class PreferencesStore;
class TransformAccess;
class WorkerPool;

/// The frame's clocks. Times are seconds.
struct Time {
    double time = 0;                ///< game time since the current scene was loaded
    float deltaTime = 0;            ///< game-time length of this frame
    double unscaledTime = 0;        ///< real time since the world started
    float unscaledDeltaTime = 0;    ///< real length of this frame (after the cap)
    float timeScale = 1;            ///< global time scale; 0 freezes everything that counts game time
    uint64_t frameCount = 0;        ///< frames stepped so far
    static constexpr float fixedDeltaTime = 0.02f;  ///< one physics step of game time
    float maximumDeltaTime = 1.0f / 3.0f;            ///< a longer real frame counts as this long
};

/// Where a service runs in the frame (see the frame order above).
enum class FramePhase { Input, Tweens, Navigation, Late };

/// An engine facility owned by the world (navigation, physics, tweens, audio, UI...).
class Service {
public:
    virtual ~Service() = default;
    /// One physics step of `dt` seconds of game time.
    virtual void fixedStep(float dt) { (void)dt; }
    /// Once per frame at each phase.
    virtual void frame(FramePhase phase) { (void)phase; }
    /// After every frame, when per-frame input is cleared.
    virtual void endFrame() {}

protected:
    /// The transform table of `w`'s objects and its change counters, for services that read or
    /// write many transforms at once (see TransformAccess.h, which defines it).
    static TransformAccess transformAccess(World& w);
};

/// Where one frame's time went, stage by stage (benchmarks): a driver hands the world one with
/// World::setStageTimes, and every step writes that frame's times into it.
struct FrameStageTimes {
    enum Stage : uint8_t { Events, Starts, Physics, Updates, Routines, Calls, Tweens, Navigation, Late, Destruction, Count };
    static constexpr const char* kNames[Count] = {"events",  "starts", "physics",    "updates", "routines",
                                                  "calls",   "tweens", "navigation", "late",    "destruction"};
    double ms[Count] = {};  ///< the last frame's, milliseconds of real time
};

/// Input that holds for one frame; the driver (client or headless tool) fills it before step().
struct FrameInput {
    bool backKeyDown = false;  ///< the back key (Escape) went down this frame
};

class World {
public:
    enum class Kind { Running, Templates };

    explicit World(Kind kind = Kind::Running);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Kind kind() const { return kind_; }
    bool runs() const { return kind_ == Kind::Running; }

    // --- objects ----------------------------------------------------------------
    /// A new empty active object at the origin, at the top level or under `parent`.
    GameObject& createObject(std::string name = "GameObject", GameObject* parent = nullptr);
    /// A clone of `original` (from any world) with every component and field; references that
    /// pointed inside the original's tree point into the clone. Placed at a world position and
    /// rotation, under `parent` if given.
    GameObject& instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            GameObject* parent = nullptr);
    /// A clone that keeps the original's local position, rotation and scale under `parent`.
    GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
    /// Destroys at the end of this frame (the object stays usable until then).
    void destroy(GameObject& obj);
    /// Destroys once `delay` seconds of game time have passed.
    void destroy(GameObject& obj, double delay);
    /// Removes a component at the end of this frame.
    void destroy(Component& c);
    /// Destroys now: onDisable, onDestroy, routines and scheduled calls dropped, references go stale.
    void destroyImmediate(GameObject& obj);
    void destroyImmediate(Component& c);
    /// Marks a top-level object (its whole tree) to survive scene loads; a child is moved to the top level first.
    void dontDestroyOnLoad(GameObject& obj);
    bool survivesSceneLoad(const GameObject& obj) const { return obj.root().persistent_; }

    /// First active object with the tag (hierarchy order), or nullptr. Looks in the world's tag
    /// index: costs the number of objects carrying the tag, not the size of the tree.
    GameObject* findWithTag(std::string_view tag) const;
    /// Every active object with the tag, in hierarchy order.
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    /// Whether `a` comes before `b` in hierarchy order (top-level objects in order, each followed
    /// by its children's trees in order).
    bool hierarchyBefore(const GameObject& a, const GameObject& b) const;
    /// First active object with the name (hierarchy order), or nullptr.
    GameObject* find(std::string_view name) const;
    /// First object with the name, active or not.
    GameObject* findIncludingInactive(std::string_view name) const;
    /// Top-level objects in order.
    const std::vector<GameObject*>& rootObjects() const { return roots_; }
    /// Live objects.
    size_t objectCount() const { return objectCount_; }
    /// Every live component of type T on active objects, in hierarchy order.
    template <class T>
    std::vector<T*> findAllOfType() const {
        std::vector<T*> out;
        for (GameObject* r : roots_) {
            auto v = r->getComponentsInChildren<T>(false);
            out.insert(out.end(), v.begin(), v.end());
        }
        return out;
    }

    // --- time and frames -----------------------------------------------------------
    const Time& time() const { return time_; }
    /// Sets the global time scale (clamped at 0 from below).
    void setTimeScale(float s);
    /// Runs one frame of `realDelta` seconds of real time.
    void step(float realDelta);
    FrameInput& input() { return input_; }
    /// From now on each step writes its stage times into `t` (owned by the caller; nullptr: no timing).
    void setStageTimes(FrameStageTimes* t) { stageTimes_ = t; }
    /// Queues an app focus change, delivered at the start of the next frame.
    void postFocus(bool hasFocus);
    /// Queues an app pause change, delivered at the start of the next frame.
    void postPause(bool paused);

    RoutineScheduler& routines() { return routines_; }

    /// The threads that share this world's per-object loops (navigation): the pool given to
    /// setWorkers, else the world's own with WorkerPool::defaultThreads(), made on first use.
    WorkerPool& workers();
    /// Uses `pool` (owned by the caller, which keeps it alive) from now on; nullptr: the world's
    /// own. Worlds stepped at once on different threads may share a pool: a loop that finds it
    /// busy runs on the caller's thread alone. A thread count never changes what a world does.
    void setWorkers(WorkerPool* pool) { workers_ = pool; }

    /// The engine's global generator, seeded from entropy when the world is made; seed it for a
    /// reproducible run.
    GlobalRandom& random() { return random_; }
    /// The preferences store in use: the one given to setPreferences, else one in memory.
    PreferencesStore& preferences();
    /// Uses `store` (owned by the caller, which keeps it alive) from now on; nullptr: back to memory.
    void setPreferences(PreferencesStore* store) { preferences_ = store; }

    // --- scheduled calls (used through Behaviour) ----------------------------------------
    void scheduleCall(Behaviour& target, std::string_view op, double delay, double period);
    void cancelCalls(const Behaviour& target, std::string_view op = {});
    bool hasPendingCall(const Behaviour& target, std::string_view op) const;
    size_t pendingCallCount() const { return calls_.size(); }

    // --- scenes ---------------------------------------------------------------------
    using SceneBuilder = std::function<void(World&)>;
    /// Registers a scene under a name; its builder creates the scene's objects.
    void registerScene(std::string name, SceneBuilder builder);
    bool hasScene(std::string_view name) const;
    /// Loads a scene at the end of this frame: every object not marked to survive is
    /// destroyed, the scene is built, then every behaviour hears onSceneLoaded.
    /// Throws std::invalid_argument for an unregistered name.
    void loadScene(std::string_view name);
    /// Loads a scene at once (between frames: start of the app, tests).
    void loadSceneNow(std::string_view name);
    const std::string& activeSceneName() const { return activeScene_; }
    /// Scene loads so far (a driver sees from it that the game loaded a scene by itself).
    uint64_t sceneLoadCount() const { return sceneLoads_; }
    /// Called with the scene's name at every load, once the old scene is gone and before the new
    /// one is built (a driver prepares what the scene's build and first frames will read).
    void setBeforeSceneBuild(std::function<void(const std::string&)> fn) { beforeSceneBuild_ = std::move(fn); }

    // --- services -------------------------------------------------------------------
    /// The world's service of type S, created on first use (S must take World& in its constructor).
    template <class S>
    S& service() {
        auto it = serviceIndex_.find(typeid(S));
        if (it != serviceIndex_.end()) return *static_cast<S*>(services_[it->second].get());
        services_.push_back(std::make_unique<S>(*this));
        serviceIndex_.emplace(typeid(S), services_.size() - 1);
        return *static_cast<S*>(services_.back().get());
    }
    /// The service if it exists, else nullptr.
    template <class S>
    S* findService() const {
        auto it = serviceIndex_.find(typeid(S));
        return it == serviceIndex_.end() ? nullptr : static_cast<S*>(services_[it->second].get());
    }

    // --- the world's own state ------------------------------------------------------------
    /// The world's own T, default-made on first use and kept as long as the world: state there is
    /// one of in each game (a manager's single-instance registration, a menu's memory), never one
    /// in the process, so that worlds side by side in one process never meet.
    template <class T>
    T& local() {
        const void* key = &detail::kLocalKey<T>;
        for (auto& [k, held] : locals_)
            if (k == key) return *static_cast<T*>(held.get());
        locals_.emplace_back(key, Local(new T(), [](void* p) { delete static_cast<T*>(p); }));
        return *static_cast<T*>(locals_.back().second.get());
    }

private:
    friend class GameObject;
    friend class TransformAccess;
    friend class Component;
    friend class Behaviour;
    friend Object* detail::resolve(const RefKey& key);

    struct PendingCall {
        Ref<Behaviour> target;
        ClassInfo::OpFn fn = nullptr;
        std::string op;
        double period = 0;  // 0: once
    };
    using DueKey = std::pair<double, uint64_t>;  // due time, order of scheduling

    Object* resolveSlot(uint32_t index, uint32_t generation) const;
    void registerObject(Object& o);
    void releaseSlot(Object& o);
    TransformSlot* newTransform();
    void freeTransform(TransformSlot* t);
    // Transform bookkeeping (GameObject's calls; the services' through TransformAccess).
    void notePositionChange() { ++positionEpoch_; }
    uint64_t nextTransformSerial() { return ++transformSerial_; }
    void noteWatchedMove() { ++watchedMoves_; }
    void indexTag(GameObject& g);
    void unindexTag(GameObject& g);
    GameObject& instantiateTree(const GameObject& original, GameObject* parent, const Vec3* position,
                                const Quat* rotation);
    GameObject& newObject(std::string name, GameObject* parent);
    GameObject& cloneTree(const GameObject& src, GameObject* parent, std::map<RefKey, RefKey>& map);
    void attachComponent(GameObject& owner, std::unique_ptr<Component> c);
    void refreshActive(GameObject& obj);
    void applyActive(GameObject& obj, bool active);
    void activateComponent(Component& c);
    void deactivateComponent(Component& c);
    void componentEnabledChanged(Component& c);
    void linkChild(GameObject& obj, GameObject* parent);
    // Whether an agent writes back some transform in g's tree (see TransformSlot::writers).
    static bool holdsWriters(const GameObject& g);
    void unlinkChild(GameObject& obj);
    std::vector<GameObject*>& siblingsOf(const GameObject& obj);
    void destroyComponentNow(Component& c, bool objectGoing);
    void forEachBehaviour(const std::function<void(Behaviour&)>& fn);

    void deliverAppEvents();
    void runFixedSteps();
    void runStarts();
    void runUpdates();
    void runCalls();
    void runDestruction();
    void performSceneLoad(const std::string& name);
    void restartGameTime();

    Kind kind_;
    uint32_t worldKey_ = 0;
    struct ObjectTag;
    SlotTable<Handle<ObjectTag>, Object*> slots_;
    std::vector<std::unique_ptr<TransformSlot[]>> transformBlocks_;  // every object's transform
    std::vector<TransformSlot*> freeTransforms_;
    std::vector<std::unique_ptr<GameObject>> owned_;  // index = slot index
    std::vector<GameObject*> roots_;
    struct TagHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Objects by tag (untagged ones are not listed), in no particular order.
    std::unordered_map<std::string, std::vector<GameObject*>, TagHash, std::equal_to<>> tagIndex_;
    size_t objectCount_ = 0;
    uint64_t nextSerial_ = 1;
    uint64_t positionEpoch_ = 0;
    uint64_t transformSerial_ = 0;
    uint64_t watchedMoves_ = 0;
    uint64_t writerLinks_ = 0;

    Time time_;
    FrameInput input_;
    FrameStageTimes* stageTimes_ = nullptr;
    double fixedAccumulator_ = 0;
    std::vector<std::pair<bool, bool>> appEvents_;  // {isFocus, value}

    RoutineScheduler routines_;
    GlobalRandom random_{GlobalRandom::seedFromEntropy()};
    PreferencesStore* preferences_ = nullptr;
    WorkerPool* workers_ = nullptr;
    std::unique_ptr<WorkerPool> ownWorkers_;
    std::unique_ptr<PreferencesStore> memoryPreferences_;
    std::vector<Behaviour*> updateList_;
    std::vector<Ref<Behaviour>> pendingStart_;
    std::multimap<DueKey, PendingCall> calls_;
    uint64_t callSerial_ = 0;
    std::multimap<DueKey, ObjectRef> delayedDestroy_;
    std::vector<ObjectRef> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;

    std::unordered_map<std::string, SceneBuilder> scenes_;
    std::string activeScene_;
    uint64_t sceneLoads_ = 0;
    std::string pendingScene_;
    std::function<void(const std::string&)> beforeSceneBuild_;

    std::vector<std::unique_ptr<Service>> services_;
    std::unordered_map<std::type_index, size_t> serviceIndex_;
    using Local = std::unique_ptr<void, void (*)(void*)>;
    std::vector<std::pair<const void*, Local>> locals_;  // few: a search beats a hash
};

}  // namespace engine
