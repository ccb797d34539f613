#pragma once
// Recast build of a battlefield's walkable ground into a single-tile Detour navmesh.

#include <memory>
#include <string>

#include "platform/nav/NavTypes.h"

class dtNavMesh;

namespace engine::nav {

/// Frees a Detour navmesh made by buildNavMesh.
struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

/// Polygon flag set on every walkable polygon; query filters must include it.
inline constexpr unsigned short kWalkableFlag = 1;

/// Empty when the field can be built; otherwise names the bad field and its value.
std::string validateField(const FieldDesc& field);

/// Builds the ground rectangle minus the obstacle footprints, eroded by field.agentRadius (so a
/// point on the mesh is a valid centre for such an agent). Returns null and fills error on failure.
NavMeshPtr buildNavMesh(const FieldDesc& field, std::string* error);

/// A built mesh, shared read-only by the worlds that fight on the same field.
using SharedNavMesh = std::shared_ptr<const dtNavMesh>;

/// As buildNavMesh, but a field built recently in this process (the same ground, obstacles,
/// radius and cell size, bit for bit) gets the mesh already built: the build is a pure function
/// of the field and takes about half the time of a short battle. Keeps the last few fields.
SharedNavMesh sharedNavMesh(const FieldDesc& field, std::string* error);

}  // namespace engine::nav
