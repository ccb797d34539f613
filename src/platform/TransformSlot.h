#pragma once
// The transform table's record of one object (the storage behind GameObject's transform calls)
// and the ground turns worked out many at a time. Game code moves objects through GameObject;
// the engine's services that read or write thousands of transforms at once reach these records
// through TransformAccess.

#include <cstddef>
#include <cstdint>

#include "platform/Math.h"

namespace engine {

/// An object's local transform, kept by its world in a table of its own: the transforms of all
/// objects lie side by side, so that loops over thousands of objects' positions (the navigation
/// writing back, target grids) read dense memory and never the objects. Its address is stable
/// for the object's life. The world math below gives exactly what the object's own calls give.
struct alignas(64) TransformSlot {
    Vec3 position{};  ///< local
    Quat rotation{};  ///< local
    Vec3 scale{1, 1, 1};  ///< local
    TransformSlot* parent = nullptr;  ///< the parent object's, nullptr at the top level
    uint64_t serial = 0;  ///< the world's transform serial of the last change to these values
    uint32_t writers = 0;  ///< navigation agents writing their position back to this transform

    /// Whether every local transform from here up is the identity (children's local values are
    /// then their world values).
    bool worldIsIdentity() const;
    Vec3 worldPosition() const;
    Quat worldRotation() const;
    Vec3 lossyScale() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    /// The newest serial up the hierarchy (GameObject::transformStamp).
    uint64_t stamp() const {
        uint64_t s = serial;
        for (const TransformSlot* t = parent; t; t = t->parent) s = s > t->serial ? s : t->serial;
        return s;
    }
    /// Sets the local values for world position `p` and, when `facing` is given, that world
    /// rotation (see GameObject::setGroundPose); stamps nothing.
    void placeOnGround(const Vec3& p, const Quat* facing) { placeOnGround(p, facing, !parent || parent->worldIsIdentity()); }
    /// The same, told whether the parent's world transform is the identity (`plain`).
    void placeOnGround(const Vec3& p, const Quat* facing, bool plain);
};
static_assert(sizeof(TransformSlot) == 64, "one transform, one cache line");

// Inline: the loops over many transforms (and GameObject's own calls) run these for every object.

// Team roots and most other parents sit at the origin unturned and unscaled; under them the
// world transform is the local one and needs no parent math (which would give the same values).
inline bool TransformSlot::worldIsIdentity() const {
    for (const TransformSlot* t = this; t; t = t->parent)
        if (t->position != Vec3{} || t->rotation != Quat{} || t->scale != Vec3::one()) return false;
    return true;
}

inline Vec3 TransformSlot::lossyScale() const {
    return parent && !parent->worldIsIdentity() ? parent->lossyScale().scaled(scale) : scale;
}

inline Quat TransformSlot::worldRotation() const {
    return parent && !parent->worldIsIdentity() ? parent->worldRotation() * rotation : rotation;
}

inline Vec3 TransformSlot::worldPosition() const {
    return parent && !parent->worldIsIdentity() ? parent->transformPoint(position) : position;
}

inline Vec3 TransformSlot::transformPoint(const Vec3& local) const {
    return worldPosition() + worldRotation() * lossyScale().scaled(local);
}

inline Vec3 TransformSlot::inverseTransformPoint(const Vec3& worldPoint) const {
    Vec3 v = worldRotation().inverse() * (worldPoint - worldPosition());
    Vec3 s = lossyScale();
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

inline void TransformSlot::placeOnGround(const Vec3& p, const Quat* facing, bool plain) {
    position = plain ? p : parent->inverseTransformPoint(p);
    if (facing) rotation = plain ? *facing : parent->worldRotation().inverse() * *facing;
}

/// The turn about +y that takes +z to the ground direction (dx, dz), as
/// GameObject::faceGroundDirection makes it; false (and `q` untouched) for the zero direction.
bool groundTurn(float dx, float dz, Quat& q);

/// The turn GameObject::faceGroundDirection makes for each of `n` non-zero ground directions
/// (dx[i], dz[i]), worked out side by side (the same values): the turn about +y with y
/// component `y[i]` and w component `w[i]`.
void groundFacings(size_t n, const float* dx, const float* dz, float* y, float* w);

}  // namespace engine
