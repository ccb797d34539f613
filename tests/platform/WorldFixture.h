#pragma once
// A small running world for engine tests: step(), run(seconds) and a call-in recorder.

#include <string>
#include <vector>

#include "common/Clock.h"
#include "platform/World.h"

namespace enginetest {

/// Runs a world at a fixed frame delta.
struct WorldFixture {
    engine::World world;
    float dt = 1.0f / 60.0f;

    void step(int frames = 1) { testctx::stepFrames(world, frames, dt); }
    /// Steps frames until `seconds` of game time have passed.
    void run(double seconds) { testctx::runFor(world, seconds, dt); }
};

/// Shared log of call-ins, in the order they happened.
struct Log {
    std::vector<std::string> lines;
    void add(std::string s) { lines.push_back(std::move(s)); }
    void clear() { lines.clear(); }
};

}  // namespace enginetest
