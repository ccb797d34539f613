/*
 * Keeps the playback clocks behind Animator and SimpleAnimation and moves them forward once per
 * Late phase. A component holds its own clock until onEnable hands it to the AnimationService;
 * from then on clock() reaches into the service's array, and onDisable or the destructor brings
 * the value back. The two sides are tied by the service pointer and list index stored in the
 * component, which add() and remove() must keep in step with the arrays. Playing a state only
 * picks a clip and restarts the clock; time and normalized position are worked out from the clock
 * when asked for.
 */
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
    // The runs() test comes first so that a template world is never asked for the service; there
    // the message prints on every call.
    if (w.runs() && !w.service<AnimationService>().firstReport(key)) return;
    std::fprintf(stderr, "engine: %s on \"%s\": %s\n", c.typeName().c_str(), c.gameObject().name().c_str(),
                 message.c_str());
}

// Zero, negative, infinite and NaN speeds all become rate 0, so a clock can stand still but never
// run backwards or turn into NaN.
double rateOf(float speed) { return std::isfinite(speed) && speed > 0 ? static_cast<double>(speed) : 0.0; }

}  // namespace

// --- Animator ------------------------------------------------------------------------------

const AnimationClip* Animator::findClipContaining(std::string_view part) const {
    for (const AnimationClip& c : clips)
        if (c.name.find(part) != std::string::npos) return &c;
    return nullptr;
}

void Animator::play(std::string_view stateName) {
    // Playing the current state again (a running unit told to run at every decision): while the
    // state and its clip still stand where the last search found them, only the clock restarts.
    if (!rt_.state.empty() && rt_.state == stateName && rt_.stateIndex < states.size() && rt_.clip >= 0 &&
        static_cast<size_t>(rt_.clip) < clips.size() && states[rt_.stateIndex].name == stateName &&
        clips[static_cast<size_t>(rt_.clip)].name == states[rt_.stateIndex].clip) {
        restartClock();
        return;
    }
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
    // Nothing was written before this point, so an unknown state leaves the old one playing. A
    // state whose clip is missing is still entered, with clip -1: its clock runs, but
    // currentClip() gives nullptr and normalizedTime() 0.
    rt_.state = st->name;
    rt_.clip = cl == clips.end() ? -1 : static_cast<int>(cl - clips.begin());
    rt_.stateIndex = static_cast<size_t>(st - states.begin());
    restartClock();
}

// Moving `last` to now along with the reset keeps the next frame from adding time that passed
// before the restart.
void Animator::restartClock() {
    AnimationClock& k = clock();
    k.time = 0;
    k.last = world().time().time;
}

// The service holds a raw pointer to this component, so the entry has to go before the object
// does.
Animator::~Animator() {
    if (rt_.service) AnimationService::remove(rt_.service->animators_, *this);
}

// The reference points into a vector while registered; any add() or remove() can move or replace
// that element, so fetch it again rather than keep it.
AnimationClock& Animator::clock() { return rt_.service ? rt_.service->animators_.clocks[rt_.listIndex] : rt_.held; }

void Animator::setSpeed(float s) {
    speed_ = s;
    clock().rate = rateOf(s);
}

// `clips` is public and may have shrunk since play(), hence the range check. Only the index is
// checked here, not the clip's name.
const AnimationClip* Animator::currentClip() const {
    if (rt_.clip < 0 || static_cast<size_t>(rt_.clip) >= clips.size()) return nullptr;
    return &clips[static_cast<size_t>(rt_.clip)];
}

float Animator::normalizedTime() const {
    const AnimationClip* c = currentClip();
    if (!c) return 0;
    if (!(c->length > 0)) return c->loop ? 0.0f : 1.0f;  // a single pose: done at once
    double n = clock().time / static_cast<double>(c->length);
    // With length 2 and 5 seconds played, n is 2.5: a looping clip gives 0.5, any other gives 1.
    return static_cast<float>(c->loop ? n - std::floor(n) : std::min(n, 1.0));
}

void Animator::awake() {
    if (!defaultState.empty()) play(defaultState);
}

void Animator::onEnable() {
    rt_.held.last = world().time().time;  // time spent disabled does not count
    // A clone copies speed_ but starts with a fresh clock at rate 1, so the rate is derived again
    // here. Both fields must be set before add(), which copies the held clock into the service.
    rt_.held.rate = rateOf(speed_);
    AnimationService& s = world().service<AnimationService>();
    s.add(s.animators_, *this);
}

void Animator::onDisable() {
    if (rt_.service) AnimationService::remove(rt_.service->animators_, *this);
}

// --- SimpleAnimation -----------------------------------------------------------------------

float SimpleAnimation::time() const {
    // With length 2 and 5 seconds played, a loop is at 1 and a non-looping clip at 2. The clock
    // itself is not wrapped.
    double len = static_cast<double>(clip.length);
    if (!(len > 0)) return 0;
    const double played = clock().time;
    if (!clip.loop) return static_cast<float>(std::min(played, len));
    return static_cast<float>(std::fmod(played, len));
}

// A looping clip counts as playing whatever its length, even when time() stays at 0.
bool SimpleAnimation::isPlaying() const {
    return isActiveAndEnabled() && world().runs() && (clip.loop || clock().time < static_cast<double>(clip.length));
}

SimpleAnimation::~SimpleAnimation() {
    if (rt_.service) AnimationService::remove(rt_.service->simple_, *this);
}

AnimationClock& SimpleAnimation::clock() { return rt_.service ? rt_.service->simple_.clocks[rt_.listIndex] : rt_.held; }

void SimpleAnimation::onEnable() {
    rt_.held.last = world().time().time;
    AnimationService& s = world().service<AnimationService>();
    s.add(s.simple_, *this);
}

void SimpleAnimation::onDisable() {
    if (rt_.service) AnimationService::remove(rt_.service->simple_, *this);
}

// --- AnimationService ----------------------------------------------------------------------

AnimationService::~AnimationService() {
    // Components outliving the service (none in a world torn down in order) keep their clocks.
    for (size_t i = 0; i < animators_.size(); ++i) {
        animators_.owners[i]->rt_.held = animators_.clocks[i];
        animators_.owners[i]->rt_.service = nullptr;
        animators_.owners[i]->rt_.listIndex = kUnlisted;
    }
    for (size_t i = 0; i < simple_.size(); ++i) {
        simple_.owners[i]->rt_.held = simple_.clocks[i];
        simple_.owners[i]->rt_.service = nullptr;
        simple_.owners[i]->rt_.listIndex = kUnlisted;
    }
}

// A second call for a registered component does nothing, so it cannot get two entries. The index
// is read before the push and is therefore the new entry's position.
template <class T>
void AnimationService::add(List<T>& list, T& c) {
    if (c.rt_.service) return;
    c.rt_.listIndex = list.size();
    c.rt_.service = this;
    list.owners.push_back(&c);
    list.clocks.push_back(c.rt_.held);
}

// The clock goes back into the component, which holds it until it registers again.
template <class T>
void AnimationService::remove(List<T>& list, T& c) {
    // Swap with the last entry and pop, so removal costs the same at any position but does not
    // keep order. With four entries, removing index 1 moves entry 3 into its place and changes
    // that owner's listIndex from 3 to 1. Removing the last entry leaves i equal to the new size,
    // so no owner needs a new index. The clock is saved first because the swap overwrites it.
    const size_t i = c.rt_.listIndex;
    c.rt_.held = list.clocks[i];
    list.owners[i] = list.owners.back();
    list.clocks[i] = list.clocks.back();
    list.owners.pop_back();
    list.clocks.pop_back();
    if (i < list.size()) list.owners[i]->rt_.listIndex = i;
    c.rt_.listIndex = kUnlisted;
    c.rt_.service = nullptr;
}

// Each clock counts from its own `last`, so one restarted or registered between two frames gains
// only the time since then. For example, last 10, now 10.5 and rate 2 add 1 second.
void AnimationService::frame(FramePhase phase) {
    if (phase != FramePhase::Late) return;
    double now = world_.time().time;
    if (now == lastNow_) return;  // game time stands still: no clock moves
    lastNow_ = now;
    for (AnimationClock& k : animators_.clocks) {
        k.time += (now - k.last) * k.rate;
        k.last = now;
    }
    for (AnimationClock& k : simple_.clocks) {  // rate 1
        k.time += now - k.last;
        k.last = now;
    }
}

bool AnimationService::firstReport(std::string_view key) { return reported_.emplace(key).second; }

}  // namespace engine
