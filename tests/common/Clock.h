#pragma once
// How every test runs a world: frames of a fixed delta, and "run N seconds" always means N seconds
// of game time.

#include <cstdint>

#include "platform/World.h"

namespace testctx {

/// The frame delta of every test world (the client's and battle-sim's default).
inline constexpr float kFrameDelta = 1.0f / 60.0f;

/// Steps `frames` frames of `dt`.
inline void stepFrames(engine::World& w, int frames = 1, float dt = kFrameDelta) {
    for (int i = 0; i < frames; ++i) w.step(dt);
}

/// Steps frames of `dt` until `seconds` more of game time have passed; returns the frames stepped.
/// While the game clock stands still (time scale 0) no game time passes: the run then ends after as
/// many still frames as `seconds` takes at scale 1, so a paused world cannot hang a test. A scene
/// loaded on the way starts its game time at 0; the run goes on for what is left.
inline uint64_t runFor(engine::World& w, double seconds, float dt = kFrameDelta) {
    double end = w.time().time + seconds;
    const double stillLimit = seconds / static_cast<double>(dt);
    uint64_t frames = 0;
    double still = 0;
    while (w.time().time < end) {
        const double before = w.time().time;
        const uint64_t loads = w.sceneLoadCount();
        w.step(dt);
        ++frames;
        if (w.sceneLoadCount() != loads) {
            end -= before + w.time().deltaTime;
            continue;
        }
        if (w.time().time == before && ++still >= stillLimit) break;
    }
    return frames;
}

}  // namespace testctx
