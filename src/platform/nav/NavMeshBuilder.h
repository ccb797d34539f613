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

}  // namespace engine::nav
