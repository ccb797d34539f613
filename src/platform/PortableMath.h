#pragma once
// The transcendental functions a battle depends on, computed from + - * / and sqrt only (plus the
// exact frexp, ldexp, floor and fmod), so a battle gives the same bits on every IEEE 754 platform:
// glibc, emscripten's musl and a phone's C library all round their own sinf, asinf or cbrt
// differently in the last bit on a share of inputs, and a crowd battle amplifies one bit into a
// different outcome within seconds.
//
// Each double function is within 3 units in the last place (ulp) of the true result over the
// domains stated (measured against long double: sin and cos 1.5 ulp below 64 radians, 2.4 up to
// 2^20; atan2 1.7; asin 2.7; cbrt and exp under 1). The float overloads evaluate the double one
// and round once, so they are correctly rounded but for inputs whose true value lies within about
// 2^-50 relative of a float rounding boundary (none among millions of inputs tried). The source is built with
// -ffp-contract=off (no fused multiply-add) and refuses excess precision (x87) and -ffast-math,
// either of which would give other bits on other machines.
//
// sqrt, floor, ceil, round, lround, trunc, fmod, frexp and ldexp need nothing here: IEEE 754 and
// the C standard make them exact (or correctly rounded), so every C library agrees on them.

namespace engine::portable {

/// Sine of x radians; within 3 ulp for |x| < 2^20, less accurate (yet still the same bits everywhere) beyond. NaN for infinities.
double sin(double x);
/// Cosine of x radians; the same bounds as sin.
double cos(double x);
/// Angle of the point (x, y) in [-pi, pi], with the C standard's results for zeros and infinities.
double atan2(double y, double x);
/// Arc sine in [-pi/2, pi/2] for x in [-1, 1]; NaN outside.
double asin(double x);
/// Real cube root, for every double (negative, subnormal, zero, infinite).
double cbrt(double x);
/// e to the power x; 0 below -745.2, infinity above 709.8.
double exp(double x);

/// The float forms: the double result rounded once to float.
float sin(float x);
float cos(float x);
float atan2(float y, float x);
float asin(float x);
float cbrt(float x);
float exp(float x);

}  // namespace engine::portable
