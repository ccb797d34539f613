// A tile's tree of boxes must be one tree whatever the C library: Detour sorts its boxes with
// qsort, and C libraries put boxes with equal keys in different orders (emscripten's musl gave
// another tree than glibc on every battlefield). rebuildBvTree builds it from the leaves alone.

#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/nav/NavMeshBuilder.h"

namespace engine::nav {
namespace {

struct Tree {
    dtBVNode* nodes = nullptr;
    int count = 0;  // nodes in use: two per polygon but one
    int polys = 0;
};

// The tree inside `tile`, found through a mesh loaded from a copy of it.
Tree treeOf(std::string& tile) {
    std::string error;
    NavMeshPtr mesh = navMeshFromData(tile, &error);
    EXPECT_TRUE(mesh) << error;
    if (!mesh) return {};
    const dtMeshTile* t = static_cast<const dtNavMesh&>(*mesh).getTile(0);
    const auto offset = reinterpret_cast<const unsigned char*>(t->bvTree) - t->data;
    return {reinterpret_cast<dtBVNode*>(tile.data() + offset), 2 * t->header->polyCount - 1, t->header->polyCount};
}

// Checks the subtree at `n` (each node's box is its children's union, the escape index skips
// exactly its subtree), notes its leaves' polygons and returns the node after it.
int checkSubtree(const Tree& tree, int n, std::vector<int>& leaves) {
    const dtBVNode& node = tree.nodes[n];
    if (node.i >= 0) {
        leaves.push_back(node.i);
        return n + 1;
    }
    const int end = n - node.i;
    unsigned short lo[3] = {0xffff, 0xffff, 0xffff}, hi[3] = {0, 0, 0};
    int child = n + 1, children = 0;
    while (child < end && child < tree.count) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], tree.nodes[child].bmin[k]);
            hi[k] = std::max(hi[k], tree.nodes[child].bmax[k]);
        }
        child = checkSubtree(tree, child, leaves);
        ++children;
    }
    EXPECT_EQ(child, end) << "node " << n << "'s escape index";
    EXPECT_EQ(children, 2) << "node " << n;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(node.bmin[k], lo[k]) << "node " << n << ", axis " << k;
        EXPECT_EQ(node.bmax[k], hi[k]) << "node " << n << ", axis " << k;
    }
    return child;
}

TEST(NavMeshBvTree, TheTreeComesFromTheLeavesAloneInWhateverOrderTheyStand) {
    // Square rooms make many polygons whose boxes start on the same cell: ties for every sort.
    FieldDesc rooms;
    rooms.minX = -30, rooms.maxX = 30, rooms.minZ = -40, rooms.maxZ = 40;
    for (float x = -22; x <= 22; x += 11)
        for (float z = -33; z <= 33; z += 11) rooms.obstacles.push_back({{x, 1, z}, {1.5f, 1, 1.5f}, 0});
    FieldDesc turned = rooms;
    for (size_t i = 0; i < turned.obstacles.size(); ++i) turned.obstacles[i].yawDegrees = static_cast<float>(i * 13 % 90);

    std::vector<uint64_t> digests;
    for (const FieldDesc* field : {&rooms, &turned}) {
        std::string error;
        std::string tile = buildNavMeshData(*field, &error);
        ASSERT_FALSE(tile.empty()) << error;
        uint64_t digest = 0xcbf29ce484222325ull;
        for (char c : tile) digest = (digest ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        digests.push_back(digest);
        const Tree tree = treeOf(tile);
        ASSERT_GT(tree.polys, 30);

        std::vector<int> leaves;
        EXPECT_EQ(checkSubtree(tree, 0, leaves), tree.count);
        std::sort(leaves.begin(), leaves.end());
        for (int p = 0; p < tree.polys; ++p) ASSERT_EQ(leaves[static_cast<size_t>(p)], p) << "every polygon in one leaf";

        // The same leaves in other orders, as another C library's sort would leave them.
        std::vector<dtBVNode> original(tree.nodes, tree.nodes + tree.count);
        for (int shuffle = 0; shuffle < 3; ++shuffle) {
            std::vector<dtBVNode> moved = original;
            if (shuffle == 0) std::reverse(moved.begin(), moved.end());
            if (shuffle == 1) std::rotate(moved.begin(), moved.begin() + 7, moved.end());
            if (shuffle == 2)
                std::stable_partition(moved.begin(), moved.end(), [](const dtBVNode& n) { return n.i < 0; });
            std::memcpy(tree.nodes, moved.data(), moved.size() * sizeof(dtBVNode));
            std::string rebuilt = tile;
            rebuildBvTree(rebuilt);
            std::memcpy(tree.nodes, original.data(), original.size() * sizeof(dtBVNode));
            EXPECT_TRUE(rebuilt == tile) << "shuffle " << shuffle;
        }
    }
    // The two tiles as Detour builds them with glibc's qsort, which keeps equal keys in order
    // (taken from Detour's own output before the rebuild); any platform must give these bytes.
    EXPECT_EQ(digests, (std::vector<uint64_t>{0x918f5b43293e7612ull, 0x95a4cbc9e58249bcull})) << std::hex << digests[0] << " " << digests[1];
}

TEST(NavMeshBvTree, ATileTooShortOrWithoutATreeIsLeftAsItIs) {
    for (std::string bytes : {std::string(), std::string(10, 'x'), std::string(400, '\0')}) {
        const std::string before = bytes;
        rebuildBvTree(bytes);
        EXPECT_EQ(bytes, before);
    }
}

}  // namespace
}  // namespace engine::nav
