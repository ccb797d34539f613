/*
 * Animates objects' position, scale, rotation and anchored x over the world's time. Each maker
 * checks its arguments, records the target's current value as the start and passes the tween to
 * add(), which gives it an id and start time. In the Tweens phase frame() turns elapsed time into
 * eased progress, and apply() computes the value from the stored start, so steps do not build on
 * each other. finish() writes the end value and then calls onComplete. While running_ is set,
 * ended tweens are only marked dead, because frame() walks the list by index; they are erased
 * afterwards.
 */
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

void require(bool ok, const char* call, const std::string& what) {
    if (!ok) throw std::invalid_argument(std::string("TweenService::") + call + ": " + what);
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void requireDuration(float duration, const char* call) {
    require(std::isfinite(duration) && duration >= 0, call,
            "duration must be a number >= 0, got " + std::to_string(duration));
}

Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

Vec3 rounded(const Vec3& v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }

// Height of the hops above the baseline at eased progress `t`: parabolas of height `power`,
// one per 1/jumps of the way, meeting the baseline between them.
float hopHeight(float t, int jumps, float power) {
    // With 2 jumps, t = 0.25 gives u = 0.5 and f = 0.5, the top of the first hop at exactly
    // `power`; t = 0.5 gives f = 0, back on the baseline.
    float u = t * static_cast<float>(jumps);
    float f = u - std::floor(u);
    return power * 4.0f * f * (1.0f - f);
}

}  // namespace

float applyEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::OutQuad: return t * (2.0f - t);
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::Linear: break;
    }
    return t;
}

TweenService::TweenService(World& world) : world_(world) {}

// --- making tweens --------------------------------------------------------------------

TweenId TweenService::add(Tween t, GameObject& obj, const char* call) {
    // Both checks come before any change, so a refused tween uses up no id and leaves no record.
    require(&obj.world() == &world_ && world_.runs(), call,
            "object \"" + obj.name() + "\" is not in this service's running world");
    require(!obj.isDestroyed(), call, "object \"" + obj.name() + "\" is destroyed");
    t.id = TweenId{nextId_++};
    t.object = obj.ref();
    t.startTime = world_.time().time;
    tweens_.push_back(std::move(t));
    return tweens_.back().id;
}

TweenId TweenService::jump(GameObject& obj, const Vec3& endWorldPos, float jumpPower, int numJumps, float duration,
                           bool snapping, TweenOptions options) {
    require(finite(endWorldPos), "jump", "end position is not finite");
    require(std::isfinite(jumpPower), "jump", "jump power is not finite");
    require(numJumps >= 1, "jump", "numJumps must be >= 1, got " + std::to_string(numJumps));
    requireDuration(duration, "jump");
    Tween t;
    t.kind = Kind::Jump;
    t.from = obj.position();
    t.to = endWorldPos;
    t.power = jumpPower;
    t.jumps = numJumps;
    t.snapping = snapping;
    t.duration = duration;
    t.options = std::move(options);
    return add(std::move(t), obj, "jump");
}

TweenId TweenService::shakeScale(GameObject& obj, float duration, float strength, int vibrato, float randomness,
                                 bool fadeOut, TweenOptions options) {
    require(std::isfinite(strength), "shakeScale", "strength is not finite");
    require(vibrato >= 1, "shakeScale", "vibrato must be >= 1, got " + std::to_string(vibrato));
    require(std::isfinite(randomness), "shakeScale", "randomness is not finite");
    requireDuration(duration, "shakeScale");
    // Vibrato is shakes per second: 10 over 0.25 seconds is 2.5, rounded to 3. A very short or
    // zero duration still gets one shake, so there is always a key between the two zero ends.
    int shakes = std::max(1, static_cast<int>(std::lround(static_cast<double>(vibrato) * duration)));
    Tween t;
    t.kind = Kind::ShakeScale;
    t.from = obj.localScale();
    t.shakeKeys = makeShake(shakes, strength, std::clamp(randomness, 0.0f, 180.0f), fadeOut);
    t.duration = duration;
    t.options = std::move(options);
    return add(std::move(t), obj, "shakeScale");
}

TweenId TweenService::rotate(GameObject& obj, const Vec3& endEulerDegrees, float duration, TweenOptions options) {
    require(finite(endEulerDegrees), "rotate", "end angles are not finite");
    requireDuration(duration, "rotate");
    Tween t;
    t.kind = Kind::Rotate;
    t.from = obj.eulerAngles();
    t.to = endEulerDegrees;
    t.duration = duration;
    t.options = std::move(options);
    return add(std::move(t), obj, "rotate");
}

TweenId TweenService::anchorPosX(RectTransform& rt, float endX, float duration, TweenOptions options) {
    require(std::isfinite(endX), "anchorPosX", "end x is not finite");
    requireDuration(duration, "anchorPosX");
    Tween t;
    t.kind = Kind::AnchorPosX;
    // The tween refers to both the RectTransform and its object: apply() writes through the first,
    // while killAll() finds the tween by the second. Only x is animated, so y stays free for other
    // code to change.
    t.rect = Ref<RectTransform>(&rt);
    t.from = {rt.anchoredPosition.x, 0, 0};
    t.to = {endX, 0, 0};
    t.duration = duration;
    t.options = std::move(options);
    return add(std::move(t), rt.gameObject(), "anchorPosX");
}

// Builds the offsets a shake passes through: zero, one per shake, then zero again, so 5 shakes
// make 7 keys. Randomness is the largest angle, in degrees, by which a swing strays from straight
// back; at 0 the shake runs to and fro along one line.
std::vector<Vec3> TweenService::makeShake(int shakes, float strength, float randomness, bool fadeOut) {
    std::vector<Vec3> keys{Vec3::zero()};
    Vec3 dir = random_.onUnitSphere();
    for (int i = 0; i < shakes; ++i) {
        if (i > 0) {
            // Swing back the other way, turned about a random axis across the swing.
            Vec3 back = -dir;
            Vec3 axis = back.cross(random_.onUnitSphere()).normalized();
            // The random vector may lie along the swing and give no usable axis. Up is tried next,
            // and right serves when the swing itself is vertical.
            if (axis.sqrMagnitude() < 0.5f) axis = back.cross(Vec3::up()).normalized();
            if (axis.sqrMagnitude() < 0.5f) axis = Vec3::right();
            dir = Quat::angleAxis(random_.range(-randomness, randomness), axis) * back;
        }
        // With 5 shakes the fading strengths are 1, 0.8, 0.6, 0.4 and 0.2 of the full one.
        float fade = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(shakes) : 1.0f;
        keys.push_back(dir * (strength * fade));
    }
    keys.push_back(Vec3::zero());
    return keys;
}

// --- running --------------------------------------------------------------------------

bool TweenService::targetAlive(const Tween& t) const {
    // A RectTransform reference is set only for AnchorPosX, so only that kind is judged by it as
    // well as by its object.
    return t.object.get() && (t.kind != Kind::AnchorPosX || t.rect.get());
}

// The caller must have checked targetAlive(), as the references are used without a test. At eased
// 1 the stored end value is written directly, so rounding in the interpolation cannot leave the
// target slightly off.
void TweenService::apply(const Tween& t, float eased) {
    GameObject& g = *t.object.get();
    const bool end = eased >= 1;
    switch (t.kind) {
        case Kind::Jump: {
            if (end) {
                g.setPosition(t.to);
                break;
            }
            Vec3 p = lerp(t.from, t.to, eased);
            p.y += hopHeight(eased, t.jumps, t.power);
            g.setPosition(t.snapping ? rounded(p) : p);
            break;
        }
        case Kind::ShakeScale: {
            if (end) {
                g.setLocalScale(t.from);
                break;
            }
            const size_t segments = t.shakeKeys.size() - 1;
            float pos = eased * static_cast<float>(segments);
            // With 7 keys there are 6 segments, so eased 0.25 gives pos 1.5: halfway from key 1 to
            // key 2. The cap keeps i + 1 inside the list should pos round up to 6.
            size_t i = std::min(static_cast<size_t>(pos), segments - 1);
            float frac = pos - static_cast<float>(i);
            g.setLocalScale(t.from + lerp(t.shakeKeys[i], t.shakeKeys[i + 1], frac));
            break;
        }
        case Kind::Rotate: {
            if (end) {
                g.setEulerAngles(t.to);
                break;
            }
            Vec3 turn{deltaAngle(t.from.x, t.to.x), deltaAngle(t.from.y, t.to.y), deltaAngle(t.from.z, t.to.z)};
            g.setEulerAngles(t.from + turn * eased);
            break;
        }
        case Kind::AnchorPosX:
            t.rect->anchoredPosition.x = end ? t.to.x : t.from.x + (t.to.x - t.from.x) * eased;
            break;
    }
}

// The tween is marked dead before the callback runs, so a kill() of the same id from inside it
// finds nothing and cannot complete it twice. Nothing touches `t` after the callback, which may
// have moved the list.
void TweenService::finish(size_t index) {
    Tween& t = tweens_[index];
    t.live = false;
    apply(t, 1);
    // The callback may add tweens (moving this record); take it out first.
    std::function<void()> done = std::move(t.options.onComplete);
    if (done) done();
}

void TweenService::frame(FramePhase phase) {
    if (phase != FramePhase::Tweens) return;
    running_ = true;
    const double now = world_.time().time;
    const size_t n = tweens_.size();  // tweens added by callbacks wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        Tween& t = tweens_[i];
        if (!t.live) continue;
        if (!targetAlive(t)) {
            t.live = false;
            continue;
        }
        double elapsed = now - t.startTime;
        // Elapsed time a hair short of the end counts as over: 0.4999999995 ends a 0.5 second
        // tween. A duration of 0 also ends here, so the division below never sees it.
        if (elapsed >= static_cast<double>(t.duration) - 1e-9) {
            finish(i);
            continue;
        }
        apply(t, applyEase(t.options.ease, static_cast<float>(elapsed / t.duration)));
    }
    running_ = false;
    std::erase_if(tweens_, [](const Tween& t) { return !t.live; });
}

// --- control --------------------------------------------------------------------------

TweenService::Tween* TweenService::find(TweenId id) {
    for (Tween& t : tweens_)
        if (t.id == id) return t.live ? &t : nullptr;
    return nullptr;
}

const TweenService::Tween* TweenService::find(TweenId id) const {
    return const_cast<TweenService*>(this)->find(id);
}

// Completing jumps the target to its end value and calls onComplete; otherwise the tween stops
// where it is, silently. A tween whose target is gone is dropped without its callback even when
// `complete` is set.
void TweenService::kill(TweenId id, bool complete) {
    Tween* t = find(id);
    if (!t) return;
    if (complete && targetAlive(*t)) {
        finish(static_cast<size_t>(t - tweens_.data()));
    } else {
        t->live = false;
    }
    if (!running_) std::erase_if(tweens_, [](const Tween& x) { return !x.live; });
}

// Ids are gathered first because kill() can erase records and callbacks can add them. A tween that
// a callback starts on the same object is therefore left running and is not counted.
int TweenService::killAll(const GameObject& obj, bool complete) {
    std::vector<TweenId> ids;
    for (const Tween& t : tweens_)
        if (t.live && t.object.key() == obj.refKey()) ids.push_back(t.id);
    for (TweenId id : ids) kill(id, complete);
    return static_cast<int>(ids.size());
}

// False as soon as the target is gone, even though the record stays in the list until frame() next
// reaches it.
bool TweenService::isActive(TweenId id) const {
    const Tween* t = find(id);
    return t && targetAlive(*t);
}

size_t TweenService::activeCount() const {
    return static_cast<size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [this](const Tween& t) { return t.live && targetAlive(t); }));
}

}  // namespace engine
