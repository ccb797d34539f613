/*
 * Generates the MT19937 pseudo-random sequence and derives 53-bit doubles and bounded integers
 * from it. A seed, a key or a phrase fills the state array; words are then handed out one by one,
 * and the whole array is regenerated when it runs out. The same seeding and the same order of
 * calls give the same results, so adding or removing a draw shifts everything after it.
 */
#include "platform/Mt19937.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

namespace {
constexpr uint32_t kMatrixA = 0x9908b0dfu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7fffffffu;

// One step of the recurrence: combine the top bit of `hi` with the low bits of `lo`.
uint32_t mixBits(uint32_t far, uint32_t hi, uint32_t lo) {
    uint32_t y = (hi & kUpperMask) | (lo & kLowerMask);
    return far ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
}
}  // namespace

Mt19937::Mt19937(uint32_t seed) { initGenrand(seed); }

Mt19937::Mt19937(std::span<const uint32_t> key) {
    if (key.empty()) throw std::invalid_argument("Mt19937: the seed key is empty");
    initByArray(key);
}

Mt19937 Mt19937::fromPhrase(std::u16string_view phrase) {
    if (phrase.empty()) throw std::invalid_argument("Mt19937::fromPhrase: the phrase is empty");
    // Each UTF-16 code unit becomes one 32-bit key word, so an ASCII phrase seeds the same
    // sequence through either overload.
    std::vector<uint32_t> key(phrase.begin(), phrase.end());
    return Mt19937(std::span<const uint32_t>(key));
}

Mt19937 Mt19937::fromPhrase(std::string_view ascii) {
    std::u16string units;
    units.reserve(ascii.size());
    for (size_t i = 0; i < ascii.size(); ++i) {
        auto byte = static_cast<unsigned char>(ascii[i]);
        if (byte > 0x7f) {
            throw std::invalid_argument("Mt19937::fromPhrase: byte " + std::to_string(byte) + " at index " +
                                        std::to_string(i) + " is not ASCII; pass UTF-16 text instead");
        }
        units.push_back(static_cast<char16_t>(byte));
    }
    return fromPhrase(std::u16string_view(units));
}

void Mt19937::initGenrand(uint32_t seed) {
    mt_[0] = seed;
    for (int i = 1; i < kN; ++i) {
        uint32_t prev = mt_[i - 1];
        mt_[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i);
    }
    // Marks the state as used up, so the first draw regenerates it before handing out a word.
    mti_ = kN;
}

void Mt19937::initByArray(std::span<const uint32_t> key) {
    initGenrand(19650218u);
    const size_t len = key.size();
    int i = 1;
    size_t j = 0;
    // Runs for the longer of state and key, so each key word is mixed in and a short key is
    // repeated.
    for (size_t k = std::max(static_cast<size_t>(kN), len); k > 0; --k) {
        uint32_t prev = mt_[i - 1];
        mt_[i] = (mt_[i] ^ ((prev ^ (prev >> 30)) * 1664525u)) + key[j] + static_cast<uint32_t>(j);
        ++i;
        ++j;
        // Slot 0 takes the last word, so the next step at i = 1 still finds its predecessor at i -
        // 1.
        if (i >= kN) { mt_[0] = mt_[kN - 1]; i = 1; }
        if (j >= len) j = 0;
    }
    for (int k = kN - 1; k > 0; --k) {
        uint32_t prev = mt_[i - 1];
        mt_[i] = (mt_[i] ^ ((prev ^ (prev >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
        ++i;
        if (i >= kN) { mt_[0] = mt_[kN - 1]; i = 1; }
    }
    mt_[0] = 0x80000000u;  // guarantees a non-zero state
    mti_ = kN;
}

void Mt19937::twist() {
    int kk = 0;
    for (; kk < kN - kM; ++kk) mt_[kk] = mixBits(mt_[kk + kM], mt_[kk], mt_[kk + 1]);
    // kM - kN is negative: these steps read words already renewed by the first loop, so the update
    // must run in place and in ascending order.
    for (; kk < kN - 1; ++kk) mt_[kk] = mixBits(mt_[kk + (kM - kN)], mt_[kk], mt_[kk + 1]);
    mt_[kN - 1] = mixBits(mt_[kM - 1], mt_[kN - 1], mt_[0]);
    mti_ = 0;
}

uint32_t Mt19937::nextUInt32() {
    if (mti_ >= kN) twist();
    uint32_t y = mt_[mti_++];
    // Tempering changes only the returned word; the stored state stays as it was.
    y ^= (y >> 11);
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= (y >> 18);
    return y;
}

double Mt19937::nextDouble53() {
    // Keeps 27 bits here and 26 below. Scaling a by 2^26, adding b and dividing by 2^53 gives a
    // value in [0, 1). The two draws must stay in this order.
    uint32_t a = nextUInt32() >> 5;
    uint32_t b = nextUInt32() >> 6;
    return (static_cast<double>(a) * 67108864.0 + static_cast<double>(b)) * (1.0 / 9007199254740992.0);
}

int32_t Mt19937::Range(int32_t a, int32_t b) {
    if (b < a) {
        throw std::invalid_argument("Mt19937::Range(" + std::to_string(a) + ", " + std::to_string(b) +
                                    "): the upper bound is below the lower bound");
    }
    // Returns without drawing, so an equal pair leaves the sequence where it was, while other
    // valid ranges use two words.
    if (b == a) return a;
    const int64_t width = static_cast<int64_t>(b) - a + 1;  // up to 2^32, exact in a double
    const double u = nextDouble53();
    // Both ends are included: for Range(1, 6) the width is 6, and u = 0.5 gives offset 3 and
    // result 4.
    auto offset = static_cast<int64_t>(std::floor(u * static_cast<double>(width)));
    // u < 1, but the product can round up to `width` for the widest ranges; keep b the ceiling.
    offset = std::min(offset, width - 1);
    return static_cast<int32_t>(a + offset);
}

}  // namespace engine
