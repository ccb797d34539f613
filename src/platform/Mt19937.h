#pragma once
// Seedable Mersenne Twister (MT19937). Same state, same outputs on every machine, so a
// battle generated from a phrase is the same army everywhere.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace engine {

class Mt19937 {
public:
    /// Seeds from one 32-bit value (the classic init_genrand).
    explicit Mt19937(uint32_t seed);
    /// Seeds from a key of 32-bit words (init_by_array); throws std::invalid_argument if the key is empty.
    explicit Mt19937(std::span<const uint32_t> key);

    /// Key = the text's UTF-16 code units as integers ("12" -> {49, 50}); empty text throws std::invalid_argument.
    static Mt19937 fromPhrase(std::u16string_view phrase);
    /// Same as the UTF-16 overload for ASCII text; a byte above 0x7f throws std::invalid_argument naming its index.
    static Mt19937 fromPhrase(std::string_view ascii);

    /// Next raw 32-bit output (genrand_int32).
    uint32_t nextUInt32();
    /// Real in [0, 1) with 53 random bits, built from two outputs (genrand_res53).
    double nextDouble53();
    /// Integer in [a, b], both included: a + floor(u * (b - a + 1)), u = nextDouble53().
    /// b == a returns a without consuming output; b < a throws std::invalid_argument naming both bounds.
    int32_t Range(int32_t a, int32_t b);

private:
    static constexpr int kN = 624;
    static constexpr int kM = 397;

    void initGenrand(uint32_t seed);
    void initByArray(std::span<const uint32_t> key);
    void twist();

    std::array<uint32_t, kN> mt_{};
    int mti_ = kN;
};

}  // namespace engine
