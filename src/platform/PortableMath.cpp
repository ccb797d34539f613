#include "platform/PortableMath.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

// The same bits everywhere needs each + - * / rounded once to its own type.
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "PortableMath needs float and double arithmetic without excess precision (on 32-bit x86: -msse2 -mfpmath=sse)"
#endif
#if defined(__FAST_MATH__)
#error "PortableMath must not be built with -ffast-math: it reorders the sums these functions rely on"
#endif
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559);

namespace engine::portable {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// pi/2 in three parts: the first two have 33 significant bits, so k * part is exact for |k| < 2^20.
constexpr double kPio2Part1 = 0x1.921fb544p+0;
constexpr double kPio2Part2 = 0x1.0b4611a6p-34;
constexpr double kPio2Part3 = 0x1.3198a2e037073p-69;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kPio2Hi = 0x1.921fb54442d18p+0, kPio2Lo = 0x1.1a62633145c07p-54;
constexpr double kPiHi = 0x1.921fb54442d18p+1, kPiLo = 0x1.1a62633145c07p-53;
constexpr double kTwoPi = 0x1.921fb54442d18p+2;
constexpr double kReduceLimit = 0x1p20;

// |x| = k * pi/2 + r with |r| <= pi/4 (a little more from rounding); returns k mod 4. Reducing
// |x| makes sine odd and cosine even to the bit.
int reduce(double x, double& r) {
    x = std::fabs(x);
    if (!std::isfinite(x)) {
        r = x - x;  // NaN
        return 0;
    }
    if (!(x < kReduceLimit)) x = std::fmod(x, kTwoPi);  // exact, so the same everywhere
    const double k = std::floor(x * kTwoOverPi + 0.5);
    r = ((x - k * kPio2Part1) - k * kPio2Part2) - k * kPio2Part3;
    return static_cast<int>(static_cast<int64_t>(k) & 3);
}

// Taylor series on |r| <= pi/4: the first term left out is below 2^-62 of the result.
double sinKernel(double r) {
    const double z = r * r;
    const double tail =
        -1.0 / 6 +
        z * (1.0 / 120 +
             z * (-1.0 / 5040 +
                  z * (1.0 / 362880 +
                       z * (-1.0 / 39916800 +
                            z * (1.0 / 6227020800.0 + z * (-1.0 / 1307674368000.0 + z * (1.0 / 355687428096000.0)))))));
    return r + r * z * tail;
}

double cosKernel(double r) {
    const double z = r * r;
    const double tail =
        1.0 / 24 +
        z * (-1.0 / 720 +
             z * (1.0 / 40320 +
                  z * (-1.0 / 3628800 +
                       z * (1.0 / 479001600.0 +
                            z * (-1.0 / 87178291200.0 + z * (1.0 / 20922789888000.0 + z * (-1.0 / 6402373705728000.0)))))));
    // 1 - z/2 keeps the rounding of its difference (exact: 1 >= z/2), as the tail is added.
    const double half = 0.5 * z;
    const double w = 1.0 - half;
    return w + (((1.0 - w) - half) + z * z * tail);
}

// atan(k/8) for k = 0..8, each as a double and the rest.
constexpr double kAtanHi[9] = {0,
                               0x1.fd5ba9aac2f6ep-4,
                               0x1.f5b75f92c80ddp-3,
                               0x1.6f61941e4def1p-2,
                               0x1.dac670561bb4fp-2,
                               0x1.1e00babdefeb4p-1,
                               0x1.4978fa3269ee1p-1,
                               0x1.700a7c5784634p-1,
                               0x1.921fb54442d18p-1};
constexpr double kAtanLo[9] = {0,
                               -0x1.cd37686760c17p-59,
                               0x1.8ab6e3cf7afbdp-57,
                               -0x1.c63aae6f6e918p-56,
                               0x1.a2b7f222f65e2p-56,
                               -0x1.928df287a668fp-58,
                               0x1.2419a87f2a458p-56,
                               -0x1.8c34d25aadef6p-56,
                               0x1.1a62633145c07p-55};

// atan(q) for q in [0, 1]: atan(c) + atan((q - c) / (1 + q c)) with c the nearest eighth, which
// leaves |t| <= 1/16, where seven terms of the series fall below 2^-60 of the result.
double atanUnit(double q) {
    const double k = std::floor(q * 8 + 0.5);
    const double c = k * 0.125;
    const double t = (q - c) / (1 + q * c);
    const double z = t * t;
    const double tail =
        -1.0 / 3 + z * (1.0 / 5 + z * (-1.0 / 7 + z * (1.0 / 9 + z * (-1.0 / 11 + z * (1.0 / 13 + z * (-1.0 / 15))))));
    const auto i = static_cast<int>(k);
    return kAtanHi[i] + (kAtanLo[i] + (t + t * z * tail));
}

// ln 2 in two parts: the first has 32 significant bits, so k * part is exact for |k| < 2^21.
constexpr double kLn2Hi = 0x1.62e42feep-1;
constexpr double kLn2Lo = 0x1.a39ef35793c76p-33;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;

}  // namespace

double sin(double x) {
    double r = 0, s = 0;
    switch (reduce(x, r)) {
        case 0: s = sinKernel(r); break;
        case 1: s = cosKernel(r); break;
        case 2: s = -sinKernel(r); break;
        default: s = -cosKernel(r); break;
    }
    return std::signbit(x) ? -s : s;
}

double cos(double x) {
    double r = 0;
    switch (reduce(x, r)) {
        case 0: return cosKernel(r);
        case 1: return -sinKernel(r);
        case 2: return -cosKernel(r);
        default: return sinKernel(r);
    }
}

double atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double ax = std::fabs(x), ay = std::fabs(y);
    double a = 0;
    if (ay == 0 && ax == 0) {
        a = std::signbit(x) ? kPiHi : 0;  // atan2(+-0, -0) is +-pi, atan2(+-0, +0) is +-0
    } else if (std::isinf(ax) && std::isinf(ay)) {
        a = x > 0 ? kPiHi / 4 : 3 * (kPiHi / 4);
    } else {
        // The quotient is at most 1 (no overflow); an infinite or zero side gives 0 here.
        a = ay <= ax ? atanUnit(ay / ax) : (kPio2Hi - atanUnit(ax / ay)) + kPio2Lo;
        if (x < 0) a = (kPiHi - a) + kPiLo;  // x = -0 with y != 0 stays pi/2
    }
    return std::copysign(a, y);
}

double asin(double x) {
    if (!(std::fabs(x) <= 1)) return kNaN;
    return atan2(x, std::sqrt((1 - x) * (1 + x)));
}

double cbrt(double x) {
    if (x == 0 || !std::isfinite(x)) return x;
    int e = 0;
    const double m = std::frexp(std::fabs(x), &e);  // |x| = m * 2^e, m in [0.5, 1)
    const int rest = ((e % 3) + 3) % 3;
    // cbrt(|x|) = cbrt(m * 2^rest) * 2^((e - rest) / 3); a straight line through cbrt on
    // [0.5, 1) is within 7 %, and each Newton step squares the error: five reach the last bit.
    const double a = rest == 0 ? m : rest == 1 ? 2 * m : 4 * m;
    double y = rest == 0 ? 0.7 + 0.3 * m : rest == 1 ? 0x1.428a2f98d728bp+0 * (0.7 + 0.3 * m) : 0x1.965fea53d6e3dp+0 * (0.7 + 0.3 * m);
    for (int i = 0; i < 5; ++i) y -= (y * y * y - a) / (3 * y * y);
    return std::copysign(std::ldexp(y, (e - rest) / 3), x);
}

double exp(double x) {
    if (std::isnan(x)) return x;
    if (x > 0x1.62e42fefa39efp+9) return std::numeric_limits<double>::infinity();
    if (x < -0x1.74910d52d3051p+9) return 0;
    // x = k ln2 + r, |r| <= ln2 / 2; thirteen terms of the series fall below 2^-57 of e^r.
    const double k = std::floor(x * kInvLn2 + 0.5);
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;
    const double tail =
        1.0 / 2 +
        r * (1.0 / 6 +
             r * (1.0 / 24 +
                  r * (1.0 / 120 +
                       r * (1.0 / 720 +
                            r * (1.0 / 5040 +
                                 r * (1.0 / 40320 +
                                      r * (1.0 / 362880 +
                                           r * (1.0 / 3628800 +
                                                r * (1.0 / 39916800 + r * (1.0 / 479001600.0 + r * (1.0 / 6227020800.0)))))))))));
    const double p = 1 + (r + r * r * tail);
    return std::ldexp(p, static_cast<int>(k));  // exact but for a subnormal result, which rounds once as IEEE says
}

float sin(float x) { return static_cast<float>(sin(static_cast<double>(x))); }
float cos(float x) { return static_cast<float>(cos(static_cast<double>(x))); }
float atan2(float y, float x) { return static_cast<float>(atan2(static_cast<double>(y), static_cast<double>(x))); }
float asin(float x) { return static_cast<float>(asin(static_cast<double>(x))); }
float cbrt(float x) { return static_cast<float>(cbrt(static_cast<double>(x))); }
float exp(float x) { return static_cast<float>(exp(static_cast<double>(x))); }

}  // namespace engine::portable
