/*
 * Checks trigger detection between volumes (spheres and yawed boxes) and upright capsule colliders
 * at three levels. Hand-computed tables and an independent distance search first check the static
 * overlap functions. Small scripted worlds then check how contact is turned into Enter, Stay and
 * Exit reports, including removal, disabling and stale ids. Last, a random scenario applies the
 * same changes to the real world and to a brute-force model, steps both, and demands identical
 * event lists in identical order. The model reuses the overlap functions, so it relies on the
 * earlier tests for the geometry and itself checks pairing, bookkeeping and order.
 */
#include "platform/physics/TriggerWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace engine::phys {
// Readable failure output for event comparisons.
void PrintTo(const TriggerEvent& e, std::ostream* os) {
    const char* kind = e.kind == EventKind::Enter ? "Enter" : e.kind == EventKind::Stay ? "Stay" : "Exit";
    *os << kind << "(vol " << e.volume.index << "/" << e.volume.generation << " user "
        << e.volumeUser << ", col " << e.collider.index << "/" << e.collider.generation << " user "
        << e.colliderUser << ")";
}
}  // namespace engine::phys

namespace {

using namespace engine;
using namespace engine::phys;

// --- exact overlap tests -----------------------------------------------------------------

// Capsule standing on the ground at the origin: segment y in [0.5, 1.5], top of head y = 2.
constexpr Capsule kUnit{{0, 1, 0}, 0.5f, 2.0f};

struct SphereCase {
    const char* name;
    Sphere sphere;
    Capsule capsule;
    bool hit;
};

TEST(TriggerOverlap, SphereCapsuleEdgeCases) {
    // Contact counts as a hit when the distance from the sphere's centre to the capsule's segment
    // is at most the sum of the radii. For the diagonal cap row the nearest segment point is (0,
    // 1.5, 0), so the distance is about 1.06 against 0.8 and it misses. In the x/z rows, 0.6 on
    // both axes gives 0.849 against 0.9, a hit, while 0.65 gives 0.919, a miss. A capsule whose
    // height is twice its radius has a segment of zero length and behaves as a ball.
    const SphereCase cases[] = {
        {"touching the side", {{1, 1, 0}, 0.5f}, kUnit, true},
        {"just apart at the side", {{1.01f, 1, 0}, 0.5f}, kUnit, false},
        {"touching the top of the head", {{0, 2.5f, 0}, 0.5f}, kUnit, true},
        {"just above the head", {{0, 2.51f, 0}, 0.5f}, kUnit, false},
        {"ball flying over the head", {{0.2f, 3, 0.2f}, 0.4f}, kUnit, false},
        {"touching under the feet", {{0, -0.5f, 0}, 0.5f}, kUnit, true},
        // Inside the capsule's bounding cylinder, but clear of the rounded cap.
        {"beside the cap, diagonal", {{0.75f, 2.25f, 0}, 0.3f}, kUnit, false},
        {"diagonal in x/z, inside", {{0.6f, 1, 0.6f}, 0.4f}, kUnit, true},
        {"diagonal in x/z, just apart", {{0.65f, 1, 0.65f}, 0.4f}, kUnit, false},
        {"small sphere inside", {{0, 1, 0}, 0.1f}, kUnit, true},
        {"zero radius on the surface", {{0.5f, 1, 0}, 0}, kUnit, true},
        {"ball-shaped capsule, touching", {{0, 0.99f, 0}, 0.5f}, {{0, 0, 0}, 0.5f, 1.0f}, true},
        {"ball-shaped capsule, apart", {{0, 1.01f, 0}, 0.5f}, {{0, 0, 0}, 0.5f, 1.0f}, false},
    };
    for (const SphereCase& c : cases)
        EXPECT_EQ(TriggerWorld::overlaps(c.sphere, c.capsule), c.hit) << c.name;
}

struct BoxCase {
    const char* name;
    Box box;
    Vec3 capsuleCenter;  // capsule radius 0.5, height 2 (segment half length 0.5)
    bool hit;
};

TEST(TriggerOverlap, BoxCapsuleEdgeCases) {
    const Box ground{{0, 0.5f, 0}, {1, 0.5f, 1}, 0};      // x, z in [-1, 1], y in [0, 1]
    const Box raised{{0, 3, 0}, {1, 0.5f, 1}, 0};         // y in [2.5, 3.5]
    const Box bar90{{0, 0.5f, 0}, {2, 0.5f, 0.2f}, 90};   // long along z once turned
    // The 45 degree bar pins down the direction of the turn, which the 90 degree bar cannot do
    // because both directions give the same box. At (1.6, -1.6) the centre lies 2.26 along the
    // bar, 0.26 past its end and within the 0.5 radius. At (1.6, 1.6) it is about 2.06 away from
    // the bar's side.
    const Box bar45{{0, 0.5f, 0}, {2, 0.5f, 0.2f}, 45};   // long along (1, 0, -1)
    // The edge rows measure diagonally from the box. Centre 1.4 is 0.4 past the face in both x and
    // z, a distance of 0.57, which exceeds the radius 0.5; centre 1.3 gives 0.42 and touches.
    // Under the raised box the segment's top end counts: for centre y 1.6 it is at 2.1, so gaps of
    // 0.45 and 0.4 make 0.60 and miss, while y 1.9 leaves 0.3 and 0.1, or 0.32, and hits.
    const BoxCase cases[] = {
        {"touching a face", ground, {1.5f, 1, 0}, true},
        {"just apart from a face", ground, {1.51f, 1, 0}, false},
        {"standing on top", ground, {0.3f, 2, 0.3f}, true},
        {"hovering just above", ground, {0.3f, 2.01f, 0.3f}, false},
        // The box grown by the radius would contain these centres; the round side does not.
        {"beside a vertical edge, apart", ground, {1.4f, 1, 1.4f}, false},
        {"beside a vertical edge, touching", ground, {1.3f, 1, 1.3f}, true},
        {"head cap under the bottom edge, apart", raised, {1.45f, 1.6f, 0}, false},
        {"head cap under the bottom edge, touching", raised, {1.3f, 1.9f, 0}, true},
        {"head inside a raised box", raised, {0, 2.2f, 0}, true},
        {"turned 90: along its new long axis", bar90, {0, 1, 2.4f}, true},
        {"turned 90: along its old long axis", bar90, {2.4f, 1, 0}, false},
        {"turned 45: on the long axis", bar45, {1.6f, 1, -1.6f}, true},
        {"turned 45: on the other diagonal", bar45, {1.6f, 1, 1.6f}, false},
    };
    for (const BoxCase& c : cases) {
        Capsule cap{c.capsuleCenter, 0.5f, 2.0f};
        EXPECT_EQ(TriggerWorld::overlaps(c.box, cap), c.hit) << c.name;
    }
}

// Independent distance: ternary search along the capsule axis of the distance to the shape
// (convex along the axis), with the box turned by Quat rather than by hand.
float segmentDistance(const Capsule& c, const std::function<float(const Vec3&)>& dist) {
    // The capsule's axis segment stops one radius short of each end, so half its length is half
    // the height minus the radius. It is zero for a ball-shaped capsule, and the search then stays
    // on the centre.
    float half = c.height * 0.5f - c.radius, lo = c.center.y - half, hi = c.center.y + half;
    auto at = [&](float y) { return dist({c.center.x, y, c.center.z}); };
    for (int i = 0; i < 100; ++i) {
        float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        // With a convex distance the minimum cannot lie in the third beyond the larger sample, so
        // that third is dropped. Each pass keeps two thirds of the range, and 100 passes shrink it
        // to the limit of float precision.
        if (at(m1) < at(m2))
            hi = m2;
        else
            lo = m1;
    }
    return at((lo + hi) * 0.5f);
}

float pointBoxDistance(const Box& b, const Vec3& p) {
    // Turning the offset by the opposite yaw brings the point into the box's own axes, where the
    // box is aligned and can be measured axis by axis.
    Vec3 local = Quat::angleAxis(-b.yawDegrees, Vec3::up()) * (p - b.center);
    // Each component is how far the point lies beyond that face pair, clamped to zero within it. A
    // point inside the box therefore has distance zero, not a negative depth.
    Vec3 d{std::max(std::fabs(local.x) - b.halfExtents.x, 0.0f),
           std::max(std::fabs(local.y) - b.halfExtents.y, 0.0f),
           std::max(std::fabs(local.z) - b.halfExtents.z, 0.0f)};
    return d.magnitude();
}

TEST(TriggerOverlap, AgreesWithIndependentDistanceOnRandomShapes) {
    std::mt19937 rng(1234);
    auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    int decided[2][2] = {};  // [sphere/box][hit]
    for (int i = 0; i < 4000; ++i) {
        float r = u(0.1f, 1.0f);
        // The height is built as twice the radius plus a non-negative extra, so the random capsule
        // always has a valid shape, down to nearly a ball.
        Capsule cap{{u(-2, 2), u(-1, 3), u(-2, 2)}, r, 2 * r + u(0, 2)};
        Sphere s{{u(-2, 2), u(-1, 3), u(-2, 2)}, u(0, 2)};
        Box b{{u(-2, 2), u(-1, 3), u(-2, 2)}, {u(0, 1.5f), u(0, 1.5f), u(0, 1.5f)}, u(-360, 360)};
        // The gap is the centre-to-axis distance less both radii, so a negative value means
        // overlap. The box gap below subtracts just the capsule radius, as the box has no rounding
        // of its own.
        float sphereGap = segmentDistance(cap, [&](const Vec3& p) { return distance(p, s.center); }) -
                          s.radius - r;
        float boxGap = segmentDistance(cap, [&](const Vec3& p) { return pointBoxDistance(b, p); }) - r;
        // Cases within a thousandth of touching are skipped, because rounding in two different
        // calculations may settle them differently. Exact touching is covered by the tables above.
        if (std::fabs(sphereGap) > 1e-3f) {
            ASSERT_EQ(TriggerWorld::overlaps(s, cap), sphereGap < 0) << "case " << i;
            ++decided[0][sphereGap < 0];
        }
        if (std::fabs(boxGap) > 1e-3f) {
            ASSERT_EQ(TriggerWorld::overlaps(b, cap), boxGap < 0) << "case " << i;
            ++decided[1][boxGap < 0];
        }
    }
    for (auto& shape : decided)
        for (int count : shape) EXPECT_GT(count, 500);  // both outcomes well represented
}

// --- reporting rules ---------------------------------------------------------------------

TriggerEvent ev(EventKind k, ShapeId vol, ShapeId col, uint64_t vu, uint64_t cu) {
    return {k, vol, col, vu, cu};
}

using Events = std::vector<TriggerEvent>;

TEST(TriggerWorld, WalkThroughReportsEnterStayExitAndReentry) {
    TriggerWorld w;
    ShapeId gas = w.addVolume(Sphere{{0, 1, 0}, 1}, 7);
    ShapeId unit = w.addCollider({{5, 1, 0}, 0.4f, 1.8f}, 42);
    // The unit's axis spans the height of the sphere's centre, so the distance is simply x and
    // contact begins at 1 + 0.4 = 1.4. Positions 1 and 1.2 are inside and 5 is outside. Coming
    // back after an exit must give a fresh Enter, not a Stay.
    const std::pair<float, std::vector<EventKind>> path[] = {
        {5, {}}, {1, {EventKind::Enter}}, {0.5f, {EventKind::Stay}}, {0, {EventKind::Stay}},
        {5, {EventKind::Exit}}, {5, {}}, {1.2f, {EventKind::Enter}}, {1.2f, {EventKind::Stay}},
    };
    int stepNo = 0;
    for (const auto& [x, kinds] : path) {
        w.setPosition(unit, {x, 1, 0});
        Events want;
        for (EventKind k : kinds) want.push_back(ev(k, gas, unit, 7, 42));
        EXPECT_EQ(w.step(), want) << "step " << stepNo++ << " at x = " << x;
    }
}

// Each row changes the world, then checks the reports of the following step.
struct Script {
    const char* what;
    // Runs before the step. The lambdas capture the test's locals by reference, which lets one row
    // store the new volume's id for the rows after it.
    std::function<void()> change;
    std::vector<EventKind> want;  // reports for the single (volume, collider) pair
};

TEST(TriggerWorld, ActivationEntersAndDeactivationExits) {
    TriggerWorld w;
    ShapeId unit = w.addCollider({{0, 1, 0}, 0.4f, 1.8f}, 1);
    ShapeId field{};
    using K = EventKind;
    // Rows build on each other, so their order matters. Reports compare the state at one step with
    // that at the previous step, which is why toggling or moving out and back between steps still
    // gives Stay. In the last rows the sphere sits at x = 6 with radius 1: the unit at 5.5 is 0.5
    // away against a reach of 1.4 and enters, then at 4.5 with radius 0.2 it is 1.5 away against
    // 1.2 and exits.
    const Script script[] = {
        {"no volume yet", [] {}, {}},
        {"volume created over the unit", [&] { field = w.addVolume(Box{{0, 0.5f, 0}, {2, 1, 2}, 30}, 9); }, {K::Enter}},
        {"still inside", [] {}, {K::Stay}},
        {"volume disabled", [&] { w.setEnabled(field, false); }, {K::Exit}},
        {"disabled volume stays silent", [] {}, {}},
        {"volume enabled over the unit", [&] { w.setEnabled(field, true); }, {K::Enter}},
        {"unit disabled inside", [&] { w.setEnabled(unit, false); }, {K::Exit}},
        {"unit enabled inside", [&] { w.setEnabled(unit, true); }, {K::Enter}},
        {"toggled off and on between steps", [&] { w.setEnabled(unit, false); w.setEnabled(unit, true); }, {K::Stay}},
        {"moved out and back between steps", [&] { w.setPosition(unit, {9, 1, 9}); w.setPosition(unit, {0, 1, 0}); }, {K::Stay}},
        {"volume turned into a sphere elsewhere", [&] { w.setSphere(field, {{6, 1, 0}, 1}); }, {K::Exit}},
        {"unit walks into the sphere", [&] { w.setPosition(unit, {5.5f, 1, 0}); }, {K::Enter}},
        {"unit shrinks away from it", [&] { w.setCapsule(unit, {{4.5f, 1, 0}, 0.2f, 1.8f}); }, {K::Exit}},
    };
    for (const Script& row : script) {
        row.change();
        Events want;
        // The expected events must be built after the change has run, because the row that creates
        // the volume is what gives field its id.
        for (EventKind k : row.want) want.push_back(ev(k, field, unit, 9, 1));
        EXPECT_EQ(w.step(), want) << row.what;
    }
}

TEST(TriggerWorld, RemovalMidContactExitsWithTheOldIdentity) {
    TriggerWorld w;
    ShapeId cloud = w.addVolume(Sphere{{0, 1, 0}, 2}, 100);
    ShapeId a = w.addCollider({{0, 1, 0}, 0.4f, 1.8f}, 1);
    ShapeId b = w.addCollider({{1, 1, 0}, 0.4f, 1.8f}, 2);
    ASSERT_EQ(w.step().size(), 2u);

    // The id becomes invalid at once, but the Exit is reported by the next step and still carries
    // the removed collider's id and user value.
    ASSERT_TRUE(w.remove(a));
    EXPECT_FALSE(w.valid(a));
    EXPECT_FALSE(w.remove(a)) << "second remove of the same id";
    ShapeId c = w.addCollider({{-1, 1, 0}, 0.4f, 1.8f}, 3);  // added while a's exit is pending
    Events want = {ev(EventKind::Exit, cloud, a, 100, 1), ev(EventKind::Stay, cloud, b, 100, 2),
                   ev(EventKind::Enter, cloud, c, 100, 3)};
    // The test does not assume which slot c receives. All three events share one volume, so
    // sorting by collider index alone gives the order the world must report.
    std::sort(want.begin(), want.end(), [](auto& x, auto& y) { return x.collider.index < y.collider.index; });
    EXPECT_EQ(w.step(), want);
    EXPECT_EQ(w.step().size(), 2u) << "a removed collider reports nothing more";

    // After the step that reported its exit, a's slot may be reused, but never its id.
    ShapeId d = w.addCollider({{50, 1, 0}, 0.4f, 1.8f}, 4);
    EXPECT_NE(d, a);
    EXPECT_TRUE(w.valid(d));
    EXPECT_FALSE(w.valid(a));
    EXPECT_THROW(w.setPosition(a, {0, 1, 0}), std::invalid_argument);
    EXPECT_THROW(w.setEnabled(a, true), std::invalid_argument);
    // Asking whether a stale id is enabled answers false, whereas the setters above throw for it.
    EXPECT_FALSE(w.enabled(a));
    EXPECT_EQ(w.user(d), 4u);

    ASSERT_TRUE(w.remove(cloud));
    // The unit d stands at x = 50, far outside the cloud, so removing the volume gives exits for b
    // and c alone.
    Events exits = {ev(EventKind::Exit, cloud, b, 100, 2), ev(EventKind::Exit, cloud, c, 100, 3)};
    if (c.index < b.index) std::swap(exits[0], exits[1]);
    EXPECT_EQ(w.step(), exits);
    EXPECT_TRUE(w.step().empty());
    EXPECT_EQ(w.volumeCount(), 0u);
    EXPECT_EQ(w.colliderCount(), 3u);
}

TEST(TriggerWorld, BadInputIsRejectedWithAClearMessage) {
    TriggerWorld w;
    ShapeId unit = w.addCollider({{0, 1, 0}, 0.4f, 1.8f});
    ShapeId gas = w.addVolume(Sphere{{0, 1, 0}, 1});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each row pairs a call that must throw with text its message must contain: the operation, and
    // the offending field, value or kind of shape. For example, height 0.9 is refused with radius
    // 0.5 because it is less than 1.0.
    const std::pair<std::function<void()>, std::vector<std::string>> cases[] = {
        {[&] { w.addCollider({{0, 0, 0}, -1, 2}); }, {"addCollider", "capsule radius", "-1"}},
        {[&] { w.addCollider({{nan, 0, 0}, 0.5f, 2}); }, {"addCollider", "center"}},
        {[&] { w.addCollider({{0, 0, 0}, 0.5f, 0.9f}); }, {"addCollider", "height 0.9", "twice its radius"}},
        {[&] { w.addVolume(Sphere{{0, 0, 0}, inf}); }, {"addVolume", "sphere radius"}},
        {[&] { w.addVolume(Box{{0, 0, 0}, {1, -2, 1}, 0}); }, {"addVolume", "halfExtents.y", "-2"}},
        {[&] { w.addVolume(Box{{0, 0, 0}, {1, 1, 1}, nan}); }, {"addVolume", "yawDegrees"}},
        {[&] { w.setCapsule(gas, {{0, 0, 0}, 0.5f, 2}); }, {"setCapsule", "is a volume"}},
        {[&] { w.setSphere(unit, {{0, 0, 0}, 1}); }, {"setSphere", "is a collider"}},
        {[&] { w.setBox(unit, {}); }, {"setBox", "is a collider"}},
        {[&] { w.setCapsule(unit, {{0, 0, 0}, 0.5f, 0.5f}); }, {"setCapsule", "height"}},
        {[&] { w.setPosition(unit, {0, inf, 0}); }, {"setPosition", "center"}},
        {[&] { w.setEnabled(ShapeId{}, true); }, {"setEnabled", "generation 0", "stale"}},
        {[&] { w.user(ShapeId{7, 1}); }, {"user", "index 7", "stale"}},
    };
    for (const auto& [call, fragments] : cases) {
        try {
            call();
            // Reached when the call did not throw. ADD_FAILURE records the failure without leaving
            // the test, so the remaining rows still run.
            ADD_FAILURE() << "no error for the case expecting '" << fragments[0] << "'";
        } catch (const std::invalid_argument& e) {
            for (const std::string& f : fragments)
                EXPECT_NE(std::string(e.what()).find(f), std::string::npos) << e.what() << " lacks " << f;
        }
    }
    // Nothing was added or changed by the rejected calls.
    EXPECT_EQ(w.colliderCount(), 1u);
    EXPECT_EQ(w.volumeCount(), 1u);
    // Getting an Enter here also shows that the refused setters left the original shapes
    // overlapping and enabled. The user values are 0 because none were given when the shapes were
    // added.
    EXPECT_EQ(w.step(), Events{ev(EventKind::Enter, gas, unit, 0, 0)});
}

// --- scripted random scenario against an all-pairs reference ------------------------------

// Keeps its own copy of every shape and recomputes all pairs each step, reporting in the
// same order the world promises: volume index, then collider index.
class ReferenceWorld {
public:
    // Holds either kind of shape. For a volume, isBox chooses between sphere and box; a collider
    // uses the capsule.
    struct Shape {
        bool volume = false, isBox = false, enabled = true, removed = false;
        Capsule capsule;
        Sphere sphere;
        Box box;
        uint64_t user = 0;
    };
    // The map's ordering is what produces the promised report order, since pairs built from its
    // keys sort by volume first and collider second.
    std::map<std::pair<uint32_t, uint32_t>, Shape> shapes;  // keyed by (index, generation)

    static std::pair<uint32_t, uint32_t> key(ShapeId id) { return {id.index, id.generation}; }
    Shape& at(ShapeId id) { return shapes.at(key(id)); }

    Events step() {
        std::set<Pair> now;
        for (auto& [vk, v] : shapes) {
            if (!v.volume || !v.enabled || v.removed) continue;
            for (auto& [ck, c] : shapes) {
                if (c.volume || !c.enabled || c.removed) continue;
                // Uses the world's own overlap functions, so any difference between the two event
                // lists comes from pairing or bookkeeping, not from geometry.
                bool hit = v.isBox ? TriggerWorld::overlaps(v.box, c.capsule)
                                   : TriggerWorld::overlaps(v.sphere, c.capsule);
                if (hit) now.insert({vk, ck});
            }
        }
        Events out;
        // The union of old and new contacts is needed because a pair that has just separated
        // appears in the old set alone, and it must still give an Exit.
        std::set<Pair> all = now;
        all.insert(contacts_.begin(), contacts_.end());
        for (const Pair& p : all) {
            bool was = contacts_.count(p) > 0, is = now.count(p) > 0;
            // In both sets means Stay, in the new one alone means Enter, and otherwise the pair
            // was in the old one alone and exits.
            EventKind k = was && is ? EventKind::Stay : is ? EventKind::Enter : EventKind::Exit;
            out.push_back({k, {p.first.first, p.first.second}, {p.second.first, p.second.second},
                           shapes.at(p.first).user, shapes.at(p.second).user});
        }
        contacts_ = now;
        // Removed shapes are erased after the events are built, because an Exit still looks up
        // their user values. None of them can be in the stored contacts, as the pairing loops skip
        // removed shapes.
        std::erase_if(shapes, [](const auto& kv) { return kv.second.removed; });
        return out;
    }

private:
    using Pair = std::pair<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, uint32_t>>;
    std::set<Pair> contacts_;
};

// Drives the world and the reference with the same random calls: units walking, jumping and
// being toggled, a few huge units, one straggler far off the field, hazards appearing,
// moving, changing shape and vanishing.
class Scenario {
public:
    /// `hazards` volumes at the start, never more than `maxHazards` (a few are tested against every
    /// unit, more through the grid).
    Scenario(uint32_t seed, size_t hazards, size_t maxHazards) : rng_(seed), maxHazards_(maxHazards) {
        for (size_t i = 0; i < hazards; ++i) addHazard();
    }

    void run(int steps) {
        // The first three units get a radius of 2.5, far larger than the rest, so they can overlap
        // several hazards at once.
        for (int i = 0; i < 350; ++i) addUnit(i < 3 ? 2.5f : u(0.3f, 0.6f));
        straggler_ = addUnit(0.4f, false);
        for (int s = 0; s < steps; ++s) {
            mutate(s);
            Events got = world_.step();
            Events want = ref_.step();
            // A mismatch returns from this function and no further, so the calling test has to
            // check for a fatal failure itself.
            ASSERT_EQ(got, want) << "step " << s;
            // The kind is used as an array index, so the three event kinds must keep the values 0
            // to 2.
            for (const TriggerEvent& e : got) ++counts_[static_cast<int>(e.kind)];
        }
    }
    int count(EventKind k) const { return counts_[static_cast<int>(k)]; }

private:
    float u(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    bool chance(float p) { return u(0, 1) < p; }
    // Braced lists are evaluated left to right, so the random draws happen in a fixed order and a
    // seed gives the same run each time with the same library.
    Vec3 onField(float y) { return {u(0, 14), y, u(0, 40)}; }

    ShapeId addUnit(float r, bool listed = true) {
        // About one unit in ten starts at a random height between 1 and 4; the others start at
        // height 1.
        Capsule c{onField(u(0, 1) < 0.1f ? u(1, 4) : 1), r, 2 * r + u(0, 1.5f)};
        uint64_t user = nextUser_++;
        ShapeId id = world_.addCollider(c, user);
        // The reference stores the shape under the id the world handed out, so events from both
        // sides can be compared directly, ids included.
        ref_.shapes[ReferenceWorld::key(id)] = {false, false, true, false, c, {}, {}, user};
        if (listed) units_.push_back(id);  // unlisted units are never moved or removed at random
        return id;
    }

    Box randomBox() { return {onField(u(0, 3)), {u(0.3f, 3), u(0.2f, 2), u(0.3f, 3)}, u(-180, 180)}; }
    Sphere randomSphere() { return {onField(u(0, 4)), u(0.5f, 3)}; }

    void addHazard() {
        uint64_t user = 1000 + nextUser_++;
        ReferenceWorld::Shape s;
        s.volume = true;
        s.user = user;
        s.isBox = chance(0.4f);
        ShapeId id;
        if (s.isBox) {
            s.box = randomBox();
            id = world_.addVolume(s.box, user);
        } else {
            s.sphere = randomSphere();
            id = world_.addVolume(s.sphere, user);
        }
        ref_.shapes[ReferenceWorld::key(id)] = s;
        hazards_.push_back(id);
    }

    void setEnabled(ShapeId id, bool on) {
        world_.setEnabled(id, on);
        ref_.at(id).enabled = on;
    }

    void remove(std::vector<ShapeId>& list, size_t i) {
        ASSERT_TRUE(world_.remove(list[i]));
        // The reference marks the shape and keeps it until its next step, matching the world,
        // which still owes an Exit for any contact the shape had.
        ref_.at(list[i]).removed = true;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }

    void moveUnits() {
        for (ShapeId id : units_) {
            // The reference's copy is edited in place and then sent to the world, so both sides
            // hold exactly the same floats and no rounding difference can creep in.
            Capsule& c = ref_.at(id).capsule;
            c.center += Vec3{u(-0.3f, 0.3f), 0, u(-0.3f, 0.3f)};
            c.center.x = std::clamp(c.center.x, 0.0f, 14.0f);
            c.center.z = std::clamp(c.center.z, 0.0f, 40.0f);
            if (chance(0.05f)) c.center.y = chance(0.5f) ? 1 : u(1, 4);  // jump or land
            world_.setPosition(id, c.center);
        }
    }

    void mutateUnits(int step) {
        // The straggler sits far away for a while, stretching the grid's bounds.
        if (step % 100 == 50 || step % 100 == 0) {
            Capsule& c = ref_.at(straggler_).capsule;
            // The straggler starts at x = 7, jumps to 5000 at step 50, returns at step 100, and so
            // on, while the field itself is 14 wide.
            c.center.x = step % 100 == 50 ? 5000.0f : 7.0f;
            world_.setPosition(straggler_, c.center);
        }
        for (ShapeId id : units_)
            if (chance(0.01f)) setEnabled(id, !ref_.at(id).enabled);
        // Scaling by size minus one and truncating keeps the index in range even if the draw comes
        // out as 1. The list must not be empty. Removal also has to stay outside the loop above,
        // since erasing would invalidate its iteration.
        if (chance(0.3f)) remove(units_, static_cast<size_t>(u(0, 1) * static_cast<float>(units_.size() - 1)));
        if (chance(0.3f)) addUnit(u(0.3f, 0.6f));
        if (chance(0.05f)) {
            ShapeId id = units_[static_cast<size_t>(u(0, 1) * static_cast<float>(units_.size() - 1))];
            Capsule& c = ref_.at(id).capsule;
            c.radius = u(0.2f, 0.7f);
            // The height is derived from the new radius so that it is not less than twice that
            // radius, which setCapsule would refuse.
            c.height = 2 * c.radius + u(0, 1);
            world_.setCapsule(id, c);
        }
    }

    void mutateHazards() {
        for (ShapeId id : hazards_) {
            ReferenceWorld::Shape& s = ref_.at(id);
            if (chance(0.05f)) setEnabled(id, !s.enabled);
            if (chance(0.03f)) {
                s.isBox = !s.isBox;
                // The assignment inside the argument updates the reference and passes the same
                // value on, so the random shape is drawn once and shared by both sides.
                if (s.isBox) world_.setBox(id, s.box = randomBox());
                else world_.setSphere(id, s.sphere = randomSphere());
            }
            // Chosen after the possible change of shape, so the drift is applied to the centre of
            // the shape now in use.
            Vec3& c = s.isBox ? s.box.center : s.sphere.center;
            c += Vec3{u(-0.1f, 0.1f), 0, u(-0.1f, 0.1f)};
            world_.setPosition(id, c);
        }
        // Removes the oldest hazard, and just when more than two exist, so the count cannot fall
        // below two.
        if (hazards_.size() > 2 && chance(0.03f)) remove(hazards_, 0);
        if (hazards_.size() < maxHazards_ && chance(0.05f)) addHazard();
    }

    void mutate(int step) {
        // All changes of a turn are made before either world steps, so one unit can be moved,
        // toggled and reshaped between two reports.
        moveUnits();
        mutateUnits(step);
        mutateHazards();
    }

    std::mt19937 rng_;
    TriggerWorld world_;
    ReferenceWorld ref_;
    std::vector<ShapeId> units_, hazards_;
    ShapeId straggler_;
    size_t maxHazards_;
    uint64_t nextUser_ = 1;
    int counts_[3] = {};
};

TEST(TriggerWorld, MatchesAllPairsReferenceOnRandomScenarios) {
    struct Case {
        size_t hazards, maxHazards;
        int enters, stays, exits;  // every kind of report occurs often, so the comparison says something
    };
    // Six to nine volumes go through the grid (and now and then through direct tests when a few are
    // disabled or removed); two to four are tested against every unit directly.
    for (const Case& c : {Case{6, 9, 500, 4000, 500}, Case{2, 4, 100, 1000, 100}}) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", hazards " << c.hazards);
            Scenario s(seed, c.hazards, c.maxHazards);
            s.run(400);
            // Stops at the first mismatch, because the run was cut short and its event counts
            // would fail the checks below for no useful reason.
            if (HasFatalFailure()) return;
            EXPECT_GT(s.count(EventKind::Enter), c.enters);
            EXPECT_GT(s.count(EventKind::Stay), c.stays);
            EXPECT_GT(s.count(EventKind::Exit), c.exits);
        }
    }
}

}  // namespace
