/*
 * Converts a look direction to a quaternion, and a quaternion back to Euler angles in degrees.
 * lookRotation builds three perpendicular axes and reads the quaternion from their matrix;
 * eulerAngles undoes Quat::euler.
 */
#include "platform/Math.h"

#include <algorithm>

namespace engine {

namespace {
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative such as -1e-6 rounds to exactly 360 after the addition, which would break
    // the [0, 360) range.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
}  // namespace

Quat Quat::lookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = forward.normalized();
    if (f.sqrMagnitude() == 0) return identity();
    Vec3 r = up.cross(f);
    // For f = (0, 1, 0) this gives r = (1, 0, 0), so u becomes (0, 0, -1).
    if (r.sqrMagnitude() < 1e-12f) r = Vec3::right().cross(f).cross(f) * -1.0f;  // looking straight up or down
    r = r.normalized();
    Vec3 u = f.cross(r);
    // Columns of the rotation matrix are r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch picks a form whose s stays well above zero, since the other components are
    // divided by it.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

Vec3 Quat::eulerAngles() const {
    // Rotation = yaw(y) * pitch(x) * roll(z).
    float m12 = 2.0f * (y * z - w * x);
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float ex = portable::asin(sx);
    float ey, ez;
    // Near a pitch of ±90 degrees yaw and roll turn about the same axis, so roll is set to 0 and
    // yaw carries both.
    if (std::fabs(sx) < 0.99999f) {
        ey = portable::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
        ez = portable::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    } else {
        ez = 0;
        ey = portable::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    }
    return {wrap360(ex * kRadToDeg), wrap360(ey * kRadToDeg), wrap360(ez * kRadToDeg)};
}

}  // namespace engine
