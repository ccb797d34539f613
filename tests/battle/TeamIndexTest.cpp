// The nearest-unit index gives exactly what a scan of the team root's children gives.

#include <gtest/gtest.h>

#include "battle/TeamIndex.h"
#include "platform/GlobalRandom.h"
#include "platform/World.h"

using engine::GameObject;
using engine::Vec3;

TEST(TeamIndexTest, AgreesWithAScanIncludingTiesMovesAndChanges) {
    engine::World w;
    GameObject& root = w.createObject("team");
    engine::GlobalRandom rng(5);
    std::vector<GameObject*> units;
    for (int i = 0; i < 300; ++i) {
        GameObject& u = w.createObject("u", &root);
        // Whole-number positions make many equal distances.
        u.setPosition({static_cast<float>(rng.range(-6, 7)), 0, static_cast<float>(rng.range(-17, 18))});
        units.push_back(&u);
    }
    auto& index = w.service<game::TeamIndex>();
    auto check = [&](const game::TeamIndex::Filter& filter) {
        for (int q = 0; q < 400; ++q) {
            Vec3 from{static_cast<float>(rng.range(-9, 10)), 0, static_cast<float>(rng.range(-20, 21))};
            if (q % 3 == 0) from = from + Vec3{0.5f, 0, 0.25f};
            ASSERT_EQ(index.nearest(root, from, filter), game::TeamIndex::nearestByScan(root, from, filter))
                << from.x << "," << from.z;
        }
    };
    check({});
    // Some units move, some leave, order changes: the index follows.
    for (int i = 0; i < 40; ++i) units[static_cast<size_t>(i)]->setPosition({static_cast<float>(i % 7), 0, 30.0f});
    w.destroyImmediate(*units[100]);
    units[200]->setSiblingIndex(0);
    check({});
    check([](GameObject& g) { return g.position().z < 0; });
    // An empty or filtered-out team has no nearest unit.
    EXPECT_EQ(index.nearest(root, {}, [](GameObject&) { return false; }), nullptr);
}
