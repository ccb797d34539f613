#pragma once
// Small value types for positions, rotations and colours. y is up; z is the depth axis.

#include <cmath>
#include <numbers>

#include "platform/PortableMath.h"
namespace engine {

/// Three floats in world units.
struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;

    /// Component-wise product.
    constexpr Vec3 scaled(const Vec3& o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vec3 cross(const Vec3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    constexpr float sqrMagnitude() const { return dot(*this); }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    /// Unit vector in the same direction; zero stays zero.
    Vec3 normalized() const {
        float m = magnitude();
        return m > 1e-12f ? *this / m : Vec3{};
    }

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
};

constexpr Vec3 operator*(float s, const Vec3& v) { return v * s; }

/// Straight-line distance in three dimensions.
inline float distance(const Vec3& a, const Vec3& b) { return (a - b).magnitude(); }

/// Rotation as a unit quaternion.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    static constexpr Quat identity() { return {}; }

    /// Rotation of `degrees` about a unit `axis`.
    static Quat angleAxis(float degrees, const Vec3& axis) {
        float half = degrees * (std::numbers::pi_v<float> / 180.0f) * 0.5f;
        float s = portable::sin(half);
        return {axis.x * s, axis.y * s, axis.z * s, portable::cos(half)};
    }

    /// Euler angles in degrees, applied z first, then x, then y (the usual order for a
    /// y-up world: yaw is the outermost rotation).
    static Quat euler(float ex, float ey, float ez) {
        return angleAxis(ey, Vec3::up()) * angleAxis(ex, Vec3::right()) * angleAxis(ez, Vec3::forward());
    }
    static Quat euler(const Vec3& e) { return euler(e.x, e.y, e.z); }

    /// Rotation that turns +z toward `forward`, keeping `up` as the vertical where possible.
    static Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3::up());

    /// Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const;

    constexpr Quat operator*(const Quat& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    constexpr Vec3 operator*(const Vec3& v) const {
        Vec3 u{x, y, z};
        Vec3 t = u.cross(v) * 2.0f;
        return v + t * w + u.cross(t);
    }
    constexpr Quat inverse() const { return {-x, -y, -z, w}; }
    constexpr bool operator==(const Quat&) const = default;
};

/// Four floats r, g, b, a in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

/// Angle difference folded to [-180, 180).
inline float deltaAngle(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d >= 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

}  // namespace engine
