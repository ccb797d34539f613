#pragma once
// Detour queries on the flat battlefield, in ground-plane (x, z) coordinates.

#include <DetourNavMesh.h>  // dtPolyRef

#include <memory>
#include <vector>

class dtNavMeshQuery;
class dtQueryFilter;

namespace engine::nav {

/// A point on the ground plane together with the navmesh polygon it lies on.
struct NavPoint {
    float x = 0, z = 0;
    dtPolyRef poly = 0;  ///< 0 = not on the mesh
};

/// A path as a list of corners to walk through, the last one being the (reachable) goal.
struct NavPath {
    std::vector<NavPoint> corners;
    bool reachesGoal = true;  ///< false when the search was cut short and must be resumed at its end
};

class NavQuery {
public:
    NavQuery();
    ~NavQuery();
    NavQuery(NavQuery&&) noexcept;
    NavQuery& operator=(NavQuery&&) noexcept;

    /// Binds to mesh (which must outlive this object). False if Detour cannot set up its query.
    bool init(const dtNavMesh& mesh, float minX, float maxX, float minZ, float maxZ);
    /// Binds to other's mesh with other's settings, sharing what it measured of the polygons. A
    /// Detour query keeps search state (move() and findPath() use its node pools), so threads
    /// that query at the same time need one each; every answer is the same as other's. False if
    /// other is not bound or Detour cannot set up its query.
    bool initLike(const NavQuery& other);

    /// Nearest walkable point to (x, z); poly is 0 if none exists.
    NavPoint snap(float x, float z) const;
    /// True when the straight segment from a (on the mesh) to (bx, bz) stays on the mesh.
    bool clear(const NavPoint& a, float bx, float bz) const;
    /// Shortest corner path from a to b (both on the mesh); to the nearest reachable point if b is
    /// cut off. False if Detour finds nothing at all.
    bool findPath(const NavPoint& a, const NavPoint& b, NavPath& out) const;
    /// Moves from a toward (bx, bz) sliding along mesh edges; returns where it got to.
    NavPoint move(const NavPoint& a, float bx, float bz) const;

private:
    void toDetour(float x, float z, float* out) const;
    /// The corners of polygon ref in Detour coordinates; returns how many.
    int corners(dtPolyRef ref, float* out) const;

    void measureInnerPolygons();
    /// True when (x, z) lies in polygon ref's inner polygon (then it lies well inside the polygon).
    bool insideInner(dtPolyRef ref, float x, float z) const;

    /// A polygon shrunk by a margin, as the edges' lines: inside where nx * x + nz * z > c for all
    /// eight (unused edges always hold; a polygon without one holds nowhere).
    struct alignas(16) InnerPolygon {
        float nx[8] = {}, nz[8] = {}, c[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    };
    // Per polygon of the tile; shared, never changed, by the queries made with initLike.
    std::shared_ptr<const std::vector<InnerPolygon>> innerOwner_;
    const InnerPolygon* inner_ = nullptr;
    size_t innerCount_ = 0;
    const dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    float surfaceY_ = 0;  // height Recast gave the flat ground
    float minX_ = 0, maxX_ = 0, minZ_ = 0, maxZ_ = 0;
};

}  // namespace engine::nav
