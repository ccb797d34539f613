// The player's view of the battle's field: the default view fills the band's width, zooming keeps
// the ground under the pointer in place, and neither zoom nor pan ever leaves the field's edges
// inside the band while the field is larger than it, upright or sideways.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "client/FieldCamera.h"
#include "client/View.h"

namespace {

using client::FieldCamera;
using engine::Vec2;
using engine::Vec3;

// A portrait phone's band (540 wide, 730 tall under a row of widgets) or a landscape one's.
FieldCamera::Layout layout(bool sideways, uint64_t battle = 1) {
    FieldCamera::Layout l;
    l.width = sideways ? 1280 : 540;
    l.height = sideways ? 720 : 960;
    l.band = sideways ? engine::Rect{60, 90, 1160, 520} : engine::Rect{0, 110, 540, 730};
    l.area = {13, 34.5f};
    l.centre = {0.5f, 0, -0.25f};
    l.sideways = sideways;
    l.battle = battle;
    return l;
}

// The ends of the field area across the screen and along its depth, on the ground.
struct Ends {
    Vec2 left, right, nearEnd, farEnd;
};
Ends endsOf(const client::ObliqueView& v, const FieldCamera::Layout& l) {
    const Vec3 c = l.centre;
    const float hx = l.area.x / 2, hz = l.area.y / 2;
    if (l.sideways)
        return {v.toScreen({c.x, 0, c.z - hz}), v.toScreen({c.x, 0, c.z + hz}), v.toScreen({c.x + hx, 0, c.z}),
                v.toScreen({c.x - hx, 0, c.z})};
    return {v.toScreen({c.x - hx, 0, c.z}), v.toScreen({c.x + hx, 0, c.z}), v.toScreen({c.x, 0, c.z - hz}),
            v.toScreen({c.x, 0, c.z + hz})};
}

TEST(FieldCameraTest, TheFirstViewFillsTheBandsWidthWithTheFieldCentred) {
    for (bool sideways : {false, true}) {
        SCOPED_TRACE(sideways ? "sideways" : "upright");
        FieldCamera cam;
        const FieldCamera::Layout l = layout(sideways);
        const client::ObliqueView v = cam.fit(l);
        EXPECT_FLOAT_EQ(cam.zoom(), 1);
        const Ends e = endsOf(v, l);
        EXPECT_NEAR(e.left.x, l.band.x, 0.01f);
        EXPECT_NEAR(e.right.x, l.band.xMax(), 0.01f);
        const Vec2 centre = v.toScreen(l.centre);
        EXPECT_NEAR(centre.x, l.band.center().x, 0.01f);
        EXPECT_NEAR(centre.y, l.band.center().y, 0.01f);
        // Upright, the player's base end is at the bottom; sideways, at the left.
        EXPECT_GT(e.nearEnd.y, e.farEnd.y);
        EXPECT_EQ(v.sideways(), sideways);
    }
}

// An upright field whose bases lie beyond the band's ends at zoom 1 starts at the zoom that
// brings both into the band, with the ring a base's units appear in and a figure standing at the
// far one, between them; a band tall enough keeps zoom 1, and a sideways field is not changed.
TEST(FieldCameraTest, TheFirstViewHoldsBothBasesWhereTheSidesUnitsComeOn) {
    struct Case {
        const char* what;
        FieldCamera::Layout layout;
        bool zoomOne;
    };
    FieldCamera::Layout phone = layout(false);
    FieldCamera::Layout tall = layout(false);
    tall.height = 1700;
    tall.band = {0, 110, 540, 1450};
    FieldCamera::Layout sideways = layout(true);
    std::vector<Case> cases = {{"a phone", phone, false}, {"a tall band", tall, true}, {"sideways", sideways, true}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec2 player{c.layout.centre.x - 1, c.layout.centre.z - 15}, enemy{c.layout.centre.x + 1, c.layout.centre.z + 15};
        c.layout.bases = std::pair{player, enemy};
        FieldCamera cam;
        const client::ObliqueView v = cam.fit(c.layout);
        if (c.zoomOne) {
            EXPECT_FLOAT_EQ(cam.zoom(), 1);
        } else {
            EXPECT_LT(cam.zoom(), 0.9f);
        }
        if (c.layout.sideways) continue;
        const engine::Rect& band = c.layout.band;
        const Vec2 nearFeet = v.toScreen({player.x, 0, player.y - 1});
        const Vec2 farHead = v.toScreen({enemy.x, 2.4f, enemy.y + 1});
        EXPECT_LE(nearFeet.y, band.yMax()) << "where the player's units come on";
        EXPECT_GE(farHead.y, band.y) << "a unit just come on at the enemy's base";
        if (!c.zoomOne) {
            EXPECT_NEAR(nearFeet.y - band.yMax(), band.y - farHead.y, 25.0f) << "between the bases";
            const Ends e = endsOf(v, c.layout);
            EXPECT_NEAR(e.left.x + e.right.x, band.x + band.xMax(), 0.01f) << "centred across";
        }
        // Home (or a double tap) goes back to it after a zoom and a pan.
        const float first = cam.zoom();
        cam.zoomAt({270, 300}, 2.5f);
        cam.panBy({30, 120});
        cam.reset();
        EXPECT_FLOAT_EQ(cam.zoom(), first);
        EXPECT_NEAR(cam.view().toScreen({enemy.x, 2.4f, enemy.y + 1}).y, farHead.y, 0.01f);
    }
}

TEST(FieldCameraTest, ZoomingKeepsTheGroundUnderThePointerWhereItIs) {
    struct Case {
        bool sideways;
        Vec2 pointer;
        float factor;
    };
    for (const Case& c : {Case{false, {270, 475}, 1.4f}, Case{false, {120, 300}, 1.25f}, Case{false, {400, 600}, 2.0f},
                          Case{true, {640, 350}, 1.5f}, Case{true, {300, 200}, 2.0f}, Case{true, {1000, 500}, 1.3f}}) {
        SCOPED_TRACE(std::to_string(c.pointer.x) + "," + std::to_string(c.pointer.y) + (c.sideways ? " sideways" : ""));
        FieldCamera cam;
        cam.fit(layout(c.sideways));
        cam.zoomAt({270, 475}, 1.2f);  // from a view already zoomed in, off the centre
        // A ground point next to the pointer, found by projecting a grid and taking the nearest.
        const client::ObliqueView before = cam.view();
        Vec3 best;
        float bestD = 1e9f;
        for (float x = -8; x <= 8; x += 0.05f)
            for (float z = -19; z <= 19; z += 0.05f) {
                const Vec2 p = before.toScreen({x, 0, z});
                const float d = std::abs(p.x - c.pointer.x) + std::abs(p.y - c.pointer.y);
                if (d < bestD) bestD = d, best = {x, 0, z};
            }
        ASSERT_LT(bestD, 3.0f);
        const Vec2 was = before.toScreen(best);
        cam.zoomAt(c.pointer, c.factor);
        EXPECT_NEAR(cam.zoom(), 1.2f * c.factor, 1e-4f);
        const Vec2 now = cam.view().toScreen(best);
        // The pointer is the fixed point: what was beside it is `factor` times as far from it.
        EXPECT_NEAR(now.x, c.pointer.x + (was.x - c.pointer.x) * c.factor, 0.02f);
        EXPECT_NEAR(now.y, c.pointer.y + (was.y - c.pointer.y) * c.factor, 0.02f);
        EXPECT_NEAR(cam.view().pixelsPerUnit(), before.pixelsPerUnit() * c.factor, 1e-3f);
    }
}

TEST(FieldCameraTest, ZoomAndPanStayWithinTheField) {
    for (bool sideways : {false, true}) {
        SCOPED_TRACE(sideways ? "sideways" : "upright");
        const FieldCamera::Layout l = layout(sideways);
        FieldCamera cam;
        cam.fit(l);
        // Out as far as it goes: the whole field in the band, and no pan moves it.
        cam.zoomAt(l.band.center(), 0.01f);
        EXPECT_FLOAT_EQ(cam.zoom(), cam.leastZoom());
        EXPECT_LE(cam.leastZoom(), 1.0f);
        Ends e = endsOf(cam.view(), l);
        for (Vec2 p : {e.left, e.right, e.nearEnd, e.farEnd}) {
            EXPECT_GE(p.x, l.band.x - 0.01f);
            EXPECT_LE(p.x, l.band.xMax() + 0.01f);
            EXPECT_GE(p.y, l.band.y - 0.01f);
            EXPECT_LE(p.y, l.band.yMax() + 0.01f);
        }
        const Vec2 look = cam.lookAt();
        cam.panBy({300, -400});
        EXPECT_NEAR(cam.lookAt().x, look.x, 1e-4f);
        EXPECT_NEAR(cam.lookAt().y, look.y, 1e-4f);
        // In as far as it goes.
        cam.zoomAt(l.band.center(), 100);
        EXPECT_FLOAT_EQ(cam.zoom(), cam.mostZoom());
        EXPECT_LE(cam.view().pixelsPerUnit(), FieldCamera::kMostPixelsPerUnit + 0.01f);
        // Dragged far to each side and end: the field's edge stops at the band's edge.
        cam.panBy({-5000, 0});  // the field to the left: its right end comes to the band's right edge
        EXPECT_NEAR(endsOf(cam.view(), l).right.x, l.band.xMax(), 0.01f);
        cam.panBy({5000, 0});
        EXPECT_NEAR(endsOf(cam.view(), l).left.x, l.band.x, 0.01f);
        // The field up: its near end comes into the band by its edge's thickness, no further.
        cam.panBy({0, -5000});
        const float px = cam.view().pixelsPerUnit();
        e = endsOf(cam.view(), l);
        EXPECT_LT(e.nearEnd.y, l.band.yMax());
        EXPECT_GT(e.nearEnd.y, l.band.yMax() - 1.5f * px);
        // The field down: its far end comes in by the far base's flag, no further.
        cam.panBy({0, 5000});
        e = endsOf(cam.view(), l);
        EXPECT_GT(e.farEnd.y, l.band.y + 1.5f * px);
        EXPECT_LT(e.farEnd.y, l.band.y + 3 * px);
    }
}

TEST(FieldCameraTest, ANewBattleStartsFromTheFirstViewUnlessOneWasSetAndAResizeKeepsThePlace) {
    FieldCamera cam;
    cam.fit(layout(false, 1));
    cam.zoomAt({270, 300}, 2);
    cam.panBy({40, 60});
    const Vec2 look = cam.lookAt();
    cam.fit(layout(false, 1));  // the next frame of the same battle
    EXPECT_FLOAT_EQ(cam.zoom(), 2);
    EXPECT_NEAR(cam.lookAt().x, look.x, 1e-4f);
    // Turned to landscape: the same place at the band's centre.
    cam.fit(layout(true, 1));
    EXPECT_NEAR(cam.lookAt().x, look.x, 1e-4f);
    EXPECT_NEAR(cam.lookAt().y, look.y, 1e-4f);
    cam.fit(layout(false, 2));
    EXPECT_FLOAT_EQ(cam.zoom(), 1);
    EXPECT_NEAR(cam.lookAt().y, -0.25f, 1e-4f);
    // A view set before the next battle's first frame is the one it starts with.
    cam.set(1.5f, Vec2{0.5f, -6});
    cam.fit(layout(false, 3));
    EXPECT_FLOAT_EQ(cam.zoom(), 1.5f);
    EXPECT_NEAR(cam.lookAt().y, -6, 1e-4f);
    // A view never moved follows the field's centre when it moves within a battle (the battle's
    // camera finds the middle between the bases only after the first frame is drawn); a moved
    // one keeps its place.
    for (bool sideways : {false, true}) {
        SCOPED_TRACE(sideways ? "sideways" : "upright");
        FieldCamera still;
        FieldCamera::Layout first = layout(sideways, 7), later = first;
        first.centre = {0, 0, 0};
        later.centre = {2.5f, 0, -1.0f};
        still.fit(first);
        const client::ObliqueView v = still.fit(later);
        const Vec2 mid = v.toScreen(later.centre);
        EXPECT_NEAR(mid.x, later.band.center().x, 0.5f);
        EXPECT_NEAR(mid.y, later.band.center().y, 0.5f);
        FieldCamera moved;
        moved.fit(first);
        moved.zoomAt(first.band.center(), 2);
        const Vec2 place = moved.lookAt();
        moved.fit(later);
        EXPECT_NEAR(moved.lookAt().x, place.x, 1e-4f);
        EXPECT_NEAR(moved.lookAt().y, place.y, 1e-4f);
    }
    // Gestures before any frame do nothing.
    FieldCamera fresh;
    fresh.zoomAt({1, 1}, 2);
    fresh.panBy({10, 10});
    EXPECT_FALSE(fresh.fitted());
    EXPECT_FLOAT_EQ(fresh.zoom(), 1);
}

}  // namespace
