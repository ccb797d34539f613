/*
 * Enabling notes the start time and starts a routine that hides the object after the wait;
 * disabling ends the play and cancels it.
 */
#include "platform/OneShotEffect.h"

#include <cmath>
#include <cstdio>

#include "platform/GameObject.h"
#include "platform/World.h"

namespace engine {

float OneShotEffect::elapsed() const {
    return rt_.playing ? static_cast<float>(world().time().time - rt_.startedAt) : 0.0f;
}

void OneShotEffect::onEnable() {
    double seconds = static_cast<double>(playTime);
    // NaN < 0 is false, so the sign test alone would pass NaN.
    if (!std::isfinite(seconds) || seconds < 0) {
        std::fprintf(stderr, "engine: OneShotEffect on \"%s\": playTime %g is not a time >= 0; playing for 0 s\n",
                     gameObject().name().c_str(), seconds);
        seconds = 0;
    }
    rt_.playing = true;
    rt_.startedAt = world().time().time;
    startRoutine(playOnce(seconds), "playOnce");
}

void OneShotEffect::onDisable() {
    rt_.playing = false;
    // With playTime 2, disabled at 0.5 and enabled at 1, a leftover timer would hide the object at
    // 2, not 3.
    stopRoutine("playOnce");  // deactivation stops it anyway; disabling the component alone does not
}

Routine OneShotEffect::playOnce(double seconds) {
    co_await wait(seconds);
    gameObject().setActive(false);
}

}  // namespace engine
