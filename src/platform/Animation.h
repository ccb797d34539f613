#pragma once
// Animation clocks for scene objects. Poses themselves are the client's business: the engine
// keeps which state or clip is playing and how far it has got, in game time, so that game
// code (attack timing, hit frames) and the client read the same numbers.
//
// Both components register with the world's AnimationService while they are active and
// enabled; the service advances every registered clock once per frame in the Late phase.
// A clone starts with a fresh clock and registers on its own; components in a template
// world never register.

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/World.h"

namespace engine {

class AnimationService;

/// A clock the service advances every frame: clip seconds played, the game time they are
/// counted up to, and the rate they are counted at.
struct AnimationClock {
    double time = 0;
    double last = 0;
    double rate = 1;
};

/// A clip of content data: a name and a length in seconds.
struct AnimationClip {
    std::string name;   ///< as authored, e.g. "Footman_Attack"
    float length = 0;   ///< seconds at speed 1; 0 or less: a single pose
    bool loop = false;  ///< whether playback wraps at the end
};

/// A named state of an animation controller; it plays one clip, named by `clip`.
struct AnimatorState {
    std::string name;  ///< what play() is called with
    std::string clip;  ///< name of a clip in Animator::clips
};

/// An animation controller: named states, each playing one clip, with one current state.
class Animator : public ComponentImpl<Animator, Component> {
public:
    std::vector<AnimationClip> clips;    ///< the controller's clips, in controller order
    std::vector<AnimatorState> states;   ///< the controller's states
    std::string defaultState;            ///< entered when the component awakes; empty: none

    Animator() = default;
    Animator(const Animator&) = default;  // a copy is not registered anywhere (see Runtime)
    ~Animator() override;

    /// Clock rate relative to game time; negative or non-finite counts as 0.
    float speed() const { return speed_; }
    void setSpeed(float s);

    /// The clips in controller order (the game looks up e.g. the first "Attack" clip here).
    const std::vector<AnimationClip>& animationClips() const { return clips; }
    /// The first clip whose name contains `part`, or nullptr.
    const AnimationClip* findClipContaining(std::string_view part) const;

    /// Switches to the state at once and restarts its clock at 0, also when it is already the
    /// current state (a second attack replays the swing). An unknown name changes nothing and
    /// is reported on stderr once per name per world.
    void play(std::string_view stateName);
    /// The current state's name; empty before any state has been entered.
    const std::string& currentStateName() const { return rt_.state; }
    /// Where the current state stands in `states`; kNoState before any state has been entered.
    /// A reader that has named the states once can follow the state by this number alone.
    static constexpr size_t kNoState = static_cast<size_t>(-1);
    size_t currentStateIndex() const { return rt_.state.empty() ? kNoState : rt_.stateIndex; }
    /// Whether `stateName` is the current state (a finished non-looping clip still counts).
    bool isPlaying(std::string_view stateName) const { return !rt_.state.empty() && rt_.state == stateName; }
    /// The current state's clip, or nullptr when there is no state or its clip is missing.
    const AnimationClip* currentClip() const;
    /// Seconds of game time (times speed) the current state has played, as of the last animation update.
    float stateTime() const { return static_cast<float>(clock().time); }
    /// stateTime / clip length: looping clips wrap into [0, 1), others stop at 1. 0 without a clip.
    float normalizedTime() const;

    /// Enters defaultState (when set).
    void awake() override;
    /// Registers with the world's AnimationService; time spent disabled is not counted.
    void onEnable() override;
    /// Leaves the service; the clock holds.
    void onDisable() override;

private:
    friend class AnimationService;
    // The clock: the service's while registered, else the one held here.
    AnimationClock& clock();
    const AnimationClock& clock() const { return const_cast<Animator*>(this)->clock(); }
    void restartClock();

    float speed_ = 1;
    // Playback state; a copy (a clone) starts fresh rather than inheriting the original's.
    struct Runtime {
        std::string state;
        int clip = -1;         // index into clips, -1: none
        size_t stateIndex = 0;  // where the current state was found in states
        AnimationClock held;   // clip seconds played in the current state, while not registered
        size_t listIndex = static_cast<size_t>(-1);
        AnimationService* service = nullptr;  // while registered
        Runtime() = default;
        Runtime(const Runtime&) : Runtime() {}
        Runtime& operator=(const Runtime&) = delete;
    };
    Runtime rt_;
};

/// A single looping clip that plays while the component is active and enabled; it holds its
/// position while disabled and carries on from there when enabled again.
class SimpleAnimation : public ComponentImpl<SimpleAnimation, Component> {
public:
    AnimationClip clip{{}, 1.0f, true};  ///< the clip; a non-looping one holds its last pose at the end

    /// Position in the clip, seconds of game time: wraps for a looping clip, stops at its length otherwise.
    float time() const;
    /// Whether the clip is advancing: active and enabled, and looping or not yet at its end.
    bool isPlaying() const;

    /// Registers with the world's AnimationService and carries on from the held position.
    void onEnable() override;
    /// Leaves the service; the position holds.
    void onDisable() override;

    SimpleAnimation() = default;
    SimpleAnimation(const SimpleAnimation&) = default;  // not registered (see Runtime)
    ~SimpleAnimation() override;

private:
    friend class AnimationService;
    AnimationClock& clock();
    const AnimationClock& clock() const { return const_cast<SimpleAnimation*>(this)->clock(); }

    struct Runtime {
        AnimationClock held;  // seconds played (rate 1), while not registered
        size_t listIndex = static_cast<size_t>(-1);
        AnimationService* service = nullptr;
        Runtime() = default;
        Runtime(const Runtime&) : Runtime() {}
        Runtime& operator=(const Runtime&) = delete;
    };
    Runtime rt_;
};

/// Advances the clocks of every active and enabled Animator and SimpleAnimation of a world,
/// once per frame in the Late phase. The clocks of registered components live here, side by
/// side, so a frame costs one pass over a flat array of clocks (the components themselves are
/// not touched); nothing at all while game time stands still.
class AnimationService : public Service {
public:
    explicit AnimationService(World& world) : world_(world) {}

    /// Late phase: advances every registered clock to the frame's game time.
    void frame(FramePhase phase) override;

    /// Animators currently advanced by this service.
    size_t animatorCount() const { return animators_.size(); }
    /// Simple animations currently advanced by this service.
    size_t simpleAnimationCount() const { return simple_.size(); }
    /// True the first time `key` is reported in this world, so each content error prints once.
    bool firstReport(std::string_view key);

    ~AnimationService() override;

private:
    friend class Animator;
    friend class SimpleAnimation;
    // Registered components of one kind and their clocks, index for index.
    template <class T>
    struct List {
        std::vector<T*> owners;
        std::vector<AnimationClock> clocks;
        size_t size() const { return owners.size(); }
    };
    template <class T>
    void add(List<T>& list, T& c);
    template <class T>
    static void remove(List<T>& list, T& c);

    World& world_;
    List<Animator> animators_;
    List<SimpleAnimation> simple_;
    std::set<std::string, std::less<>> reported_;
    double lastNow_ = -1;
};

}  // namespace engine
