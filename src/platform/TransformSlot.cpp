#include "platform/TransformSlot.h"

#include <cmath>

#include "platform/Simd.h"

namespace engine {

namespace {
// The turn about +y that takes +z to the ground direction (dx, dz): half-way between the two,
// normalised, as (y, w). Facing backwards len + dz cancels out; (len + dz)(len - dz) = dx^2 gives
// it exactly. Straight back (nothing to normalise) is half a turn. Both ways are worked out and
// one is picked, so that groundFacings can do four at once with the same operations.
inline void groundTurnOf(float dx, float dz, float& y, float& w) {
    const float xx = dx * dx;
    const float len = std::sqrt(xx + dz * dz);
    const float back = xx / (len - dz);
    const float half = dz >= 0 ? len + dz : back;
    const float n = std::sqrt(xx + half * half);
    y = n > 0 ? dx / n : 1.0f;
    w = n > 0 ? half / n : 0.0f;
}
}  // namespace

bool groundTurn(float dx, float dz, Quat& q) {
    if (!(dx * dx + dz * dz > 0)) return false;
    float y = 0, w = 0;
    groundTurnOf(dx, dz, y, w);
    q = Quat{0, y, 0, w};
    return true;
}

void groundFacings(size_t n, const float* dx, const float* dz, float* y, float* w) {
    size_t i = 0;
#if defined(SL_SSE2)
    // The same correctly rounded operations as groundTurnOf, four lanes at a time.
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    auto pick = [](__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); };
    for (; i + 4 <= n; i += 4) {
        const __m128 x = _mm_loadu_ps(dx + i), z = _mm_loadu_ps(dz + i);
        const __m128 xx = _mm_mul_ps(x, x);
        const __m128 len = _mm_sqrt_ps(_mm_add_ps(xx, _mm_mul_ps(z, z)));
        const __m128 back = _mm_div_ps(xx, _mm_sub_ps(len, z));
        const __m128 half = pick(_mm_cmpge_ps(z, zero), _mm_add_ps(len, z), back);
        const __m128 norm = _mm_sqrt_ps(_mm_add_ps(xx, _mm_mul_ps(half, half)));
        const __m128 some = _mm_cmpgt_ps(norm, zero);
        _mm_storeu_ps(y + i, pick(some, _mm_div_ps(x, norm), one));
        _mm_storeu_ps(w + i, pick(some, _mm_div_ps(half, norm), zero));
    }
#endif
    for (; i < n; ++i) groundTurnOf(dx[i], dz[i], y[i], w[i]);
}

}  // namespace engine
