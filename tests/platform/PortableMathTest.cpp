/*
 * Checks the portable math functions against the C library's long double results, a table of
 * special values, sign symmetry and a recorded digest. Random inputs come from a fixed generator
 * that each test starts afresh, so a failure repeats with the same arguments. The accuracy test
 * allows double results a small error measured in last places, while the float test demands the
 * exactly rounded value. The remaining tests mostly compare bit patterns, because == would accept
 * -0.0 for +0.0.
 */
#include "platform/PortableMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A fixed stream of doubles in [0, 1), the same on every machine.
struct Inputs {
    uint64_t state = 0x9e3779b97f4a7c15ull;
    double next() {
        // The state wraps modulo 2^64, which unsigned arithmetic defines, so the stream is the
        // same everywhere.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Dropping 11 bits leaves 53, as many as a double's significand holds. The conversion and
        // the scaling by 2^-53 are therefore both exact, and the largest result is 1 - 2^-53,
        // never 1.
        return static_cast<double>(state >> 11) * 0x1p-53;
    }
    double in(double lo, double hi) { return lo + (hi - lo) * next(); }
};

// Distance from the long double reference in units of the double result's last place.
long double ulps(double got, long double want) {
    // A reference of NaN accepts only NaN; any other result counts as infinitely far off and so
    // exceeds every limit in the table.
    if (std::isnan(want)) return std::isnan(got) ? 0 : kInf;
    int e = 0;
    std::frexp(static_cast<double>(want), &e);
    // With |want| = m * 2^e and m in [0.5, 1), neighbouring doubles lie 2^(e-53) apart: for want =
    // 1, e is 1 and the unit is 2^-52. Clamping e at -1021 keeps the unit at 2^-1074, the fixed
    // spacing of the subnormals, where the plain formula would give a unit too small.
    return std::fabs(static_cast<long double>(got) - want) / std::ldexp(1.0L, std::max(e, -1021) - 53);
}

struct Function {
    std::string name;
    // The arguments come back through the two references; the accuracy test ignores the returned
    // value.
    std::function<double(Inputs&, double&, double&)> draw;  // one or two arguments
    std::function<double(double, double)> ours;
    std::function<long double(long double, long double)> reference;
    // Largest error accepted over all draws, in the units that ulps returns.
    double maxUlps;
};

std::vector<Function> functions() {
    // Builds a draw function for one argument. The bounds are captured by value because the
    // returned lambda is still called after this function has ended.
    auto one = [](double lo, double hi) {
        return [lo, hi](Inputs& r, double& a, double& b) { return a = r.in(lo, hi), b = 0, a; };
    };
    // cbrt over the whole exponent range, subnormals included, both signs.
    auto anyMagnitude = [](Inputs& r, double& a, double& b) {
        // The cast cuts the exponent toward zero, so it stays below 1024, and with a factor no
        // larger than 1 the product stays finite.
        a = std::ldexp(r.in(-1, 1), static_cast<int>(r.in(-1074, 1024)));
        b = 0;
        return a;
    };
    auto plane = [](Inputs& r, double& a, double& b) {
        // Each coordinate gets its own power of two, so y / x runs from tiny to huge instead of
        // staying near 1, and the signs cover all four quadrants.
        a = r.in(-50, 50) * std::ldexp(1.0, static_cast<int>(r.in(-20, 20)));
        b = r.in(-50, 50) * std::ldexp(1.0, static_cast<int>(r.in(-20, 20)));
        return a;
    };
    using LD = long double;
    // The far rows allow sin and cos more error, for arguments up to 2^20. The exp range stops
    // just short of overflow, which begins near 709.78, and at its low end reaches subnormal
    // results.
    return {
        {"sin near", one(-64, 64), [](double a, double) { return portable::sin(a); }, [](LD a, LD) { return sinl(a); }, 1.6},
        {"cos near", one(-64, 64), [](double a, double) { return portable::cos(a); }, [](LD a, LD) { return cosl(a); }, 1.6},
        {"sin far", one(-0x1p20, 0x1p20), [](double a, double) { return portable::sin(a); }, [](LD a, LD) { return sinl(a); }, 3},
        {"cos far", one(-0x1p20, 0x1p20), [](double a, double) { return portable::cos(a); }, [](LD a, LD) { return cosl(a); }, 3},
        {"atan2", plane, [](double y, double x) { return portable::atan2(y, x); }, [](LD y, LD x) { return atan2l(y, x); }, 2},
        {"asin", one(-1, 1), [](double a, double) { return portable::asin(a); }, [](LD a, LD) { return asinl(a); }, 3},
        {"cbrt", anyMagnitude, [](double a, double) { return portable::cbrt(a); }, [](LD a, LD) { return cbrtl(a); }, 1},
        {"exp", one(-745, 709.7), [](double a, double) { return portable::exp(a); }, [](LD a, LD) { return expl(a); }, 1},
    };
}

TEST(PortableMath, WithinTheStatedErrorOfTheLongDoubleResult) {
    for (const Function& f : functions()) {
        // A new stream for each function: adding or removing a row leaves the inputs of the others
        // unchanged.
        Inputs r;
        long double worst = 0;
        double worstA = 0, worstB = 0;
        for (int i = 0; i < 100000; ++i) {
            double a = 0, b = 0;
            f.draw(r, a, b);
            const long double e = ulps(f.ours(a, b), f.reference(a, b));
            // Keeps only the worst case, so a failing function gives one message with its
            // arguments in hexfloat, which can be pasted back without loss.
            if (e > worst) worst = e, worstA = a, worstB = b;
        }
        EXPECT_LE(worst, f.maxUlps) << f.name << " at " << std::hexfloat << worstA << ", " << worstB;
    }
}

// Rounds the long double reference to float and requires the same 32 bits, with no tolerance at
// all.
TEST(PortableMath, FloatFormsAreCorrectlyRounded) {
    struct Case {
        const char* name;
        float lo, hi;
        std::function<float(float, float)> ours;
        std::function<long double(long double, long double)> reference;
    };
    // The exp row ends at 88 because float overflows near 88.72; at -100 the result, about
    // 3.8e-44, is already subnormal.
    const Case cases[] = {
        {"sin", -400, 400, [](float a, float) { return portable::sin(a); }, [](long double a, long double) { return sinl(a); }},
        {"cos", -400, 400, [](float a, float) { return portable::cos(a); }, [](long double a, long double) { return cosl(a); }},
        {"atan2", -3, 3, [](float y, float x) { return portable::atan2(y, x); }, [](long double y, long double x) { return atan2l(y, x); }},
        {"asin", -1, 1, [](float a, float) { return portable::asin(a); }, [](long double a, long double) { return asinl(a); }},
        {"cbrt", 0, 1, [](float a, float) { return portable::cbrt(a); }, [](long double a, long double) { return cbrtl(a); }},
        {"exp", -100, 88, [](float a, float) { return portable::exp(a); }, [](long double a, long double) { return expl(a); }},
    };
    for (const Case& c : cases) {
        Inputs r;
        int wrong = 0;
        // Three mismatches are enough to show a pattern, so a broken function does not flood the
        // log.
        for (int i = 0; i < 100000 && wrong < 3; ++i) {
            // Both values are drawn even for functions of one argument, which ignore b.
            const auto a = static_cast<float>(r.in(c.lo, c.hi)), b = static_cast<float>(r.in(c.lo, c.hi));
            const float got = c.ours(a, b), want = static_cast<float>(c.reference(a, b));
            if (std::bit_cast<uint32_t>(got) != std::bit_cast<uint32_t>(want)) {
                ++wrong;
                ADD_FAILURE() << c.name << "(" << std::hexfloat << a << ", " << b << ") = " << got << ", not " << want;
            }
        }
    }
}

TEST(PortableMath, SpecialValues) {
    // Dividing by 2 or 4 changes only the exponent, so halfPi and quarterPi carry the same
    // significand as pi and can be compared bit for bit.
    constexpr double pi = 0x1.921fb54442d18p+1, halfPi = pi / 2, quarterPi = pi / 4;
    struct Case {
        const char* what;
        double got, want;
    };
    // This is 2^-1074. sin must return it unchanged rather than zero, and since 1074 = 3 * 358 its
    // cube root is exactly 2^-358.
    const double tiny = std::numeric_limits<double>::denorm_min();
    const Case cases[] = {
        {"sin(+0)", portable::sin(0.0), 0.0},
        {"sin(-0)", portable::sin(-0.0), -0.0},
        {"sin(inf)", portable::sin(kInf), kNaN},
        {"sin(-inf)", portable::sin(-kInf), kNaN},
        {"sin(nan)", portable::sin(kNaN), kNaN},
        {"sin(tiny)", portable::sin(tiny), tiny},
        {"cos(-0)", portable::cos(-0.0), 1.0},
        {"cos(inf)", portable::cos(kInf), kNaN},
        {"atan2(+0, +0)", portable::atan2(0.0, 0.0), 0.0},
        {"atan2(-0, +0)", portable::atan2(-0.0, 0.0), -0.0},
        {"atan2(+0, -0)", portable::atan2(0.0, -0.0), pi},
        {"atan2(-0, -0)", portable::atan2(-0.0, -0.0), -pi},
        {"atan2(+0, -1)", portable::atan2(0.0, -1.0), pi},
        {"atan2(-0, -1)", portable::atan2(-0.0, -1.0), -pi},
        {"atan2(1, -0)", portable::atan2(1.0, -0.0), halfPi},
        {"atan2(-1, +0)", portable::atan2(-1.0, 0.0), -halfPi},
        {"atan2(1, 1)", portable::atan2(1.0, 1.0), quarterPi},
        {"atan2(1, inf)", portable::atan2(1.0, kInf), 0.0},
        {"atan2(-1, -inf)", portable::atan2(-1.0, -kInf), -pi},
        {"atan2(inf, 1)", portable::atan2(kInf, 1.0), halfPi},
        {"atan2(inf, inf)", portable::atan2(kInf, kInf), quarterPi},
        {"atan2(-inf, -inf)", portable::atan2(-kInf, -kInf), -3 * quarterPi},
        {"atan2(1e300, 1e-300)", portable::atan2(1e300, 1e-300), halfPi},
        {"atan2(nan, 1)", portable::atan2(kNaN, 1.0), kNaN},
        {"atan2(1, nan)", portable::atan2(1.0, kNaN), kNaN},
        {"asin(1)", portable::asin(1.0), halfPi},
        {"asin(-1)", portable::asin(-1.0), -halfPi},
        {"asin(-0)", portable::asin(-0.0), -0.0},
        {"asin(1 + ulp)", portable::asin(std::nextafter(1.0, 2.0)), kNaN},
        {"asin(-inf)", portable::asin(-kInf), kNaN},
        {"cbrt(27)", portable::cbrt(27.0), 3.0},
        {"cbrt(-8)", portable::cbrt(-8.0), -2.0},
        {"cbrt(-0)", portable::cbrt(-0.0), -0.0},
        {"cbrt(-inf)", portable::cbrt(-kInf), -kInf},
        {"cbrt(nan)", portable::cbrt(kNaN), kNaN},
        {"cbrt(2^-1074)", portable::cbrt(tiny), 0x1p-358},
        {"cbrt(2^1023)", portable::cbrt(0x1p1023), 0x1p341},
        {"exp(0)", portable::exp(0.0), 1.0},
        {"exp(-0)", portable::exp(-0.0), 1.0},
        {"exp(710)", portable::exp(710.0), kInf},
        {"exp(-746)", portable::exp(-746.0), 0.0},
        {"exp(-inf)", portable::exp(-kInf), 0.0},
        {"exp(nan)", portable::exp(kNaN), kNaN},
    };
    for (const Case& c : cases) {
        // NaN has many bit patterns, so only its kind is checked. Everything else is compared by
        // bits, which tells -0.0 from 0.0.
        if (std::isnan(c.want))
            EXPECT_TRUE(std::isnan(c.got)) << c.what << " = " << c.got;
        else
            EXPECT_EQ(std::bit_cast<uint64_t>(c.got), std::bit_cast<uint64_t>(c.want))
                << c.what << " = " << std::hexfloat << c.got << ", not " << c.want;
    }
    // The float forms take the same paths: spot-check the signs of zero and infinity.
    EXPECT_TRUE(std::signbit(portable::sin(-0.0f)));
    // Here pi rounded to float is the expected value, and the -0.0f must select the negative side
    // of the cut.
    EXPECT_EQ(portable::atan2(-0.0f, -1.0f), -static_cast<float>(pi));
    EXPECT_EQ(portable::cbrt(-std::numeric_limits<float>::infinity()), -std::numeric_limits<float>::infinity());
}

TEST(PortableMath, OddAndEvenToTheBit) {
    Inputs r;
    for (int i = 0; i < 20000; ++i) {
        // x is never negative and ranges from far below 2^-30 up to 2^24, so small arguments and
        // large ones are both tried in the two signs.
        const double x = r.in(0, 1) * std::ldexp(1.0, static_cast<int>(r.in(-30, 25))), y = r.in(-8, 8);
        ASSERT_EQ(std::bit_cast<uint64_t>(portable::sin(-x)), std::bit_cast<uint64_t>(-portable::sin(x))) << x;
        ASSERT_EQ(std::bit_cast<uint64_t>(portable::cos(-x)), std::bit_cast<uint64_t>(portable::cos(x))) << x;
        ASSERT_EQ(std::bit_cast<uint64_t>(portable::atan2(-x, y)), std::bit_cast<uint64_t>(-portable::atan2(x, y))) << x;
        ASSERT_EQ(std::bit_cast<uint64_t>(portable::cbrt(-x)), std::bit_cast<uint64_t>(-portable::cbrt(x))) << x;
        // asin needs an argument within [-1, 1]. fmod is exact and keeps the fraction: 5.25
        // becomes 0.25, and a value below 1 stays as it is.
        const double u = std::fmod(x, 1.0);
        ASSERT_EQ(std::bit_cast<uint64_t>(portable::asin(-u)), std::bit_cast<uint64_t>(-portable::asin(u))) << u;
    }
}

// The point of these functions: every platform gives the same bits. This digest of their results
// over fixed inputs was taken on x86-64 Linux; a build anywhere else (a browser's wasm, an ARM
// phone) must print the same, and a change of algorithm changes it (and likely the battles).
TEST(PortableMath, SameBitsAsRecorded) {
    Inputs r;
    uint64_t digest = 0xcbf29ce484222325ull;
    // Each result is XORed in and the digest multiplied by an odd number modulo 2^64. That step is
    // reversible, so one differing result changes the digest at that point, and the order of the
    // results matters.
    auto mix = [&digest](uint64_t bits) { digest = (digest ^ bits) * 0x100000001b3ull; };
    for (int i = 0; i < 5000; ++i) {
        // Separate declarators are evaluated left to right, so a, b and u take fixed places in the
        // stream. Reordering them, or the lists below, changes the digest although no function
        // changed.
        const double a = r.in(-10, 10), b = r.in(-10, 10), u = r.in(-1, 1);
        for (double v : {portable::sin(a), portable::cos(a), portable::atan2(a, b), portable::asin(u),
                         portable::cbrt(a), portable::exp(a)})
            mix(std::bit_cast<uint64_t>(v));
        const auto af = static_cast<float>(a), bf = static_cast<float>(b);
        for (float v : {portable::sin(af), portable::cos(af), portable::atan2(af, bf), portable::cbrt(af)})
            mix(std::bit_cast<uint32_t>(v));
    }
    // On failure the digest is printed in hex, the form in which the expected one is written here.
    EXPECT_EQ(digest, 0xd887e3d7caa156c5ull) << std::hex << digest;
}

}  // namespace
}  // namespace engine
