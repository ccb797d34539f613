/*
 * Checks a Mersenne Twister generator from raw 32-bit outputs up to the draws built on them. Raw
 * outputs are held against published values and std::mt19937, and those known values then feed an
 * independent formula that predicts the 53-bit reals and the integer ranges. Many tests run a
 * second generator in the same state beside the first: equal next outputs prove that a call used
 * exactly as much of the stream as it should. That matters because one extra or missing draw
 * shifts every later result of a seed.
 */
#include "platform/Mt19937.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr std::array<uint32_t, 4> kReferenceKey{0x123, 0x234, 0x345, 0x456};

TEST(Mt19937, KeyArraySeedingMatchesPublishedReferenceOutputs) {
    Mt19937 mt{std::span<const uint32_t>(kReferenceKey)};
    const std::array<uint32_t, 10> firstTen{1067595299u, 955945823u,  477289528u,  4107218783u, 4228976476u,
                                            3344332714u, 3355579695u, 227628506u,  810200273u,  2591290167u};
    for (size_t i = 0; i < firstTen.size(); ++i) EXPECT_EQ(mt.nextUInt32(), firstTen[i]) << "output " << i;
    // Ten outputs are already used, so this drops 989 and leaves output 999, counted from zero, as
    // the next.
    for (int i = 10; i < 999; ++i) mt.nextUInt32();
    EXPECT_EQ(mt.nextUInt32(), 3460025646u) << "output 999 (crosses the first state refill at 624)";
}

TEST(Mt19937, SingleSeedMatchesStandardLibraryEngine) {
    // The C++ standard defines std::mt19937 as this same generator, seeded the same way (init_genrand).
    for (uint32_t seed : {0u, 1u, 5489u, 0xffffffffu}) {
        Mt19937 ours(seed);
        std::mt19937 theirs(seed);
        // 2000 outputs pass the refills at 624, 1248 and 1872, so the state update is compared as
        // well as the seeding.
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(ours.nextUInt32(), theirs()) << "seed " << seed << " output " << i;
    }
    Mt19937 standardCheck(5489u);
    for (int i = 0; i < 9999; ++i) standardCheck.nextUInt32();
    EXPECT_EQ(standardCheck.nextUInt32(), 4123659995u);  // the 10000th output the C++ standard requires
}

// genrand_res53 written out from two published outputs, independent of the class under test.
double res53(uint32_t first, uint32_t second) {
    // The shifts keep 27 bits of the first output and 26 of the second. Multiplying by 2^26 puts
    // them side by side as one 53-bit integer, and dividing by 2^53 scales it below 1: the largest
    // result is (2^53 - 1) / 2^53.
    return (static_cast<double>(first >> 5) * 67108864.0 + static_cast<double>(second >> 6)) / 9007199254740992.0;
}

TEST(Mt19937, Double53IsBuiltFromTwoOutputs) {
    Mt19937 mt{std::span<const uint32_t>(kReferenceKey)};
    // Exact equality is right here, since a 53-bit integer divided by a power of two loses nothing
    // in a double.
    EXPECT_EQ(mt.nextDouble53(), res53(1067595299u, 955945823u));
    EXPECT_EQ(mt.nextUInt32(), 477289528u) << "a 53-bit real consumes exactly two outputs";

    Mt19937 many(12345u);
    for (int i = 0; i < 10000; ++i) {
        double u = many.nextDouble53();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

TEST(Mt19937, RangeFollowsTheFloorFormula) {
    Mt19937 mt{std::span<const uint32_t>(kReferenceKey)};
    // u0 is about 0.2486, so Range(0, 9) takes the floor of 2.486 and gives 2. u1 is about 0.111,
    // so Range(-3, 3) takes the floor of 0.778 and gives -3.
    const double u0 = res53(1067595299u, 955945823u), u1 = res53(477289528u, 4107218783u);
    EXPECT_EQ(mt.Range(0, 9), static_cast<int32_t>(std::floor(u0 * 10)));
    EXPECT_EQ(mt.Range(-3, 3), -3 + static_cast<int32_t>(std::floor(u1 * 7)));

    Mt19937 a(77u);
    // The copy starts in the same state and draws one real per round. If Range used more or less
    // than that, the two would part and later rounds would fail.
    Mt19937 twin = a;
    for (int i = 0; i < 200; ++i) {
        // Spans run from 2 to 14 values, with lower bounds from -100 to 99: round 0 asks for -100
        // to -99.
        int32_t lo = i - 100, hi = lo + i % 13 + 1;
        double u = twin.nextDouble53();
        ASSERT_EQ(a.Range(lo, hi), lo + static_cast<int32_t>(std::floor(u * (hi - lo + 1))));
    }
}

TEST(Mt19937, RangeWithEqualBoundsConsumesNothing) {
    for (int32_t v : {0, -5, 42, INT32_MIN, INT32_MAX}) {
        Mt19937 mt(99u);
        Mt19937 twin(99u);
        EXPECT_EQ(mt.Range(v, v), v);
        // The untouched twin shows the shortcut: a range of one value returns it without a draw,
        // even at the ends of int32.
        EXPECT_EQ(mt.nextUInt32(), twin.nextUInt32()) << "Range(" << v << ", " << v << ") consumed output";
    }
}

TEST(Mt19937, RangeWithUpperBelowLowerIsAnArgumentErrorNamingTheBounds) {
    Mt19937 mt(1u);
    Mt19937 twin(1u);
    try {
        mt.Range(5, 3);
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("5"), std::string::npos) << what;
        EXPECT_NE(what.find("3"), std::string::npos) << what;
    }
    EXPECT_EQ(mt.nextUInt32(), twin.nextUInt32()) << "a refused draw must not consume output";
}

TEST(Mt19937, RangeStaysInBoundsAndReachesBothEnds) {
    Mt19937 mt(2024u);
    for (int32_t width = 2; width <= 12; ++width) {
        // Division drops the fraction, so width 5 gives -2 to 2 and width 12 gives -6 to 5: every
        // range spans zero, where rounding toward zero instead of down would show.
        const int32_t lo = -width / 2, hi = lo + width - 1;
        std::vector<int> hits(static_cast<size_t>(width), 0);
        // At width 12 each value is due about 333 times, and the fixed seed makes the outcome the
        // same on every run.
        for (int i = 0; i < 4000; ++i) {
            int32_t v = mt.Range(lo, hi);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            ++hits[static_cast<size_t>(v - lo)];
        }
        for (int32_t k = 0; k < width; ++k) EXPECT_GT(hits[static_cast<size_t>(k)], 0) << "width " << width << " value " << lo + k;
    }
    // The widest range must neither overflow nor leave int32.
    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 1000; ++i) {
        // This span holds 2^32 values, one more than a uint32_t can store, so the width has to be
        // computed in a wider type.
        int32_t v = mt.Range(INT32_MIN, INT32_MAX);
        sawNegative |= v < 0;
        sawPositive |= v > 0;
    }
    EXPECT_TRUE(sawNegative && sawPositive);
}

TEST(Mt19937, PhraseKeyIsTheUtf16CodeUnits) {
    struct Case {
        std::u16string phrase;
        std::vector<uint32_t> key;
    };
    const std::vector<Case> cases{
        {u"7", {55}},
        {u"100", {49, 48, 48}},
        {u"12", {49, 50}},
        {u"\u00e9\U0001F600", {0xE9, 0xD83D, 0xDE00}},  // a surrogate pair gives two code units
    };
    for (const Case& c : cases) {
        Mt19937 fromText = Mt19937::fromPhrase(std::u16string_view(c.phrase));
        Mt19937 fromKey{std::span<const uint32_t>(c.key)};
        // 700 outputs go past the first refill at 624, so the whole seeded state has to match, not
        // just its start.
        for (int i = 0; i < 700; ++i) ASSERT_EQ(fromText.nextUInt32(), fromKey.nextUInt32()) << "output " << i;
    }
    Mt19937 ascii = Mt19937::fromPhrase(std::string_view("100"));
    Mt19937 wide = Mt19937::fromPhrase(std::u16string_view(u"100"));
    EXPECT_EQ(ascii.nextUInt32(), wide.nextUInt32());
    // The character "7" is code unit 55, yet a key holding the one value 55 must not give the same
    // stream as the plain seed 55.
    EXPECT_NE(Mt19937::fromPhrase(std::string_view("7")).nextUInt32(), Mt19937(55u).nextUInt32())
        << "a phrase seeds by key array, not by a single seed";
}

TEST(Mt19937, RejectsEmptyKeysAndNonAsciiBytes) {
    EXPECT_THROW(Mt19937(std::span<const uint32_t>{}), std::invalid_argument);
    EXPECT_THROW(Mt19937::fromPhrase(std::string_view("")), std::invalid_argument);
    // The last two bytes are é in UTF-8. The narrow overload refuses them, while the UTF-16 one
    // accepts the same letter as 0xE9.
    EXPECT_THROW(Mt19937::fromPhrase(std::string_view("ab\xc3\xa9")), std::invalid_argument);
}

}  // namespace
}  // namespace engine
