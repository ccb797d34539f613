#pragma once
// What the music and the sound cues are both made of: a sample buffer, pi, seeded noise, note
// frequencies and the step correction that keeps a sawtooth free of aliasing.

#include <cmath>
#include <cstdint>
#include <vector>

namespace client::sound {

using Buffer = std::vector<float>;
inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 2.0f * kPi;

/// Seeded xorshift noise, so a sound is the same on every call and every machine.
class Xorshift {
public:
    explicit Xorshift(uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
    uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    /// Integer in [0, n).
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(n)); }
    /// Uniform in [-1, 1).
    float white() { return static_cast<float>(next() >> 8) / 8388608.0f - 1.0f; }
    /// Uniform in [lo, hi).
    float uniform(float lo, float hi) { return lo + (hi - lo) * 0.5f * (white() + 1.0f); }
    /// True with probability p.
    bool chance(float p) { return static_cast<float>(next() >> 8) / 16777216.0f < p; }

private:
    uint32_t s_;
};

/// The frequency of a MIDI note number (69 is A 440 Hz).
inline float midiHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

/// The correction at a sawtooth's step for phase `t` in [0, 1) advancing `dt` a sample.
inline float polyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

}  // namespace client::sound
