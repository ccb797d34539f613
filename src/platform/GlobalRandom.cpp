#include "platform/GlobalRandom.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <random>

#include "platform/PortableMath.h"

namespace engine {

namespace {
// splitmix64 spreads any 64-bit seed (including 0) over the whole state.
uint64_t splitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
}  // namespace

GlobalRandom::GlobalRandom(uint64_t seed) { this->seed(seed); }

void GlobalRandom::seed(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    for (size_t i = 0; i < s_.size(); i += 2) {
        uint64_t v = splitMix64(x);
        s_[i] = static_cast<uint32_t>(v);
        s_[i + 1] = static_cast<uint32_t>(v >> 32);
    }
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the all-zero state would stick at zero
}

uint64_t GlobalRandom::seedFromEntropy() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ static_cast<uint64_t>(device());
}

uint64_t GlobalRandom::derive(uint64_t salt) const {
    uint64_t x = (static_cast<uint64_t>(s_[1]) << 32 | s_[0]) ^ splitMix64(salt);
    const uint64_t high = static_cast<uint64_t>(s_[3]) << 32 | s_[2];
    x = splitMix64(x) ^ high;
    return splitMix64(x);
}

uint32_t GlobalRandom::next() {
    const uint32_t result = std::rotl(s_[1] * 5u, 7) * 9u;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = std::rotl(s_[3], 11);
    return result;
}

int GlobalRandom::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Width fits in 32 bits for any int pair. Lemire's multiply-and-reject keeps it unbiased.
    const auto width = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    uint64_t product = static_cast<uint64_t>(next()) * width;
    if (static_cast<uint32_t>(product) < width) {
        const uint32_t threshold = (0u - width) % width;
        while (static_cast<uint32_t>(product) < threshold) product = static_cast<uint64_t>(next()) * width;
    }
    return static_cast<int>(minInclusive + static_cast<int64_t>(product >> 32));
}

float GlobalRandom::value() {
    // 24 bits fill a float's mantissa; dividing by 2^24 - 1 makes 1 reachable.
    return static_cast<float>(next() >> 8) / 16777215.0f;
}

float GlobalRandom::range(float min, float max) {
    return std::lerp(min, max, value());  // exact at t = 0 and t = 1, so both ends are reachable
}

Vec3 GlobalRandom::onUnitSphere() {
    // Archimedes: z uniform in [-1, 1] and a uniform angle give a uniform point on the sphere.
    const double z = 2.0 * (static_cast<double>(next()) / 4294967295.0) - 1.0;
    const double phi = 2.0 * std::numbers::pi * (static_cast<double>(next()) / 4294967296.0);
    const double r = std::sqrt(std::max(0.0, 1.0 - z * z));
    return {static_cast<float>(r * portable::cos(phi)), static_cast<float>(z), static_cast<float>(r * portable::sin(phi))};
}

Vec3 GlobalRandom::insideUnitSphere() {
    // The cube root makes the radius uniform by volume rather than crowding the centre.
    const Vec3 direction = onUnitSphere();
    return direction * portable::cbrt(value());
}

}  // namespace engine
