// The nearest-unit index gives exactly what a scan of the team root's children gives.

#include <gtest/gtest.h>

#include <functional>

#include "battle/TeamIndex.h"
#include "platform/GlobalRandom.h"
#include "platform/World.h"

using engine::GameObject;
using engine::Vec3;

namespace {

void expectScanAnswers(engine::World& w, GameObject& root, engine::GlobalRandom& rng, float reach,
                       const game::TeamIndex::Filter& filter, const char* what) {
    auto& index = w.service<game::TeamIndex>();
    for (int q = 0; q < 400; ++q) {
        Vec3 from{rng.range(-reach, reach), q % 5 == 0 ? rng.range(0.f, 2.f) : 0.f, rng.range(-reach, reach)};
        if (q % 3 == 0) from = {std::round(from.x) + 0.5f, from.y, std::round(from.z) + 0.25f};
        ASSERT_EQ(index.nearest(root, from, filter), game::TeamIndex::nearestByScan(root, from, filter))
            << what << " from " << from.x << "," << from.y << "," << from.z;
    }
}

}  // namespace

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

// Cells follow the team's density, so crowds of every shape must still give the scan's answer:
// queries from inside and far outside the crowd, at other heights, with and without a filter.
TEST(TeamIndexTest, AgreesWithAScanOverCrowdsOfEveryShape) {
    struct Case {
        const char* what;
        int units;
        std::function<Vec3(engine::GlobalRandom&, int)> place;
        float reach;  // queries from this far around the origin
    } cases[] = {
        {"a packed block", 2000,
         [](engine::GlobalRandom& r, int) { return Vec3{r.range(-6.f, 6.f), 0, r.range(-3.f, 3.f)}; }, 10},
        {"a sparse plain with heights", 600,
         [](engine::GlobalRandom& r, int) { return Vec3{r.range(-60.f, 60.f), r.range(0.f, 2.f), r.range(-80.f, 80.f)}; },
         100},
        {"piles on three spots", 300,
         [](engine::GlobalRandom&, int i) { return Vec3{static_cast<float>(i % 3) * 0.7f, 0, 0}; }, 4},
        {"a crowd and one far straggler", 500,
         [](engine::GlobalRandom& r, int i) {
             return i == 250 ? Vec3{95, 0, -95} : Vec3{r.range(-2.f, 2.f), 0, r.range(-2.f, 2.f)};
         },
         100},
        {"a thin line", 400, [](engine::GlobalRandom& r, int) { return Vec3{r.range(-50.f, 50.f), 0, 1}; }, 60},
    };
    for (const Case& c : cases) {
        engine::World w;
        GameObject& root = w.createObject("team");
        engine::GlobalRandom rng(11);
        for (int i = 0; i < c.units; ++i) w.createObject("u", &root).setPosition(c.place(rng, i));
        expectScanAnswers(w, root, rng, c.reach, {}, c.what);
        expectScanAnswers(w, root, rng, c.reach, [](GameObject& g) { return g.position().x > 0.5f; }, c.what);
    }
}
