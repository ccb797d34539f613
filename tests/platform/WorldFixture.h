#pragma once
// A small running world for engine tests: step(), run(seconds) and a call-in recorder.

#include <string>
#include <vector>

#include "platform/World.h"

namespace enginetest {

/// Runs a world at a fixed frame delta.
struct WorldFixture {
    engine::World world;
    float dt = 1.0f / 60.0f;

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.step(dt);
    }
    /// Steps frames until `seconds` of real time have passed.
    void run(double seconds) {
        int frames = static_cast<int>(seconds / dt + 0.5);
        step(frames);
    }
};

/// Shared log of call-ins, in the order they happened.
struct Log {
    std::vector<std::string> lines;
    void add(std::string s) { lines.push_back(std::move(s)); }
    void clear() { lines.clear(); }
};

}  // namespace enginetest
