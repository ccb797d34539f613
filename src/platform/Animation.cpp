#include "platform/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/GameObject.h"

namespace engine {

namespace {

constexpr size_t kUnlisted = static_cast<size_t>(-1);

// Content errors print once per key in a running world (thousands of clones share the same
// controller, so one line is enough); a template world has no service to remember them.
void reportOnce(Component& c, const std::string& key, const std::string& message) {
    World& w = c.gameObject().world();
    if (w.runs() && !w.service<AnimationService>().firstReport(key)) return;
    std::fprintf(stderr, "engine: %s on \"%s\": %s\n", c.typeName().c_str(), c.gameObject().name().c_str(),
                 message.c_str());
}

double rateOf(float speed) { return std::isfinite(speed) && speed > 0 ? static_cast<double>(speed) : 0.0; }

}  // namespace

// --- Animator ------------------------------------------------------------------------------

const AnimationClip* Animator::findClipContaining(std::string_view part) const {
    for (const AnimationClip& c : clips)
        if (c.name.find(part) != std::string::npos) return &c;
    return nullptr;
}

void Animator::play(std::string_view stateName) {
    auto st = std::find_if(states.begin(), states.end(), [&](const AnimatorState& s) { return s.name == stateName; });
    if (st == states.end()) {
        std::string name(stateName);
        reportOnce(*this, "state:" + name, "no state named \"" + name + "\"; play ignored");
        return;
    }
    auto cl = std::find_if(clips.begin(), clips.end(), [&](const AnimationClip& c) { return c.name == st->clip; });
    if (cl == clips.end())
        reportOnce(*this, "clip:" + st->clip,
                   "state \"" + st->name + "\" plays clip \"" + st->clip + "\", which is not among its clips");
    rt_.state = st->name;
    rt_.clip = cl == clips.end() ? -1 : static_cast<int>(cl - clips.begin());
    rt_.time = 0;
    rt_.last = world().time().time;
}

const AnimationClip* Animator::currentClip() const {
    if (rt_.clip < 0 || static_cast<size_t>(rt_.clip) >= clips.size()) return nullptr;
    return &clips[static_cast<size_t>(rt_.clip)];
}

float Animator::normalizedTime() const {
    const AnimationClip* c = currentClip();
    if (!c) return 0;
    if (!(c->length > 0)) return c->loop ? 0.0f : 1.0f;  // a single pose: done at once
    double n = rt_.time / static_cast<double>(c->length);
    return static_cast<float>(c->loop ? n - std::floor(n) : std::min(n, 1.0));
}

void Animator::awake() {
    if (!defaultState.empty()) play(defaultState);
}

void Animator::onEnable() {
    rt_.last = world().time().time;  // time spent disabled does not count
    AnimationService::add(world().service<AnimationService>().animators_, *this);
}

void Animator::onDisable() {
    if (auto* s = world().findService<AnimationService>()) AnimationService::remove(s->animators_, *this);
}

void Animator::advanceTo(double now) {
    rt_.time += (now - rt_.last) * rateOf(speed);
    rt_.last = now;
}

// --- SimpleAnimation -----------------------------------------------------------------------

float SimpleAnimation::time() const {
    double len = static_cast<double>(clip.length);
    if (!(len > 0)) return 0;
    if (!clip.loop) return static_cast<float>(std::min(rt_.played, len));
    return static_cast<float>(std::fmod(rt_.played, len));
}

bool SimpleAnimation::isPlaying() const {
    return isActiveAndEnabled() && world().runs() && (clip.loop || rt_.played < static_cast<double>(clip.length));
}

void SimpleAnimation::onEnable() {
    rt_.last = world().time().time;
    AnimationService::add(world().service<AnimationService>().simple_, *this);
}

void SimpleAnimation::onDisable() {
    if (auto* s = world().findService<AnimationService>()) AnimationService::remove(s->simple_, *this);
}

void SimpleAnimation::advanceTo(double now) {
    rt_.played += now - rt_.last;
    rt_.last = now;
}

// --- AnimationService ----------------------------------------------------------------------

template <class T>
void AnimationService::add(std::vector<Ref<T>>& list, T& c) {
    if (c.rt_.listIndex != kUnlisted) return;
    c.rt_.listIndex = list.size();
    list.emplace_back(&c);
}

template <class T>
void AnimationService::remove(std::vector<Ref<T>>& list, T& c) {
    size_t i = c.rt_.listIndex;
    if (i >= list.size() || list[i].key() != c.refKey()) return;
    list[i] = list.back();
    list.pop_back();
    if (i < list.size())
        if (T* moved = list[i].get()) moved->rt_.listIndex = i;
    c.rt_.listIndex = kUnlisted;
}

template <class T>
void AnimationService::advanceAll(std::vector<Ref<T>>& list, double now) {
    // Backwards, so that dropping an entry (swap with the last) never skips one.
    constexpr size_t kAhead = 8;  // the components lie all over memory: ask for them ahead
    for (size_t i = list.size(); i-- > 0;) {
        if (i >= 2 * kAhead) world_.prefetchRef(list[i - 2 * kAhead].key());
        if (i >= kAhead)
            if (const T* ahead = list[i - kAhead].get()) __builtin_prefetch(&ahead->rt_);
        if (T* c = list[i].get()) {
            c->advanceTo(now);
            continue;
        }
        // Destroyed without being disabled first: drop the stale entry.
        list[i] = list.back();
        list.pop_back();
        if (i < list.size())
            if (T* moved = list[i].get()) moved->rt_.listIndex = i;
    }
}

void AnimationService::frame(FramePhase phase) {
    if (phase != FramePhase::Late) return;
    double now = world_.time().time;
    if (now == lastNow_) return;  // game time stands still: no clock moves
    lastNow_ = now;
    advanceAll(animators_, now);
    advanceAll(simple_, now);
}

bool AnimationService::firstReport(std::string_view key) { return reported_.emplace(key).second; }

}  // namespace engine
