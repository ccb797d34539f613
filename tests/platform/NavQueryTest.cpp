// NavQuery::move takes shortcuts before Detour's surface walk when the end point lies in the
// agent's polygon; whatever the shortcut, the answer must be the walk's own, bit for bit.

#include "platform/nav/NavQuery.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "platform/nav/NavMeshBuilder.h"

namespace engine::nav {
namespace {

// Turned boxes give polygons with slanted edges of every direction; a tiny one gives slivers.
FieldDesc slantedField() {
    FieldDesc f;
    f.minX = -20, f.maxX = 20, f.minZ = -30, f.maxZ = 30;
    f.obstacles = {{{0, 1, 0}, {3, 1, 1}, 17},
                   {{-9, 1, 12}, {2, 1, 4}, -33},
                   {{8, 1, -14}, {1.5f, 1, 1.5f}, 45},
                   {{11, 1, 18}, {0.3f, 1, 6}, 80},
                   {{-12, 1, -20}, {0.05f, 1, 0.05f}, 10}};
    return f;
}

struct DetourWalk {
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query{dtAllocNavMeshQuery(), dtFreeNavMeshQuery};
    dtQueryFilter filter;
    float y = 0;

    NavPoint move(const NavPoint& a, float bx, float bz) {
        const float start[3] = {a.x, y, a.z}, end[3] = {bx, y, bz};
        float result[3];
        dtPolyRef visited[16];
        int n = 0;
        if (dtStatusFailed(query->moveAlongSurface(a.poly, start, end, &filter, result, visited, &n, 16)) || n == 0)
            return a;
        return {result[0], result[2], visited[n - 1]};
    }
};

TEST(NavQueryTest, MoveGivesDetoursSurfaceWalkForEndsInsideNearAndAcrossPolygonEdges) {
    const FieldDesc field = slantedField();
    std::string error;
    SharedNavMesh mesh = sharedNavMesh(field, &error);
    ASSERT_TRUE(mesh) << error;
    NavQuery q;
    ASSERT_TRUE(q.init(*mesh, field.minX, field.maxX, field.minZ, field.maxZ));
    DetourWalk walk;
    ASSERT_TRUE(dtStatusSucceed(walk.query->init(mesh.get(), 256)));
    walk.filter.setIncludeFlags(kWalkableFlag);
    walk.filter.setExcludeFlags(0);

    int compared = 0, stayed = 0;
    auto check = [&](const NavPoint& a, float bx, float bz) {
        const NavPoint got = q.move(a, bx, bz), want = walk.move(a, bx, bz);
        ASSERT_EQ(got.x, want.x) << "from " << a.x << "," << a.z << " to " << bx << "," << bz;
        ASSERT_EQ(got.z, want.z) << "from " << a.x << "," << a.z << " to " << bx << "," << bz;
        ASSERT_EQ(got.poly, want.poly) << "from " << a.x << "," << a.z << " to " << bx << "," << bz;
        ++compared;
        stayed += got.poly == a.poly && got.x == bx && got.z == bz;
    };

    // From each polygon's centroid towards each corner and each edge's midpoint, at fractions of
    // the way up to just short of, onto and just past the boundary.
    const dtMeshTile* tile = mesh->getTile(0);
    ASSERT_TRUE(tile && tile->header);
    walk.y = tile->verts[1];  // the ground is flat; the walk works on x and z
    for (int i = 0; i < tile->header->polyCount; ++i) {
        const dtPoly& p = tile->polys[i];
        float cx = 0, cz = 0;
        for (int k = 0; k < p.vertCount; ++k) cx += tile->verts[p.verts[k] * 3], cz += tile->verts[p.verts[k] * 3 + 2];
        cx /= static_cast<float>(p.vertCount), cz /= static_cast<float>(p.vertCount);
        const NavPoint from{cx, cz, mesh->getPolyRefBase(tile) | static_cast<dtPolyRef>(i)};
        for (int k = 0, j = p.vertCount - 1; k < p.vertCount; j = k++) {
            const float* a = &tile->verts[p.verts[j] * 3];
            const float* b = &tile->verts[p.verts[k] * 3];
            const float targets[2][2] = {{b[0], b[2]}, {(a[0] + b[0]) / 2, (a[2] + b[2]) / 2}};
            for (const auto& t : targets)
                for (float f : {0.3f, 0.6f, 0.9f, 0.99f, 0.999f, 0.9999f, 1.f, 1.0001f, 1.01f, 1.2f})
                    check(from, cx + (t[0] - cx) * f, cz + (t[1] - cz) * f);
        }
    }
    // Short random steps all over the field, as agents take them.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> ux(field.minX, field.maxX), uz(field.minZ, field.maxZ), step(-0.6f, 0.6f);
    for (int i = 0; i < 20000; ++i) {
        const NavPoint a = q.snap(ux(rng), uz(rng));
        ASSERT_NE(a.poly, 0u);
        check(a, a.x + step(rng), a.z + step(rng));
    }
    EXPECT_GT(compared, 20000);
    EXPECT_GT(stayed, compared / 4);       // the shortcuts were taken
    EXPECT_LT(stayed, compared - 2000);    // and many walks were not shortcuts
}

}  // namespace
}  // namespace engine::nav
