#pragma once
// Tweens: values of scene objects driven over a span of game time (a time scale of 0 holds
// them). The service runs in the frame's Tweens phase.
//
// A tween takes its start value when it is made and measures its progress from the game time
// of that moment, so one made between frames moves in the next frame and one made during a
// frame starts from there. It writes its exact end value in the frame its time is up, then runs
// onComplete once. A tween whose object (or RectTransform) is destroyed ends quietly: no write,
// no onComplete. kill() stops a tween where it is, unless asked to complete it.
//
// Shakes draw from the service's own random generator, seeded with a fixed value, so the same
// run shakes the same way every time (seed() replays another sequence).

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/GlobalRandom.h"
#include "platform/World.h"
#include "platform/ui/RectTransform.h"

namespace engine {

/// How progress maps to the change: Linear, fast-then-slow (OutQuad), slow-fast-slow (InOutQuad).
enum class Ease { Linear, OutQuad, InOutQuad };

/// The eased value of progress `t` in 0..1 (0 -> 0, 1 -> 1).
float applyEase(Ease ease, float t);

/// Identity of a tween; never reused within a service. Zero is none.
struct TweenId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const TweenId&) const = default;
};

/// Optional settings of a tween.
struct TweenOptions {
    Ease ease = Ease::Linear;
    /// Run once when the tween reaches its end (not when killed, not when its object is gone).
    std::function<void()> onComplete;
};

class TweenService : public Service {
public:
    /// The shake generator's seed until seed() is called.
    static constexpr uint64_t kDefaultSeed = 0x5EEDu;

    /// Made by World::service on first use.
    explicit TweenService(World& world);

    /// Moves the object's world position from where it is to `endWorldPos` (straight in x and z,
    /// and in the baseline of y) while y rises in `numJumps` (>= 1) parabolic hops peaking
    /// `jumpPower` above the baseline; `snapping` rounds every position but the exact end.
    TweenId jump(GameObject& obj, const Vec3& endWorldPos, float jumpPower, int numJumps, float duration,
                 bool snapping, TweenOptions options = {});
    /// Shakes the local scale about its start value: about vibrato (>= 1) shakes a second of
    /// offsets up to `strength`, each turned from the opposite of the last by up to `randomness`
    /// degrees (held within 0..180), shrinking to nothing when `fadeOut`. Ends on the start scale.
    TweenId shakeScale(GameObject& obj, float duration, float strength = 1, int vibrato = 10,
                       float randomness = 90, bool fadeOut = true, TweenOptions options = {});
    /// Turns the world rotation to the Euler angles `endEulerDegrees`, each axis the short way round.
    TweenId rotate(GameObject& obj, const Vec3& endEulerDegrees, float duration, TweenOptions options = {});
    /// Slides the anchored x position to `endX` reference units.
    TweenId anchorPosX(RectTransform& rt, float endX, float duration, TweenOptions options = {});

    /// Stops the tween (writing its end and running onComplete when `complete`). Unknown or ended ids are ignored.
    void kill(TweenId id, bool complete = false);
    /// Stops every tween of the object (and of its RectTransform); returns how many.
    int killAll(const GameObject& obj, bool complete = false);
    /// Whether the tween is still running.
    bool isActive(TweenId id) const;
    /// Tweens still running.
    size_t activeCount() const;
    /// Restarts the shake generator from `seed`.
    void seed(uint64_t seed) { random_.seed(seed); }

    /// Does its work in its own phase of the frame; ignores the others.
    void frame(FramePhase phase) override;

private:
    enum class Kind { Jump, ShakeScale, Rotate, AnchorPosX };
    struct Tween {
        TweenId id;
        Kind kind = Kind::Jump;
        ObjectRef object;
        Ref<RectTransform> rect;
        double startTime = 0;
        float duration = 0;
        TweenOptions options;
        Vec3 from, to;
        float power = 0;
        int jumps = 1;
        bool snapping = false;
        std::vector<Vec3> shakeKeys;  // offsets at evenly spaced times, zero at both ends
        bool live = true;
    };

    TweenId add(Tween t, GameObject& obj, const char* call);
    Tween* find(TweenId id);
    const Tween* find(TweenId id) const;
    bool targetAlive(const Tween& t) const;
    void apply(const Tween& t, float eased);
    void finish(size_t index);
    std::vector<Vec3> makeShake(int shakes, float strength, float randomness, bool fadeOut);

    World& world_;
    GlobalRandom random_{kDefaultSeed};
    std::vector<Tween> tweens_;
    uint64_t nextId_ = 1;
    bool running_ = false;  // inside frame(): ended tweens are swept at its end
};

}  // namespace engine
