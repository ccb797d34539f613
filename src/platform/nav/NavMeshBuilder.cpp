/*
 * Turns a field description (a flat rectangle with rotated box obstacles) into a Detour navigation
 * mesh held in a single tile. The field is validated, voxelised with Recast, carved, eroded, split
 * into regions and polygons, and packed into bytes, whose bounding-volume tree is then rebuilt in
 * a reproducible order. Loading those bytes is a separate step, so a stored tile and a fresh one
 * take the same path into a mesh. Failures travel as a reason string next to an empty or null
 * result. On top sits a small locked list of recently used meshes, compared by the exact bits of
 * their fields.
 */
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavMeshCache.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <deque>
#include <mutex>
#include <sstream>
#include <vector>

namespace engine::nav {

namespace {

// The ground is flat at y = 0; the heightfield only needs a thin slab around it.
constexpr float kSlabBottom = -0.5f;
constexpr float kSlabTop = 2.5f;
// Also the unit of the vertical limits in makeConfig: the agent height of 2.0 becomes 40 cells and
// the climb of 0.3 becomes 6.
constexpr float kCellHeight = 0.05f;
constexpr float kAgentHeight = 2.0f;
constexpr float kAgentClimb = 0.3f;
// The cost grows with the square of this: a field at the limit on both sides has 4000 x 4000 = 16
// million columns.
constexpr int kMaxCellsPerSide = 4000;
// Detour's own limit per polygon (DT_VERTS_PER_POLYGON); dtCreateNavMeshData refuses a larger
// value.
constexpr int kVertsPerPoly = 6;

// Deleter for Recast's objects, which must go back through their matching rcFree function. With
// these pointers the early returns in the build steps release whatever was allocated so far.
template <class T, void (*Free)(T*)>
struct RcFree {
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, RcFree<rcHeightfield, rcFreeHeightField>>;
using CompactPtr = std::unique_ptr<rcCompactHeightfield, RcFree<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, RcFree<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, RcFree<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, RcFree<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Returns an empty string for a usable box. Finiteness is tested first because a NaN extent would
// slip through the second test: NaN <= 0 is false.
std::string checkObstacle(const BoxObstacle& box, size_t i) {
    std::ostringstream out;
    if (!finite(box.center) || !finite(box.halfExtents) || !std::isfinite(box.yawDegrees))
        out << "FieldDesc.obstacles[" << i << "]: centre, halfExtents and yawDegrees must be finite";
    else if (box.halfExtents.x <= 0 || box.halfExtents.y <= 0 || box.halfExtents.z <= 0)
        out << "FieldDesc.obstacles[" << i << "].halfExtents must be > 0 on every axis (got " << box.halfExtents.x
            << ", " << box.halfExtents.y << ", " << box.halfExtents.z << ")";
    return out.str();
}

// Returns an empty string when a < b and both are finite. Equal bounds are refused too, since they
// would give a field without area.
std::string checkRange(const char* lo, float a, const char* hi, float b) {
    std::ostringstream out;
    if (!std::isfinite(a) || !std::isfinite(b) || !(a < b))
        out << "FieldDesc." << lo << " (" << a << ") must be finite and less than FieldDesc." << hi << " (" << b << ")";
    return out.str();
}

// Translates the field into Recast's settings, mostly in whole cells. It divides by cellSize,
// which validateField keeps at 0.02 or more. With cellSize 0.25 and agentRadius 0.6,
// walkableRadius is ceil(2.4) = 3 cells and maxEdgeLen is 48 cells.
rcConfig makeConfig(const FieldDesc& field) {
    rcConfig cfg{};
    cfg.cs = field.cellSize;
    cfg.ch = kCellHeight;
    cfg.bmin[0] = field.minX;
    cfg.bmin[1] = kSlabBottom;
    cfg.bmin[2] = field.minZ;
    cfg.bmax[0] = field.maxX;
    cfg.bmax[1] = kSlabTop;
    cfg.bmax[2] = field.maxZ;
    // Rounds to the nearest whole cell: a side of 10.1 at cellSize 0.25 is 40.4, so 40 cells.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    cfg.walkableSlopeAngle = 45.f;
    // Height and radius round up and climb rounds down, so rounding to cells can only make the
    // agent more demanding, not let it through a tighter gap.
    cfg.walkableHeight = static_cast<int>(std::ceil(kAgentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(kAgentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(field.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Both areas are in cells: at cellSize 0.25, isolated regions below 64 cells (4 square units)
    // are dropped, and regions below 400 cells (25 square units) are merged into a neighbour where
    // possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = kVertsPerPoly;
    cfg.detailSampleDist = 6 * cfg.cs;  // flat ground: the polygons already carry the right height
    cfg.detailSampleMaxError = cfg.ch;
    return cfg;
}

// Two triangles sharing the diagonal from (minX, minZ) to (maxX, maxZ) cover the rectangle. Their
// area is given as walkable directly, so no slope test is involved.
bool rasterizeGround(rcContext& ctx, const FieldDesc& f, const rcConfig& cfg, rcHeightfield& hf) {
    const float verts[] = {f.minX, 0, f.minZ, f.minX, 0, f.maxZ, f.maxX, 0, f.maxZ, f.maxX, 0, f.minZ};
    const int tris[] = {0, 1, 2, 0, 2, 3};
    const unsigned char areas[] = {RC_WALKABLE_AREA, RC_WALKABLE_AREA};
    return rcRasterizeTriangles(&ctx, verts, 4, tris, areas, 2, hf, cfg.walkableClimb);
}

// Marks each footprint as unwalkable before erosion, so erosion keeps agents a radius away from it.
void carveObstacles(rcContext& ctx, const FieldDesc& f, rcCompactHeightfield& chf) {
    for (const BoxObstacle& box : f.obstacles) {
        // Only yaw, the horizontal centre and the horizontal extents shape the footprint.
        const Quat turn = Quat::angleAxis(box.yawDegrees, Vec3::up());
        // Corner signs in order around the outline, as rcMarkConvexPolyArea expects a polygon.
        // Centre (10, 0, 5) with half extents (2, 1, 1) and no yaw gives (8, 4), (12, 4), (12, 6),
        // (8, 6) in x and z.
        const float sx[] = {-1, 1, 1, -1};
        const float sz[] = {-1, -1, 1, 1};
        float verts[12];
        for (int k = 0; k < 4; ++k) {
            Vec3 p = box.center + turn * Vec3{sx[k] * box.halfExtents.x, 0, sz[k] * box.halfExtents.z};
            verts[k * 3 + 0] = p.x;
            verts[k * 3 + 1] = 0;
            verts[k * 3 + 2] = p.z;
        }
        // Marked through the whole slab, so a box blocks the ground under it whatever its own
        // height or centre.y.
        rcMarkConvexPolyArea(&ctx, verts, 4, kSlabBottom, kSlabTop, RC_NULL_AREA, chf);
    }
}

// Voxelises the ground and leaves it carved, eroded and divided into regions, ready for contours.
// On failure it returns null with the reason in why. The plain heightfield is needed only until
// the compact one is built from it, and is freed on return.
CompactPtr buildCompact(rcContext& ctx, const FieldDesc& f, const rcConfig& cfg, std::string& why) {
    HeightfieldPtr hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) ||
        !rasterizeGround(ctx, f, cfg, *hf)) {
        why = "rasterizing the ground failed";
        return nullptr;
    }
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
        why = "building the compact heightfield failed";
        return nullptr;
    }
    carveObstacles(ctx, f, *chf);
    // The order matters: erosion must see the carved obstacles, the distance field must measure
    // the eroded area, and rcBuildRegions reads that distance field. The 0 is the border size, as
    // the field is one tile with no neighbours.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        why = "eroding or partitioning the walkable area failed";
        return nullptr;
    }
    return chf;
}

// The two belong together, since toDetourData reads both; buildPolys returns either both or
// neither.
struct PolyMeshes {
    PolyMeshPtr poly;
    DetailPtr detail;
};

// Traces the regions' outlines, cuts them into polygons and adds the height detail. A default
// result, with a null poly, means failure and why is set.
PolyMeshes buildPolys(rcContext& ctx, const rcConfig& cfg, rcCompactHeightfield& chf, std::string& why) {
    ContoursPtr cset(rcAllocContourSet());
    PolyMeshes out{PolyMeshPtr(rcAllocPolyMesh()), DetailPtr(rcAllocPolyMeshDetail())};
    if (!cset || !out.poly || !out.detail ||
        !rcBuildContours(&ctx, chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) ||
        !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *out.poly) ||
        !rcBuildPolyMeshDetail(&ctx, *out.poly, chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *out.detail)) {
        why = "building polygons failed";
        return {};
    }
    // Recast counts an empty mesh as success, so it has to be caught here to give the caller a
    // useful reason.
    if (out.poly->npolys == 0) {
        why = "no walkable ground is left (obstacles or agentRadius cover the whole field)";
        return {};
    }
    // Recast leaves the flags to its user. Detour's standard query filter passes over a polygon
    // whose flags are 0, so without this step no polygon could be found.
    for (int i = 0; i < out.poly->npolys; ++i)
        out.poly->flags[i] = out.poly->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
    return out;
}

// One polygon's box in a tile's bounding-volume tree (see rebuildBvTree).
struct BvBox {
    unsigned short bmin[3], bmax[3];
    int poly;
};

// Writes the subtree for boxes [begin, end) in depth-first order from nodes[next], advancing next
// past it. The range must hold at least one box. n boxes take 2n - 1 nodes: three give the root 0,
// leaf 1, inner node 2 and leaves 3 and 4.
void splitBoxes(std::vector<BvBox>& boxes, int begin, int end, int& next, dtBVNode* nodes) {
    const int first = next;
    dtBVNode& node = nodes[next++];
    if (end - begin == 1) {
        std::copy_n(boxes[begin].bmin, 3, node.bmin);
        std::copy_n(boxes[begin].bmax, 3, node.bmax);
        // A leaf holds its polygon's index, which is never negative; that sign is how leaves and
        // inner nodes are told apart.
        node.i = boxes[begin].poly;
        return;
    }
    std::copy_n(boxes[begin].bmin, 3, node.bmin);
    std::copy_n(boxes[begin].bmax, 3, node.bmax);
    for (int b = begin + 1; b < end; ++b)
        for (int k = 0; k < 3; ++k) {
            node.bmin[k] = std::min(node.bmin[k], boxes[b].bmin[k]);
            node.bmax[k] = std::max(node.bmax[k], boxes[b].bmax[k]);
        }
    // The longest side, the first of equal ones.
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (node.bmax[k] - node.bmin[k] > node.bmax[axis] - node.bmin[axis]) axis = k;
    // Boxes with equal minima keep the order they already had, so the result does not depend on
    // the standard library's sorting method.
    std::stable_sort(boxes.begin() + begin, boxes.begin() + end,
                     [axis](const BvBox& x, const BvBox& y) { return x.bmin[axis] < y.bmin[axis]; });
    // An odd count puts the extra box on the right: three split into one and two. Both halves are
    // non-empty as there are at least two boxes here.
    const int middle = begin + (end - begin) / 2;
    splitBoxes(boxes, begin, middle, next, nodes);
    splitBoxes(boxes, middle, end, next, nodes);
    // Known only after both halves are written. In the tree of three boxes the inner node 2 gets 2
    // - 5 = -3 and the root 0 - 5 = -5, so a query missing the root's box steps over all five
    // nodes.
    node.i = first - next;  // negative: how many nodes to skip past this one's subtree
}

}  // namespace

// Emscripten's musl gave another tree than glibc for every battlefield (its qsort does not keep
// equal keys in order), and queries meet their candidates in the tree's order.
void rebuildBvTree(std::string& tile) {
    // A tile too short for its header, without polygons or without a full tree is left as it was.
    if (tile.size() < sizeof(dtMeshHeader)) return;
    auto* data = reinterpret_cast<unsigned char*>(tile.data());
    const auto* header = reinterpret_cast<const dtMeshHeader*>(data);
    const int polys = header->polyCount;
    if (header->bvNodeCount < 2 * polys - 1 || polys <= 0) return;
    // The tile's parts in the order and sizes Detour lays them out (dtNavMesh::addTile reads them so).
    const int offset = dtAlign4(static_cast<int>(sizeof(dtMeshHeader))) + dtAlign4(static_cast<int>(sizeof(float)) * 3 * header->vertCount) +
                       dtAlign4(static_cast<int>(sizeof(dtPoly)) * polys) +
                       dtAlign4(static_cast<int>(sizeof(dtLink)) * header->maxLinkCount) +
                       dtAlign4(static_cast<int>(sizeof(dtPolyDetail)) * header->detailMeshCount) +
                       dtAlign4(static_cast<int>(sizeof(float)) * 3 * header->detailVertCount) +
                       dtAlign4(4 * header->detailTriCount);
    if (offset < 0 || tile.size() < static_cast<size_t>(offset) + sizeof(dtBVNode) * static_cast<size_t>(2 * polys - 1))
        return;
    auto* nodes = reinterpret_cast<dtBVNode*>(data + offset);
    // Each leaf holds one polygon's box: back in polygon order, they are Detour's input.
    std::vector<BvBox> boxes(static_cast<size_t>(polys));
    // Inner nodes have a negative i and are passed over. All boxes are copied out before
    // splitBoxes overwrites the nodes, and since they land by polygon index, running this on an
    // already rebuilt tile gives the same tree again.
    for (int n = 0; n < 2 * polys - 1; ++n)
        if (const dtBVNode& leaf = nodes[n]; leaf.i >= 0 && leaf.i < polys) {
            BvBox& box = boxes[static_cast<size_t>(leaf.i)];
            std::copy_n(leaf.bmin, 3, box.bmin);
            std::copy_n(leaf.bmax, 3, box.bmax);
            box.poly = leaf.i;
        }
    int next = 0;
    splitBoxes(boxes, 0, polys, next, nodes);
}

namespace {

// The Detour tile as dtCreateNavMeshData packs it, before any mesh has loaded (and linked) it.
std::string toDetourData(const rcConfig& cfg, const PolyMeshes& m, float agentRadius, std::string& why) {
    const rcPolyMesh& pm = *m.poly;
    const rcPolyMeshDetail& dm = *m.detail;
    // Zeroed first: fields not set below, such as the off-mesh connections and the tile's
    // position, stay at zero.
    dtNavMeshCreateParams p{};
    p.verts = pm.verts;
    p.vertCount = pm.nverts;
    p.polys = pm.polys;
    p.polyAreas = pm.areas;
    p.polyFlags = pm.flags;
    p.polyCount = pm.npolys;
    p.nvp = pm.nvp;
    p.detailMeshes = dm.meshes;
    p.detailVerts = dm.verts;
    p.detailVertsCount = dm.nverts;
    p.detailTris = dm.tris;
    p.detailTriCount = dm.ntris;
    // Detour takes these three in world units, unlike the cell counts in cfg.
    p.walkableHeight = kAgentHeight;
    p.walkableRadius = agentRadius;
    p.walkableClimb = kAgentClimb;
    rcVcopy(p.bmin, pm.bmin);
    rcVcopy(p.bmax, pm.bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        why = "packing the Detour mesh failed (too many vertices for one tile? raise cellSize)";
        return {};
    }
    // Detour allocated the buffer, so it is copied into the string and returned with dtFree. The
    // tree is rebuilt in the copy.
    std::string bytes(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    dtFree(data);
    rebuildBvTree(bytes);
    return bytes;
}

// The build's input in a fixed byte layout: each number's bits, in order.
class InputWriter {
public:
    void add(float v) { add(std::bit_cast<uint32_t>(v)); }
    void add(int v) { add(static_cast<uint32_t>(v)); }
    // Least significant byte first on any processor: 1u becomes the bytes 01 00 00 00, and 1.0f
    // (bits 0x3f800000) becomes 00 00 80 3f.
    void add(uint32_t v) {
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
    }
    void add(const Vec3& v) { add(v.x), add(v.y), add(v.z); }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// Raise when the build changes in a way its parameters below do not show.
constexpr uint32_t kBuildRevision = 1;

}  // namespace

void NavMeshDeleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }

// Describes everything the build depends on, so that equal bytes mean an equal build: revision,
// Detour's format and structure sizes, derived settings, then the field itself. A new setting or
// field member that affects the mesh must be written here too.
std::string navMeshBuildInput(const FieldDesc& f) {
    InputWriter w;
    w.add(kBuildRevision);
    w.add(static_cast<uint32_t>(DT_NAVMESH_MAGIC));
    w.add(static_cast<uint32_t>(DT_NAVMESH_VERSION));
    w.add(static_cast<uint32_t>(sizeof(dtPoly))), w.add(static_cast<uint32_t>(sizeof(dtMeshTile)));
    w.add(static_cast<uint32_t>(kWalkableFlag));
    const rcConfig cfg = makeConfig(f);  // every parameter Recast is given, derived or fixed
    for (int v : {cfg.width, cfg.height, cfg.walkableHeight, cfg.walkableClimb, cfg.walkableRadius, cfg.maxEdgeLen,
                  cfg.minRegionArea, cfg.mergeRegionArea, cfg.maxVertsPerPoly})
        w.add(v);
    for (float v : {cfg.cs, cfg.ch, cfg.bmin[0], cfg.bmin[1], cfg.bmin[2], cfg.bmax[0], cfg.bmax[1], cfg.bmax[2],
                    cfg.walkableSlopeAngle, cfg.maxSimplificationError, cfg.detailSampleDist, cfg.detailSampleMaxError,
                    kAgentHeight, kAgentClimb})
        w.add(v);
    for (float v : {f.minX, f.maxX, f.minZ, f.maxZ, f.agentRadius, f.cellSize}) w.add(v);
    // The count comes before the boxes, which are written in their given order; the same boxes in
    // another order give different bytes.
    w.add(static_cast<uint32_t>(f.obstacles.size()));
    for (const BoxObstacle& box : f.obstacles) {
        w.add(box.center);
        w.add(box.halfExtents);
        w.add(box.yawDegrees);
    }
    return w.take();
}

// Runs the whole build up to the packed tile. An empty result means failure, and only then is
// *error written; each step runs only if the one before it succeeded, so why holds the first
// failure.
std::string buildNavMeshData(const FieldDesc& field, std::string* error) {
    std::string why = validateField(field);
    std::string data;
    if (why.empty()) {
        rcContext ctx(false);
        const rcConfig cfg = makeConfig(field);
        if (CompactPtr chf = buildCompact(ctx, field, cfg, why)) {
            PolyMeshes polys = buildPolys(ctx, cfg, *chf, why);
            if (polys.poly) data = toDetourData(cfg, polys, field.agentRadius, why);
        }
    }
    if (data.empty() && error) *error = "navmesh build: " + why;
    return data;
}

// Loads a packed tile into a new mesh, without changing or keeping the caller's bytes. Returns
// null and fills *error, if given, on failure.
NavMeshPtr navMeshFromData(std::string_view data, std::string* error) {
    auto fail = [error](const char* why) {
        if (error) *error = std::string("navmesh build: ") + why;
        return nullptr;
    };
    // Detour takes the size as an int, so a larger tile could not be passed on whole.
    if (data.empty() || data.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return fail("no Detour tile to load");
    // The mesh needs a block of its own: it writes links into the tile as it loads, and with
    // DT_TILE_FREE_DATA it later releases the block with dtFree, so the memory must come from
    // dtAlloc.
    auto* copy = static_cast<unsigned char*>(dtAlloc(data.size(), DT_ALLOC_PERM));
    if (!copy) return fail("out of memory for the Detour tile");
    std::memcpy(copy, data.data(), data.size());
    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
        dtFree(copy);  // a tile that failed to load is not owned by the mesh
        return fail("initialising the Detour mesh failed");
    }
    return mesh;
}

// Returns the first problem found, or an empty string. The ranges and cellSize are checked before
// the size test that divides by them. A side of 900 at cellSize 0.2 is 4500 cells and is refused;
// at 0.25 it is 3600 and passes.
std::string validateField(const FieldDesc& f) {
    std::string why = checkRange("minX", f.minX, "maxX", f.maxX);
    if (why.empty()) why = checkRange("minZ", f.minZ, "maxZ", f.maxZ);
    std::ostringstream out;
    if (!why.empty()) return why;
    if (!std::isfinite(f.cellSize) || f.cellSize < 0.02f || f.cellSize > 1.f)
        out << "FieldDesc.cellSize (" << f.cellSize << ") must be in [0.02, 1]";
    else if (!std::isfinite(f.agentRadius) || f.agentRadius < 0 || f.agentRadius > 5.f)
        out << "FieldDesc.agentRadius (" << f.agentRadius << ") must be in [0, 5]";
    else if ((f.maxX - f.minX) / f.cellSize > kMaxCellsPerSide || (f.maxZ - f.minZ) / f.cellSize > kMaxCellsPerSide)
        out << "FieldDesc: the field is more than " << kMaxCellsPerSide << " cells of " << f.cellSize
            << " across; raise cellSize";
    if (!out.str().empty()) return out.str();
    for (size_t i = 0; i < f.obstacles.size(); ++i)
        if (std::string bad = checkObstacle(f.obstacles[i], i); !bad.empty()) return bad;
    return {};
}

// Builds and loads in one go, without consulting the list of shared meshes. Whichever step fails
// has already written *error.
NavMeshPtr buildNavMesh(const FieldDesc& field, std::string* error) {
    const std::string data = buildNavMeshData(field, error);
    return data.empty() ? nullptr : navMeshFromData(data, error);
}

namespace {

// Compares bits, as navMeshBuildInput writes them: 0.0 and -0.0 count as different, and a NaN
// equals itself.
bool same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool same(const Vec3& a, const Vec3& b) { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z); }

// Decides whether a kept mesh may stand in for a new build, so it must compare every member the
// build reads. Obstacles are compared pairwise, so their order counts.
bool sameField(const FieldDesc& a, const FieldDesc& b) {
    if (!same(a.minX, b.minX) || !same(a.maxX, b.maxX) || !same(a.minZ, b.minZ) || !same(a.maxZ, b.maxZ) ||
        !same(a.agentRadius, b.agentRadius) || !same(a.cellSize, b.cellSize) || a.obstacles.size() != b.obstacles.size())
        return false;
    for (size_t i = 0; i < a.obstacles.size(); ++i) {
        const BoxObstacle &p = a.obstacles[i], &q = b.obstacles[i];
        if (!same(p.center, q.center) || !same(p.halfExtents, q.halfExtents) || !same(p.yawDegrees, q.yawDegrees))
            return false;
    }
    return true;
}

constexpr size_t kKeptMeshes = 9;  // one per battlefield

// The lock guards the list, not the meshes in it.
struct MeshCache {
    std::mutex lock;
    std::deque<std::pair<FieldDesc, SharedNavMesh>> built;  // most recent first
};

// Deliberately process-wide: a navmesh is read-only once built, and every world standing on the
// same field shares it (worlds on other threads too: the list is locked).
MeshCache& meshCache() {
    static MeshCache cache;
    return cache;
}

}  // namespace

// Returns the kept mesh for an equal field, or obtains one and keeps it. Null means failure;
// nothing is kept then, so the next call tries again.
SharedNavMesh sharedNavMesh(const FieldDesc& field, std::string* error) {
    MeshCache& cache = meshCache();
    {
        std::lock_guard<std::mutex> hold(cache.lock);
        for (auto it = cache.built.begin(); it != cache.built.end(); ++it)
            if (sameField(it->first, field)) {
                // Moved out before the erase, which destroys the element and invalidates the
                // iterator. Putting it in front marks it as the most recently used.
                auto entry = std::move(*it);
                cache.built.erase(it);
                cache.built.push_front(std::move(entry));
                return cache.built.front().second;
            }
    }
    // Done without the lock, so a slow build does not hold up threads asking for other fields. Two
    // threads missing the same field at once each obtain a mesh and each add an entry; later
    // lookups stop at the first.
    NavMeshPtr mesh = keptOrBuiltNavMesh(field, error);
    if (!mesh) return nullptr;
    SharedNavMesh shared(mesh.release(), NavMeshDeleter{});
    std::lock_guard<std::mutex> hold(cache.lock);
    cache.built.emplace_front(field, shared);
    // The tenth entry pushes out the one unused for longest. Only the list's share goes; a world
    // still holding that mesh keeps it alive.
    if (cache.built.size() > kKeptMeshes) cache.built.pop_back();
    return shared;
}

}  // namespace engine::nav
