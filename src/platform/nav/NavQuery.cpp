/*
 * Answers ground-plane questions about a flat navmesh through Detour: nearest point, open line,
 * path and sliding step. A successful init or initLike must come first; it binds the mesh and sets
 * the one surface height that toDetour puts into each point. A NavPoint carries its polygon from
 * one answer into the next question, usually starting with snap, so Detour need not look it up
 * again. move tries two cheap tests for a step that stays in its polygon before it pays for
 * Detour's search, the first using shrunken polygons measured once per mesh and shared between
 * queries.
 */
#include "platform/nav/NavQuery.h"

#include <DetourCommon.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include "platform/Simd.h"
#include <utility>

#include "platform/nav/NavMeshBuilder.h"

namespace engine::nav {

namespace {

// init and initLike must give Detour the same node count, or a copied query could answer long
// searches differently.
constexpr int kSearchNodes = 2048;
constexpr int kMaxPathPolys = 256;
// Counts the start point, which findPath drops, so a path has at most 63 corners.
constexpr int kMaxCorners = 64;
constexpr int kMaxVisited = 16;
constexpr float kNearHalfExtent = 1.0f;
constexpr float kVerticalHalfExtent = 1.0f;

}  // namespace

NavQuery::NavQuery() : filter_(std::make_unique<dtQueryFilter>()) {
    filter_->setIncludeFlags(kWalkableFlag);
    filter_->setExcludeFlags(0);
}

NavQuery::~NavQuery() { dtFreeNavMeshQuery(query_); }

// The new object's empty filter pointer is swapped into o, so o is afterwards fit only to be
// destroyed or assigned to.
NavQuery::NavQuery(NavQuery&& o) noexcept { *this = std::move(o); }

// Owned things are swapped, not freed: the old Detour query goes to o, whose destructor releases
// it.
NavQuery& NavQuery::operator=(NavQuery&& o) noexcept {
    std::swap(query_, o.query_);
    std::swap(mesh_, o.mesh_);
    std::swap(filter_, o.filter_);
    std::swap(innerOwner_, o.innerOwner_);
    std::swap(inner_, o.inner_);
    std::swap(innerCount_, o.innerCount_);
    surfaceY_ = o.surfaceY_;
    minX_ = o.minX_, maxX_ = o.maxX_, minZ_ = o.minZ_, maxZ_ = o.maxZ_;
    return *this;
}

bool NavQuery::init(const dtNavMesh& mesh, float minX, float maxX, float minZ, float maxZ) {
    dtFreeNavMeshQuery(query_);
    query_ = dtAllocNavMeshQuery();
    mesh_ = nullptr;
    if (!query_ || dtStatusFailed(query_->init(&mesh, kSearchNodes))) return false;
    mesh_ = &mesh;
    minX_ = minX, maxX_ = maxX, minZ_ = minZ, maxZ_ = maxZ;
    // The mesh is flat; read its height once and use it for every query.
    const float centre[3] = {(minX + maxX) * 0.5f, 0, (minZ + maxZ) * 0.5f};
    // Detour takes half extents, so the full width reaches the whole field from its centre, even
    // when an obstacle covers the middle. The height is not known yet, so the box is centred on y
    // = 0.
    const float extents[3] = {maxX - minX, kVerticalHalfExtent, maxZ - minZ};
    dtPolyRef ref = 0;
    float at[3] = {0, 0, 0};
    // Detour reports success with a zero ref when the box holds no polygon, so both are tested.
    if (dtStatusFailed(query_->findNearestPoly(centre, extents, filter_.get(), &ref, at)) || !ref) return false;
    surfaceY_ = at[1];
    measureInnerPolygons();
    return true;
}

bool NavQuery::initLike(const NavQuery& other) {
    dtFreeNavMeshQuery(query_);
    query_ = dtAllocNavMeshQuery();
    mesh_ = nullptr;
    if (!other.mesh_ || !query_ || dtStatusFailed(query_->init(other.mesh_, kSearchNodes))) return false;
    mesh_ = other.mesh_;
    *filter_ = *other.filter_;
    surfaceY_ = other.surfaceY_;
    minX_ = other.minX_, maxX_ = other.maxX_, minZ_ = other.minZ_, maxZ_ = other.maxZ_;
    // inner_ points into the vector that innerOwner_ keeps alive, so the three are taken over
    // together.
    innerOwner_ = other.innerOwner_, inner_ = other.inner_, innerCount_ = other.innerCount_;
    return true;
}

// For each polygon of the (single) tile: the polygon shrunk by a margin, as the lines of its
// edges moved inwards. The mesh's polygons are convex, so a point inside all of them lies inside
// the polygon further from each edge than the crossing test's rounding could ever reach (that is
// a few float steps of the coordinates; the margin is 1e-3 plus 1e-5 of the largest coordinate,
// and the float test of the lines errs by far less than that).
void NavQuery::measureInnerPolygons() {
    // Cleared first: with a count of 0 insideInner refuses every point, and move falls back on its
    // slower tests.
    innerOwner_.reset(), inner_ = nullptr, innerCount_ = 0;
    const dtNavMesh& mesh = *mesh_;
    const dtMeshTile* tile = mesh.getTile(0);
    if (!tile || !tile->header || mesh.getMaxTiles() < 1) return;
    // Indexed by polygon number. A polygon skipped below keeps the default lines, 0 > 1, which
    // hold nowhere.
    auto inner = std::make_shared<std::vector<InnerPolygon>>(static_cast<size_t>(tile->header->polyCount));
    for (int i = 0; i < tile->header->polyCount; ++i) {
        const dtPoly& poly = tile->polys[i];
        const int n = poly.vertCount;
        if (poly.getType() != DT_POLYTYPE_GROUND || n < 3 || n > 8) continue;
        double cx = 0, cz = 0, largest = 0;
        for (int k = 0; k < n; ++k) {
            const float* v = &tile->verts[poly.verts[k] * 3];
            cx += v[0], cz += v[2];
            largest = std::max({largest, std::abs(static_cast<double>(v[0])), std::abs(static_cast<double>(v[2]))});
        }
        cx /= n, cz /= n;
        // With a largest coordinate of 100 this is 0.001 + 0.001 = 0.002 units.
        const double margin = 1e-3 + 1e-5 * largest;
        InnerPolygon shrunk;
        bool usable = true;
        // j trails k by one corner, so the first edge is the closing one, from corner n - 1 to
        // corner 0.
        for (int k = 0, j = n - 1; k < n; j = k++) {
            const float* a = &tile->verts[poly.verts[j] * 3];
            const float* b = &tile->verts[poly.verts[k] * 3];
            const double ex = b[0] - a[0], ez = b[2] - a[2], len = std::sqrt(ex * ex + ez * ez);
            // Written as a negation so that a length that is not a number is refused as well.
            if (!(len > 0)) {
                usable = false;
                break;
            }
            // The edge turned by a quarter, flipped below if it points away, so the winding does
            // not matter. For the square from (0, 0) to (4, 4), the edge along z = 0 gets the
            // normal (0, 1), and inside means z > 0.00104, the margin.
            double nx = -ez / len, nz = ex / len;  // towards the centroid
            if (nx * (cx - a[0]) + nz * (cz - a[2]) < 0) nx = -nx, nz = -nz;
            if (!(nx * (cx - a[0]) + nz * (cz - a[2]) > margin)) {
                usable = false;  // too thin to hold anything
                break;
            }
            shrunk.nx[k] = static_cast<float>(nx), shrunk.nz[k] = static_cast<float>(nz);
            shrunk.c[k] = static_cast<float>(nx * a[0] + nz * a[2] + margin);
        }
        for (int k = n; k < 8; ++k) shrunk.c[k] = -1;  // 0 > -1 always holds
        if (usable) (*inner)[static_cast<size_t>(i)] = shrunk;
    }
    // Read before the move below, which leaves `inner` null; the vector itself stays where it is.
    inner_ = inner->data(), innerCount_ = inner->size();
    innerOwner_ = std::move(inner);
}

bool NavQuery::insideInner(dtPolyRef ref, float x, float z) const {
    // Only tile 0 was measured, so a polygon of another tile is never claimed.
    if (mesh_->decodePolyIdTile(ref) != 0) return false;
    const unsigned int i = mesh_->decodePolyIdPoly(ref);
    if (i >= innerCount_) return false;
    const InnerPolygon& p = inner_[i];
#if defined(SL_SSE2)
    // The eight edges are tested as two groups of four. The aligned loads need InnerPolygon's
    // 16-byte alignment.
    const __m128 px = _mm_set1_ps(x), pz = _mm_set1_ps(z);
    const __m128 lo = _mm_cmpgt_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(p.nx), px), _mm_mul_ps(_mm_load_ps(p.nz), pz)),
                                   _mm_load_ps(p.c));
    const __m128 hi = _mm_cmpgt_ps(
        _mm_add_ps(_mm_mul_ps(_mm_load_ps(p.nx + 4), px), _mm_mul_ps(_mm_load_ps(p.nz + 4), pz)), _mm_load_ps(p.c + 4));
    // All four lanes must hold in both groups. A coordinate that is not a number fails each
    // comparison, so it is not inside.
    return _mm_movemask_ps(_mm_and_ps(lo, hi)) == 0xf;
#else
    bool in = true;
    for (int k = 0; k < 8; ++k) in = in && p.nx[k] * x + p.nz[k] * z > p.c[k];
    return in;
#endif
}

void NavQuery::toDetour(float x, float z, float* out) const {
    out[0] = x;
    out[1] = surfaceY_;
    out[2] = z;
}

NavPoint NavQuery::snap(float x, float z) const {
    float centre[3];
    // Clamped first, so a point far outside starts at the field's edge: x = 70 on a field ending
    // at 50 is searched from 50.
    toDetour(std::clamp(x, minX_, maxX_), std::clamp(z, minZ_, maxZ_), centre);
    const float nearExt[3] = {kNearHalfExtent, kVerticalHalfExtent, kNearHalfExtent};
    const float farExt[3] = {maxX_ - minX_, kVerticalHalfExtent, maxZ_ - minZ_};
    float at[3] = {0, 0, 0};
    dtPolyRef ref = 0;
    query_->findNearestPoly(centre, nearExt, filter_.get(), &ref, at);
    // Only when the small box finds nothing is the whole field searched; its full widths as half
    // extents reach every edge from any clamped point.
    if (!ref) query_->findNearestPoly(centre, farExt, filter_.get(), &ref, at);
    return ref ? NavPoint{at[0], at[2], ref} : NavPoint{};
}

bool NavQuery::clear(const NavPoint& a, float bx, float bz) const {
    float start[3], end[3];
    toDetour(a.x, a.z, start);
    toDetour(bx, bz, end);
    dtRaycastHit hit{};
    if (dtStatusFailed(query_->raycast(a.poly, start, end, filter_.get(), 0, &hit))) return false;
    // Detour leaves t at FLT_MAX when the ray reaches its end without meeting a wall.
    return hit.t == FLT_MAX;
}

// Works in two stages: a corridor of polygons first, then the corners of the shortest line through
// it. `out` is left untouched when either stage fails.
bool NavQuery::findPath(const NavPoint& a, const NavPoint& b, NavPath& out) const {
    float start[3], end[3];
    toDetour(a.x, a.z, start);
    toDetour(b.x, b.z, end);
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    const dtStatus found = query_->findPath(a.poly, b.poly, start, end, filter_.get(), polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(found) || npolys == 0) return false;
    float pts[kMaxCorners * 3];
    dtPolyRef refs[kMaxCorners];
    int n = 0;
    const dtStatus straight = query_->findStraightPath(start, end, polys, npolys, pts, nullptr, refs, &n, kMaxCorners);
    if (dtStatusFailed(straight) || n == 0) return false;
    out.corners.clear();
    // Detour leaves the goal's polygon id empty; it is the last polygon of the corridor.
    for (int i = 1; i < n; ++i)
        out.corners.push_back({pts[i * 3], pts[i * 3 + 2], refs[i] ? refs[i] : polys[npolys - 1]});
    // Start and goal on one spot give a single point. The list must not stay empty, as
    // NavWorld::adoptPath counts down from its size minus one.
    if (out.corners.empty()) out.corners.push_back({pts[0], pts[2], polys[npolys - 1]});
    // A partial corridor shorter than the buffer means the goal is cut off: the path ends at the
    // nearest reachable point and counts as complete. One that fills all 256 entries merely ran
    // out of room and must be continued.
    const bool cutShort = dtStatusDetail(straight, DT_BUFFER_TOO_SMALL) ||
                          (dtStatusDetail(found, DT_PARTIAL_RESULT) && npolys == kMaxPathPolys);
    out.reachesGoal = !cutShort;
    return true;
}

// `out` needs room for DT_VERTS_PER_POLYGON corners of three floats. An unbound query or an
// invalid ref gives 0.
int NavQuery::corners(dtPolyRef ref, float* out) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!mesh_ || dtStatusFailed(mesh_->getTileAndPolyByRef(ref, &tile, &poly))) return 0;
    const int n = poly->vertCount;
    for (int i = 0; i < n; ++i) dtVcopy(&out[i * 3], &tile->verts[poly->verts[i] * 3]);
    return n;
}

NavPoint NavQuery::move(const NavPoint& a, float bx, float bz) const {
    float start[3], end[3], result[3];
    toDetour(a.x, a.z, start);
    toDetour(bx, bz, end);
    // Most steps end in the polygon they start in; Detour's search would then find exactly the
    // end point, in the same polygon, after its set-up.
    if (insideInner(a.poly, bx, bz)) return {bx, bz, a.poly};
    float verts[DT_VERTS_PER_POLYGON * 3];
    // Catches end points in the strip between the shrunken polygon and the real edges, which
    // insideInner turns down.
    if (const int n = corners(a.poly, verts); n > 0 && dtPointInPolygon(end, verts, n)) return {bx, bz, a.poly};
    dtPolyRef visited[kMaxVisited];
    int nvisited = 0;
    if (dtStatusFailed(
            query_->moveAlongSurface(a.poly, start, end, filter_.get(), result, visited, &nvisited, kMaxVisited)) ||
        nvisited == 0)
        return a;
    // The last polygon visited goes with the point, so the next step can start from it without a
    // snap.
    return {result[0], result[2], visited[nvisited - 1]};
}

}  // namespace engine::nav
