#pragma once
// Recast build of a battlefield's walkable ground into a single-tile Detour navmesh.

#include <memory>
#include <string>
#include <string_view>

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

/// What a build of `field` reads, as bytes: the field's numbers bit for bit, every parameter
/// given to Recast and Detour's data version. Fields with the same input build the same mesh.
/// The field's name is not part of it.
std::string navMeshBuildInput(const FieldDesc& field);
/// The Detour tile buildNavMesh would load, as bytes (empty, with the reason in error, on failure).
std::string buildNavMeshData(const FieldDesc& field, std::string* error);
/// Builds the bounding-volume tree of a tile made by dtCreateNavMeshData again from its leaves,
/// split as Detour splits it but with a stable sort: Detour sorts with qsort, and C libraries order
/// equal keys differently (glibc keeps them in order, as this does), so a tile would differ between
/// platforms. The result does not depend on the order the leaves stand in. buildNavMeshData's tiles
/// have had it done. A tile without a tree is left as it is.
void rebuildBvTree(std::string& tile);
/// A mesh loaded from a tile made by buildNavMeshData: the same mesh as buildNavMesh's, bit for
/// bit. Null with the reason in error when Detour refuses the bytes (it checks only their header).
NavMeshPtr navMeshFromData(std::string_view data, std::string* error);

/// A built mesh, shared read-only by the worlds that fight on the same field.
using SharedNavMesh = std::shared_ptr<const dtNavMesh>;

/// As buildNavMesh, but a field built recently in this process (the same ground, obstacles,
/// radius and cell size, bit for bit) gets the mesh already built: the build is a pure function
/// of the field and takes about half the time of a short battle. Keeps the last few fields. A mesh
/// not in memory comes from the navmesh folder when one is set (keepNavMeshesIn, NavMeshCache.h).
SharedNavMesh sharedNavMesh(const FieldDesc& field, std::string* error);

}  // namespace engine::nav
