// Scene objects: handles, hierarchy, transforms, activity call-ins, finding, cloning.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "WorldFixture.h"
#include "platform/SingleInstance.h"
#include "platform/TransformAccess.h"

using namespace engine;
using enginetest::Log;
using enginetest::WorldFixture;

namespace {

// Most tests here build a small tree, change it, and compare handles, stamps or call-in logs with
// what the change should give. Probe writes each call-in it receives into a Log owned by the test,
// so order and count can be compared as one list of strings. Tests that need frames use
// WorldFixture, whose step and run advance the world, while the others use a bare World, where
// immediate calls show their effect without a frame. Gun and Checker name their references in a
// fields visitor, which the cloning tests rely on for remapping.
struct Probe : ComponentImpl<Probe, Behaviour> {
    Log* log = nullptr;
    std::string id;
    void say(const std::string& what) {
        // Without a log the call-in is dropped, so a test that just needs some component can add a
        // Probe and leave both members unset.
        if (log) log->add(id + ":" + what);
    }
    void awake() override { say("awake"); }
    void onEnable() override { say("enable"); }
    void onDisable() override { say("disable"); }
    void start() override { say("start"); }
    void update() override { say("update"); }
    void onDestroy() override { say("destroy"); }
};

// A template-like behaviour whose references must be remapped in a clone.
struct Gun : ComponentImpl<Gun, Behaviour> {
    // The clone test sets 42 on the template, so a clone that still shows 10 would mean the value
    // was not carried over.
    float lives = 10;
    ObjectRef blast;          // points inside the tree
    ObjectRef elsewhere;      // points outside the tree
    Ref<Probe> probe;         // component inside the tree
    // The clone test puts one inner and one outer reference in this list, so remapping has to be
    // decided per element, not for the list as a whole.
    std::vector<ObjectRef> lights;
    template <class V>
    void fields(V& v) {
        // The visitor reaches each member under a name, and the clone test expects all five to
        // arrive in the copy. A reference left out here would not be shown to the visitor at all.
        v("lives", lives);
        v("blast", blast);
        v("elsewhere", elsewhere);
        v("probe", probe);
        v("lights", lights);
    }
};

// Measures the straight distance rather than each axis, with a strict bound, so a point off by
// exactly eps fails. The bound is absolute and suits the small coordinates used here, where turns
// and parent transforms leave some rounding.
bool near(const Vec3& a, const Vec3& b, float eps = 1e-4f) { return distance(a, b) < eps; }

}  // namespace

TEST(ObjectTest, ReferencesGoStaleOnDestroyAndSlotReuseDoesNotRevive) {
    World w;
    GameObject& a = w.createObject("a");
    ObjectRef ra = a.ref();
    Ref<Probe> rp = &a.addComponent<Probe>();
    // Read before the destroy, because a is a dangling reference afterwards; only the handles may
    // still be asked.
    uint64_t idA = a.instanceId();
    w.destroyImmediate(a);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rp);
    GameObject& b = w.createObject("b");  // likely reuses the freed slot
    // Asked again now that another object exists: a handle that looked at nothing but the slot
    // could find b here.
    EXPECT_EQ(ra.get(), nullptr);
    EXPECT_NE(b.instanceId(), idA);
    EXPECT_EQ(ObjectRef(&b).get(), &b);
}

TEST(ObjectTest, ReferenceToAWorldThatIsGoneReadsNone) {
    // Both holders are declared outside the inner block, so they outlive the world and are queried
    // after its destructor has run.
    ObjectRef r;
    SingleInstance<Probe> inst;
    {
        World w;
        GameObject& g = w.createObject();
        r = g.ref();
        ASSERT_TRUE(inst.claim(g.addComponent<Probe>()));
        EXPECT_TRUE(r);
    }
    EXPECT_FALSE(r);
    EXPECT_EQ(inst.get(), nullptr);
}

TEST(ObjectTest, DeferredDestroyKeepsObjectUntilEndOfFrameAndDelayCountsGameTime) {
    WorldFixture f;
    GameObject& a = f.world.createObject("a");
    GameObject& b = f.world.createObject("b");
    ObjectRef ra = a.ref(), rb = b.ref();
    f.world.destroy(a);
    EXPECT_TRUE(ra);  // still there until the frame ends
    f.step();
    EXPECT_FALSE(ra);

    f.world.destroy(b, 1.0);
    f.world.setTimeScale(0);
    // Twice the delay passes in frames while the scale is 0, so a delay counted in real time would
    // have removed b by now.
    f.run(2.0);
    EXPECT_TRUE(rb);  // frozen game time
    f.world.setTimeScale(1);
    // The two checks stand at 0.95 s and 1.05 s of game time, on either side of the one-second
    // delay, so the length of a single frame cannot decide the result.
    f.run(0.95);
    EXPECT_TRUE(rb);
    f.run(0.1);
    EXPECT_FALSE(rb);
}

// A reader keeps pointers to an object's components while the version stands: it must move
// with every add and removal, deferred ones when they happen at the frame's end.
TEST(ObjectTest, TheComponentsVersionMovesWithEveryAddAndRemoval) {
    WorldFixture f;
    GameObject& g = f.world.createObject("g");
    uint32_t v = g.componentsVersion();
    // Compares with the version last seen and then takes over the new one, so each call reports
    // only what changed since the call before it.
    auto moved = [&] {
        const bool m = g.componentsVersion() != v;
        v = g.componentsVersion();
        return m;
    };
    Probe& p = g.addComponent<Probe>();
    EXPECT_TRUE(moved()) << "added";
    Probe& q = g.addComponent<Probe>();
    EXPECT_TRUE(moved()) << "another added";
    f.world.destroy(p);
    EXPECT_FALSE(moved()) << "still there until the frame ends";
    f.step();
    EXPECT_TRUE(moved()) << "removed at the frame's end";
    f.world.destroyImmediate(q);
    EXPECT_TRUE(moved()) << "removed at once";
    // Activity, name and a whole frame are checked together, so a version that moved for one of
    // them would fail the last expectation.
    g.setActive(false);
    g.setName("h");
    f.step();
    EXPECT_FALSE(moved()) << "nothing else moves it";
}

TEST(ObjectTest, HierarchyOrderSiblingIndexAndReparentKeepingWorldPosition) {
    World w;
    GameObject& root = w.createObject("root");
    root.setPosition({10, 0, 0});
    GameObject& c1 = w.createObject("c1", &root);
    GameObject& c2 = w.createObject("c2", &root);
    GameObject& c3 = w.createObject("c3", &root);
    EXPECT_EQ(root.childCount(), 3u);
    EXPECT_EQ(root.child(1), &c2);
    // An index one past the last child gives null instead of failing.
    EXPECT_EQ(root.child(3), nullptr);
    // The order goes from c1, c2, c3 to c3, c1, c2, which is why c1 has index 1 below.
    c3.setSiblingIndex(0);
    EXPECT_EQ(root.child(0), &c3);
    EXPECT_EQ(c1.siblingIndex(), 1);

    c1.setLocalPosition({1, 0, 0});
    EXPECT_TRUE(near(c1.position(), {11, 0, 0}));
    // With true the world position is kept, so without a parent the local position becomes {11, 0,
    // 0}.
    c1.setParent(nullptr, true);
    EXPECT_TRUE(near(c1.position(), {11, 0, 0}));
    EXPECT_EQ(root.childCount(), 2u);
    // With false the local position is kept instead: 11 under a root standing at 10 gives 21 in
    // the world.
    c1.setParent(&root, false);
    EXPECT_TRUE(near(c1.localPosition(), {11, 0, 0}));
    EXPECT_TRUE(near(c1.position(), {21, 0, 0}));
    EXPECT_EQ(root.child(2), &c1);  // reparenting appends

    GameObject* found = root.findChild("c2");
    EXPECT_EQ(found, &c2);
    // A cycle is refused.
    root.setParent(&c2);
    EXPECT_EQ(root.parent(), nullptr);
}

TEST(ObjectTest, RotatedParentTransformsChildrenAndLookAtTurnsAboutY) {
    World w;
    GameObject& p = w.createObject("p");
    p.setEulerAngles({0, 90, 0});
    GameObject& c = w.createObject("c", &p);
    c.setLocalPosition({0, 0, 1});
    // A turn of +90 degrees about y carries +z onto +x, so the local offset {0, 0, 1} ends at {1,
    // 0, 0}.
    EXPECT_TRUE(near(c.position(), {1, 0, 0}));
    // The child has no turn of its own; the 90 degrees come from the parent.
    EXPECT_NEAR(c.eulerAngles().y, 90.0f, 1e-3f);

    GameObject& u = w.createObject("u");
    u.setPosition({0, 0, 0});
    u.lookAt({0, 0, -5});
    EXPECT_NEAR(u.eulerAngles().y, 180.0f, 1e-3f);
    EXPECT_TRUE(near(u.forward(), {0, 0, -1}));
    u.lookAt({3, 0, 0});
    EXPECT_NEAR(u.eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_NEAR(u.eulerAngles().x, 0.0f, 1e-3f);

    p.setLocalScale({2, 2, 2});
    // The parent's scale stretches the offset from 1 to 2, and its turn still lays it along +x.
    EXPECT_TRUE(near(c.position(), {2, 0, 0}));
    // An object's own world position is its local origin, so the inverse has to undo offset, turn
    // and scale together to reach zero.
    EXPECT_TRUE(near(c.inverseTransformPoint(c.position()), {0, 0, 0}));
}

TEST(ObjectTest, GroundFacingMatchesLookAtAndStampsSeeAncestorMoves) {
    World w;
    GameObject& root = w.createObject("root");
    GameObject& u = w.createObject("u", &root);
    // The list mixes directions along the axes, lengths other than 1, and headings a hair off an
    // axis. For {1e-4, 0, -1} the turn is almost 180 degrees, where w of the quaternion is close
    // to zero and rounding shows most.
    const Vec3 dirs[] = {{0, 0, 1}, {0, 0, -1}, {3, 0, 0}, {-1, 0, 2}, {1e-4f, 0, -1}, {-2, 0, -2e-7f}};
    for (const Vec3& d : dirs) {
        GameObject& ref = w.createObject("ref");
        // ref has not been moved from the origin, so looking at the point d is the same as facing
        // along d.
        ref.lookAt(d);
        u.faceGroundDirection(d.x, d.z);
        EXPECT_TRUE(near(u.forward(), ref.forward())) << d.x << ", " << d.z;
        EXPECT_NEAR(u.rotation().x, 0, 1e-7f);  // a turn about +y only
        EXPECT_NEAR(u.rotation().z, 0, 1e-7f);
    }
    // Under a moved, turned parent the child's world values still come out right.
    root.setPosition({1, 0, 2});
    root.setEulerAngles({0, 90, 0});
    u.setPosition({4, 0, 4});
    // The parent is turned by 90 degrees, so the child's local turn must make up the difference
    // for its world facing to come out as +z.
    u.faceGroundDirection(0, 1);
    EXPECT_TRUE(near(u.position(), {4, 0, 4}));
    EXPECT_TRUE(near(u.forward(), {0, 0, 1}));
    // The one-call pose write gives the same values, there and under a plain parent, and hands
    // back the stamp the object then has; without a turn it keeps the facing.
    for (GameObject* parent : {&root, &w.createObject("plain")}) {
        GameObject& a = w.createObject("a", parent);
        GameObject& b = w.createObject("b", parent);
        a.setPosition({-3, 0, 5});
        a.faceGroundDirection(-1, 2);
        // a received this pose through two calls and b gets it in one. The local values are then
        // compared with exact equality rather than near, so both ways must round alike.
        const uint64_t written = b.setGroundPose({-3, 0, 5}, true, -1, 2);
        EXPECT_EQ(written, b.transformStamp());
        EXPECT_EQ(b.localPosition(), a.localPosition());
        EXPECT_EQ(b.localRotation(), a.localRotation());
        // Facing and stamp are taken before the second write, which passes false; its direction
        // {1, 0} must then have no effect on the facing.
        const Quat facing = b.rotation();
        const uint64_t stamp = b.transformStamp();
        const uint64_t moved = b.setGroundPose({2, 0, 1}, false, 1, 0);
        EXPECT_GT(moved, stamp);
        EXPECT_EQ(moved, b.transformStamp());
        EXPECT_TRUE(near(b.position(), {2, 0, 1}));
        EXPECT_TRUE(near(b.forward(), facing * Vec3::forward()));
    }

    const uint64_t before = u.transformStamp();
    u.position();
    EXPECT_EQ(u.transformStamp(), before) << "reading changes nothing";
    // Root's scale was never changed before, so this writes the value it already has, and the
    // child's stamp must rise all the same.
    root.setLocalScale({1, 1, 1});
    EXPECT_GT(u.transformStamp(), before) << "an ancestor's change shows in the child's stamp";
    const uint64_t afterRoot = u.transformStamp();
    GameObject& other = w.createObject("other");
    u.setParent(&other);
    EXPECT_GT(u.transformStamp(), afterRoot) << "so does a new parent";
}

// A service that writes transforms in bulk, as the navigation does.
struct BulkWriter : Service {
    // The access is taken once, when the world creates the service, and kept as a member, so the
    // test reaches it through w.service.
    explicit BulkWriter(World& w) : transforms(transformAccess(w)) {}
    TransformAccess transforms;
};

// The write-back's bulk path (facings four at a time, poses written to the transform slots)
// must give the very bits of the object's own calls, or battles would drift.
TEST(ObjectTest, BulkGroundFacingsAndSlotWritesEqualTheObjectsOwnCalls) {
    World w;
    const TransformAccess& access = w.service<BulkWriter>().transforms;
    // The pair {0, -0.0f} counts as no direction, since -0.0f compares equal to 0, and is skipped
    // in the loop below. The others cover a negative zero in x, tiny and huge parts, and headings
    // close to an axis or a diagonal.
    const std::vector<std::pair<float, float>> dirs = {
        {0, 1},     {0, -1},       {1, 0},     {-1, 0},   {3, -4},   {-1e-3f, -2},  {1e-20f, -1},
        {0, -0.0f}, {-0.0f, -5},   {7, 1e-7f}, {-2, 3},   {1e6f, -1e6f}, {0.3f, -0.30001f}};
    std::vector<std::pair<float, float>> all = dirs;
    uint32_t seed = 12345;  // and a spread of ordinary headings, where rounding differences would show
    // The unsigned state wraps on overflow, which the language defines. Its top 24 bits fit a
    // float exactly; divided by 2^24 they lie in [0, 1), and times 8 minus 4 in [-4, 4). The fixed
    // seed gives the same numbers on each run.
    auto next = [&seed] { return static_cast<float>((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0f * 8.0f - 4.0f; };
    for (int i = 0; i < 301; ++i) all.emplace_back(next(), next());
    // The 13 listed pairs and 301 generated ones make 314, which is 78 groups of four and a tail
    // of two.
    const size_t n = all.size();  // not a multiple of four: the tail goes one by one
    std::vector<float> dx(n), dz(n), y(n), wq(n);
    for (size_t i = 0; i < n; ++i) dx[i] = all[i].first, dz[i] = all[i].second;
    // Only y and w come back, because a turn about y leaves x and z at zero; the comparisons below
    // fill those in.
    groundFacings(n, dx.data(), dz.data(), y.data(), wq.data());
    GameObject& turned = w.createObject("turned");
    turned.setPosition({1, 0, 2});
    turned.setEulerAngles({0, 90, 0});
    GameObject& plain = w.createObject("plain");
    for (size_t i = 0; i < n; ++i) {
        if (dx[i] == 0 && dz[i] == 0) continue;  // no direction: the object keeps its facing
        // plain has no turn, so the child's local rotation equals its world facing and can be
        // compared with the bulk result directly.
        GameObject& a = w.createObject("a", &plain);
        a.faceGroundDirection(dx[i], dz[i]);
        EXPECT_EQ(a.localRotation(), (Quat{0, y[i], 0, wq[i]})) << dx[i] << ", " << dz[i];
        // Under turned both ways must convert the world pose into local values; under plain the
        // same pose needs no turning back.
        for (GameObject* parent : {&turned, &plain}) {
            GameObject& own = w.createObject("own", parent);
            GameObject& bulk = w.createObject("bulk", parent);
            own.setGroundPose({-3, 0, 5}, true, dx[i], dz[i]);
            const Quat facing{0, y[i], 0, wq[i]};
            TransformSlot& slot = access.slot(bulk);
            slot.placeOnGround({-3, 0, 5}, &facing);
            // Writing to the slot goes past the object's own calls, so the writer has to stamp the
            // change itself with a serial taken from the access. The next line checks that the
            // object reports that serial as its transform stamp.
            slot.serial = access.takeSerials(1);
            EXPECT_EQ(slot.serial, bulk.transformStamp());
            EXPECT_EQ(bulk.localPosition(), own.localPosition());
            EXPECT_EQ(bulk.localRotation(), own.localRotation()) << dx[i] << ", " << dz[i];
        }
    }
}

TEST(ObjectTest, ActivationCallInsInheritanceAndStartBeforeFirstUpdate) {
    WorldFixture f;
    Log log;
    GameObject& parent = f.world.createObject("parent");
    // Switched off before the child exists, so the child has never been active when its component
    // is added.
    parent.setActive(false);
    GameObject& child = f.world.createObject("child", &parent);
    auto& p = child.addComponent<Probe>();
    // Setting these after addComponent is early enough only because awake is held back while the
    // parent is inactive.
    p.log = &log;
    p.id = "c";
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    f.step();
    EXPECT_TRUE(log.lines.empty());  // nothing runs under an inactive parent, not even awake

    parent.setActive(true);
    // Checked before any step: awake and enable happen inside setActive itself, while start and
    // update wait for the frame.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"c:awake", "c:enable"}));
    f.step();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"c:awake", "c:enable", "c:start", "c:update"}));
    log.clear();
    // Off and on again between two frames: both changes are reported at once, although no frame
    // saw the object inactive.
    parent.setActive(false);
    parent.setActive(true);
    f.step();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"c:disable", "c:enable", "c:update"}));  // awake and start once
    log.clear();
    p.setEnabled(false);
    f.step();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"c:disable"}));
    log.clear();
    f.world.destroy(parent);
    f.step();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"c:destroy"}));  // already disabled
}

TEST(ObjectTest, FindByTagAndNameSeeOnlyActiveObjects) {
    World w;
    GameObject& a = w.createObject("a");
    a.setTag("EnemyBase");
    GameObject& b = w.createObject("b");
    b.setTag("EnemyBase");
    GameObject& hidden = w.createObject("hidden");
    hidden.setTag("EnemyBase");
    hidden.setActive(false);
    EXPECT_EQ(w.findWithTag("EnemyBase"), &a);
    EXPECT_EQ(w.findAllWithTag("EnemyBase").size(), 2u);
    EXPECT_EQ(w.findWithTag("Nope"), nullptr);
    EXPECT_TRUE(a.compareTag("EnemyBase"));
    EXPECT_FALSE(a.compareTag("enemybase"));
    EXPECT_EQ(w.find("hidden"), nullptr);
    EXPECT_EQ(w.findIncludingInactive("hidden"), &hidden);
    // With a switched off, the lookup passes on to the next active match.
    a.setActive(false);
    EXPECT_EQ(w.findWithTag("EnemyBase"), &b);
}

// The tag index answers as a walk of the tree in hierarchy order would, through retagging,
// reparenting, cloning, deactivation and destruction.
TEST(ObjectTest, TagLookupMatchesAWalkOfTheTree) {
    World w;
    // Goes depth first with a parent before its children, and an inactive object cuts off its
    // whole subtree.
    auto walk = [&](std::string_view tag) {
        std::vector<GameObject*> out;
        // A std::function is needed because a lambda held by auto cannot call itself by name.
        std::function<void(const std::vector<GameObject*>&)> visit = [&](const std::vector<GameObject*>& level) {
            for (GameObject* g : level) {
                if (!g->activeInHierarchy()) continue;
                if (g->compareTag(tag)) out.push_back(g);
                visit(g->children());
            }
        };
        visit(w.rootObjects());
        return out;
    };
    auto check = [&](const char* when) {
        // Both tags are checked after each change, so an object that stays listed under its former
        // tag is caught as well as one missing under the new.
        for (const char* tag : {"T", "U"}) {
            std::vector<GameObject*> want = walk(tag);
            EXPECT_EQ(w.findAllWithTag(tag), want) << when << " " << tag;
            EXPECT_EQ(w.findWithTag(tag), want.empty() ? nullptr : want.front()) << when << " " << tag;
        }
    };
    GameObject& r1 = w.createObject("r1");
    GameObject& r2 = w.createObject("r2");
    // deep is created and tagged before late but sits under r2, so an index kept in creation or
    // tagging order would wrongly put it first.
    GameObject& deep = w.createObject("deep", &w.createObject("mid", &r2));
    GameObject& late = w.createObject("late", &r1);
    deep.setTag("T");
    late.setTag("T");
    r2.setTag("U");
    check("tagged");
    EXPECT_EQ(w.findWithTag("T"), &late) << "r1's tree comes first";
    deep.setParent(nullptr);
    check("reparented to the top level");
    r1.setTag("T");
    late.setTag("U");
    check("retagged");
    // The copy keeps r2's tag and ends up under r1, so the order for "U" is late, copy, r2,
    // although copy is the newest of them.
    GameObject& copy = w.instantiate(r2);
    copy.setParent(&r1);
    check("cloned");
    // late and copy drop out with r1 though their own flags are unchanged, which leaves deep for
    // "T" and r2 for "U".
    r1.setActive(false);
    check("deactivated");
    r1.setActive(true);
    w.destroyImmediate(late);
    w.destroyImmediate(deep);
    check("destroyed");
}

TEST(ObjectTest, CloneCopiesTreeAndRemapsInnerReferencesOnly) {
    Log log;  // outlives the worlds, whose teardown still reports call-ins
    World templates(World::Kind::Templates);
    World w;
    GameObject& outside = w.createObject("outside");

    GameObject& unit = templates.createObject("Unit");
    unit.setTag("Unit");
    GameObject& blast = templates.createObject("blast", &unit);
    // Inactive by its own flag, which the clone has to keep even though it is placed in a running
    // world.
    blast.setActive(false);
    GameObject& light = templates.createObject("light", &unit);
    auto& probe = unit.addComponent<Probe>();
    // Probe has no fields visitor, yet the clone is expected to report into this log under this
    // id, so its plain members must be carried over too.
    probe.log = &log;
    probe.id = "p";
    auto& gun = unit.addComponent<Gun>();
    gun.lives = 42;
    gun.blast = blast.ref();
    gun.elsewhere = outside.ref();
    gun.probe = &probe;
    gun.lights = {light.ref(), outside.ref()};

    GameObject& team = w.createObject("team");
    GameObject& clone = w.instantiate(unit, {1, 0, 2}, Quat::euler(0, 180, 0), &team);
    auto* g = clone.getComponent<Gun>();
    // Stops the test here when the component is missing, as the lines below go through g.
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(clone.parent(), &team);
    EXPECT_TRUE(near(clone.position(), {1, 0, 2}));
    EXPECT_NEAR(clone.eulerAngles().y, 180.0f, 1e-3f);
    EXPECT_EQ(g->lives, 42);
    // Children are copied in order, so child 0 of the clone is its own blast and child 1 its own
    // light.
    EXPECT_EQ(g->blast.get(), clone.child(0));
    EXPECT_FALSE(clone.child(0)->activeSelf());
    EXPECT_EQ(g->elsewhere.get(), &outside);
    EXPECT_EQ(g->probe.get(), clone.getComponent<Probe>());
    EXPECT_EQ(g->lights[0].get(), clone.child(1));
    EXPECT_EQ(g->lights[1].get(), &outside);
    EXPECT_EQ(clone.tag(), "Unit");

    // The template is untouched by changes to the clone, and never runs: only the clone awoke.
    g->lives = 1;
    EXPECT_EQ(gun.lives, 42);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"p:awake", "p:enable"}));
}

namespace {
// Notes during awake whether the reference already points into its own tree. Looking after
// instantiate returned could not tell whether remapping came before or after the call-in.
struct Checker : ComponentImpl<Checker, Behaviour> {
    ObjectRef inner;
    bool sawInnerChild = false;
    template <class V>
    void fields(V& v) {
        v("inner", inner);
    }
    // A reference that was not remapped would still name the template's child, whose parent is the
    // template's root, and the comparison would give false. Testing inner first keeps an empty
    // reference from being followed.
    void awake() override { sawInnerChild = inner && inner->parent() == &gameObject(); }
};
}  // namespace

TEST(ObjectTest, CloneCallInsSeeRemappedReferences) {
    World templates(World::Kind::Templates);
    World w;
    GameObject& t = templates.createObject("t");
    GameObject& inner = templates.createObject("inner", &t);
    t.addComponent<Checker>().inner = inner.ref();
    GameObject& c = w.instantiate(t);
    EXPECT_TRUE(c.getComponent<Checker>()->sawInnerChild);
}

TEST(ObjectTest, SendMessageReachesEveryBehaviourWithTheOperation) {
    struct Healer : ComponentImpl<Healer, Behaviour> {
        int hp = 0;
        void addMoreHp() { hp += 5; }
        // The name registered here is what sendMessage looks up. Probe registers no such
        // operation, so the count below is 2 although three behaviours are on the object.
        static void describe(ClassInfo::Builder<Healer>& b) { b.op("addMoreHp", &Healer::addMoreHp); }
    };
    World w;
    GameObject& g = w.createObject();
    auto& h1 = g.addComponent<Healer>();
    auto& h2 = g.addComponent<Healer>();
    g.addComponent<Probe>();
    EXPECT_EQ(g.sendMessage("addMoreHp"), 2);
    EXPECT_EQ(h1.hp + h2.hp, 10);
    g.setActive(false);
    EXPECT_EQ(g.sendMessage("addMoreHp"), 0);
}

TEST(ObjectTest, SingleInstanceRejectsDuplicatesUntilTheHolderIsDestroyed) {
    World w;
    GameObject& a = w.createObject();
    GameObject& b = w.createObject();
    SingleInstance<Probe> inst;
    auto& pa = a.addComponent<Probe>();
    auto& pb = b.addComponent<Probe>();
    EXPECT_TRUE(inst.claim(pa));
    EXPECT_TRUE(inst.claim(pa));  // claiming again is harmless
    EXPECT_FALSE(inst.claim(pb));
    EXPECT_EQ(inst.get(), &pa);
    w.destroyImmediate(a);
    // Destroying the holder is enough to free the place; no release call is made.
    EXPECT_EQ(inst.get(), nullptr);
    EXPECT_TRUE(inst.claim(pb));
}

TEST(ObjectTest, EachWorldHasItsOwnSingleInstanceForTheWorldsLife) {
    // Held by pointer so that this world can be destroyed while the other is still in use.
    auto two = std::make_unique<World>();
    World one;
    auto& p1 = one.createObject().addComponent<Probe>();
    auto& p2 = two->createObject().addComponent<Probe>();
    EXPECT_TRUE(singleInstanceIn<Probe>(one).claim(p1));
    EXPECT_TRUE(singleInstanceIn<Probe>(*two).claim(p2));  // another world: no duplicate
    EXPECT_EQ(singleInstanceIn<Probe>(one).get(), &p1);
    EXPECT_EQ(singleInstanceIn<Probe>(*two).get(), &p2);
    // The registration outlasts scene loads (the world's own state, not a scene's).
    one.registerScene("Empty", [](World&) {});
    // Keeps p1's object through the load; otherwise the holder itself would be gone and the check
    // would say nothing about the registration.
    one.dontDestroyOnLoad(p1.gameObject());
    one.loadSceneNow("Empty");
    EXPECT_EQ(singleInstanceIn<Probe>(one).get(), &p1);
    two.reset();  // the other world's going leaves this one's alone
    EXPECT_EQ(singleInstanceIn<Probe>(one).get(), &p1);
}
