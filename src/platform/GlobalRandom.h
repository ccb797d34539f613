#pragma once
// The engine's general-purpose random generator: small, fast and seedable so that a run
// can be replayed. Not for secrets.

#include <array>
#include <cstdint>

#include "platform/Math.h"

namespace engine {

class GlobalRandom {
public:
    /// Seeds the generator; the same seed always gives the same sequence.
    explicit GlobalRandom(uint64_t seed = 0);

    /// Restarts the sequence from `seed`.
    void seed(uint64_t seed);
    /// The seed last given (constructor or seed()), to log or replay a run.
    uint64_t seedValue() const { return seed_; }
    /// A fresh seed from the operating system's entropy source, for callers that want a new run.
    static uint64_t seedFromEntropy();

    /// Uniform integer in [minInclusive, maxExclusive); returns minInclusive when maxExclusive <= minInclusive.
    int range(int minInclusive, int maxExclusive);
    /// Uniform float between min and max, both included (in either order).
    float range(float min, float max);
    /// Uniform float in [0, 1], both included.
    float value();
    /// Uniformly distributed direction: a point on the unit sphere's surface (length 1).
    Vec3 onUnitSphere();
    /// Uniformly distributed point in the ball of radius 1 (length <= 1).
    Vec3 insideUnitSphere();
    /// A number drawn from the present state and `salt` without advancing the sequence: for a
    /// choice that must follow the seed yet leave every later draw where it was. The same state
    /// and salt always give the same number; different salts give unrelated ones.
    uint64_t derive(uint64_t salt) const;

private:
    uint32_t next();  // xoshiro128**

    uint64_t seed_ = 0;
    std::array<uint32_t, 4> s_{};
};

}  // namespace engine
