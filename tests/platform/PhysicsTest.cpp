// Trigger volumes on scene objects: enter and stay reports reach the volume's behaviours.

#include <algorithm>

#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "platform/Physics.h"

using namespace engine;
using enginetest::WorldFixture;

namespace {

// Keeps what the trigger callbacks deliver: names in the order they arrive, and a count of stay
// calls whichever collider they concern.
struct Hazard : ComponentImpl<Hazard, Behaviour> {
    std::vector<std::string> enters;
    int stays = 0;
    bool destroyOther = false;
    void onTriggerEnter(Collider& other) override {
        enters.push_back(other.gameObject().name());
        // The name is stored before this line because the object that owns it is destroyed here,
        // in the middle of the physics callback.
        if (destroyOther) other.gameObject().world().destroyImmediate(other.gameObject());
    }
    void onTriggerStay(Collider&) override { ++stays; }
};

// Writes "volume>body" for every entry into one list shared by all its volumes.
struct EntryLog : ComponentImpl<EntryLog, Behaviour> {
    std::vector<std::string>* log = nullptr;
    void onTriggerEnter(Collider& other) override {
        log->push_back(gameObject().name() + ">" + other.gameObject().name());
    }
};

struct PhysicsFixture : WorldFixture {
    PhysicsFixture() { dt = 0.02f; }  // one physics step per frame
    GameObject& body(const char* name, const Vec3& at) {
        GameObject& g = world.createObject(name);
        g.setPosition(at);
        auto& c = g.addComponent<CapsuleCollider>();
        c.radius = 0.35f;
        c.height = 1.8f;
        c.center = {0, 0.9f, 0};
        return g;
    }
    Hazard& cloud(const Vec3& at, float radius) {
        GameObject& g = world.createObject("cloud");
        g.setPosition(at);
        g.addComponent<SphereCollider>().radius = radius;
        return g.addComponent<Hazard>();
    }
    void logged(const char* name, const Vec3& at, std::vector<std::string>& log) {
        GameObject& g = world.createObject(name);
        g.setPosition(at);
        g.addComponent<SphereCollider>().radius = 1.5f;
        g.addComponent<EntryLog>().log = &log;
    }
};

}  // namespace

TEST(PhysicsTest, EnterOncePerEntryAndStayEveryStep) {
    PhysicsFixture f;
    GameObject& u = f.body("u", {5, 0, 0});
    Hazard& h = f.cloud({0, 0.5f, 0}, 1.5f);
    f.step();
    EXPECT_TRUE(h.enters.empty());
    // The distance of 1 from the sphere's centre is below the two radii together, 1.5 + 0.35 =
    // 1.85, so the shapes overlap.
    u.setPosition({1, 0, 0});
    f.step();
    EXPECT_EQ(h.enters, (std::vector<std::string>{"u"}));
    f.step(3);
    // The step that reports the entry adds no stay, so four steps inside give one enter and three
    // stays.
    EXPECT_EQ(h.stays, 3);
    u.setPosition({5, 0, 0});
    // Physics needs a step with the body outside, or the move back in would not count as a second
    // entry.
    f.step();
    u.setPosition({0, 0, 0});
    f.step();
    EXPECT_EQ(h.enters.size(), 2u);  // leaving and coming back is a new entry
}

TEST(PhysicsTest, AColliderAlreadyInsideEntersWhenTheVolumeBecomesLive) {
    PhysicsFixture f;
    f.body("inside", {0, 0, 0});
    Hazard& h = f.cloud({0, 0.5f, 0}, 1.0f);
    // Switched off before the first step, so the overlap exists but cannot be reported until the
    // volume is active again.
    h.gameObject().setActive(false);
    f.step(2);
    h.gameObject().setActive(true);
    f.step();
    EXPECT_EQ(h.enters, (std::vector<std::string>{"inside"}));
    // Disabling the body and enabling it again inside is a new entry too.
    f.world.find("inside")->getComponent<CapsuleCollider>()->setEnabled(false);
    f.step();
    f.world.find("inside")->getComponent<CapsuleCollider>()->setEnabled(true);
    f.step();
    EXPECT_EQ(h.enters.size(), 2u);
}

TEST(PhysicsTest, BodiesMovedWhileNoVolumeIsLiveAreJudgedWhereTheyStandWhenOneComes) {
    PhysicsFixture f;
    GameObject& walker = f.body("walker", {6, 0, 0});
    GameObject& leaver = f.body("leaver", {0, 0, 0});
    f.body("stayer", {0.5f, 0, 0});
    f.step(2);  // no volume anywhere: nothing to report
    // The volume created below reaches 1.0 + 0.35 = 1.35 along x, so -0.5 and 0.5 are inside and 6
    // is outside.
    walker.setPosition({-0.5f, 0, 0});
    leaver.setPosition({6, 0, 0});
    f.step(2);
    Hazard& h = f.cloud({0, 0.5f, 0}, 1.0f);
    f.step();
    // Sorted because the test fixes which bodies are reported, not in what order.
    std::sort(h.enters.begin(), h.enters.end());
    EXPECT_EQ(h.enters, (std::vector<std::string>{"stayer", "walker"}));
    // Gone again and back: the bodies moved meanwhile are judged where they are now.
    h.gameObject().setActive(false);
    f.step();
    walker.setPosition({6, 0, 0});
    leaver.setPosition({0.2f, 0, 0});
    f.step();
    // With the first round's names gone, "stayer" must be reported afresh although it never moved:
    // a volume that becomes active again starts with no one inside.
    h.enters.clear();
    h.gameObject().setActive(true);
    f.step();
    std::sort(h.enters.begin(), h.enters.end());
    EXPECT_EQ(h.enters, (std::vector<std::string>{"leaver", "stayer"}));
}

TEST(PhysicsTest, ABallOverAHeadTouchesNothingAndReportsSurviveDestroyedObjects) {
    PhysicsFixture f;
    f.body("a", {0, 0, 0});
    f.body("b", {0.3f, 0, 0});
    // The sphere's lowest point is 3.0 - 0.5 = 2.5, which leaves a gap of 0.7.
    Hazard& high = f.cloud({0, 3.0f, 0}, 0.5f);  // the capsule's top is at 1.8
    f.step(2);
    EXPECT_TRUE(high.enters.empty());
    Hazard& low = f.cloud({0, 1.0f, 0}, 0.5f);
    // Both bodies overlap this sphere, so one is destroyed while the other's report from the same
    // step must still arrive.
    low.destroyOther = true;
    f.step();
    EXPECT_EQ(low.enters.size(), 2u);  // both reported; each handler destroys its own
    f.step();
    EXPECT_EQ(low.stays, 0);
}

TEST(PhysicsTest, TimeScaleZeroStopsPhysicsSteps) {
    PhysicsFixture f;
    f.body("u", {0, 0, 0});
    Hazard& h = f.cloud({0, 0.5f, 0}, 1.0f);
    f.step(2);
    // The body stays inside, so a single physics step in the ten frames below would raise this
    // count.
    int stays = h.stays;
    f.world.setTimeScale(0);
    f.step(10);
    EXPECT_EQ(h.stays, stays);
}

TEST(PhysicsTest, ReportsOfOneStepComeInCreationOrderWhateverSlotsTheShapesReused) {
    PhysicsFixture f;
    std::vector<std::string> log;
    // The first volume and body made are destroyed, so that the later ones take their slots and
    // the oldest volume and body no longer have the lowest.
    f.logged("gone", {50, 0, 0}, log);
    f.logged("old", {0, 0.5f, 0}, log);
    f.body("goneBody", {-50, 0, 0});
    GameObject& first = f.body("first", {20, 0, 0});
    f.step();
    f.world.destroyImmediate(*f.world.find("gone"));
    f.world.destroyImmediate(*f.world.find("goneBody"));
    f.step();
    f.logged("new", {0, 0.5f, 0}, log);
    GameObject& second = f.body("second", {-20, 0, 0});
    f.step();
    ASSERT_TRUE(log.empty());
    first.setPosition({0.2f, 0, 0});
    second.setPosition({-0.2f, 0, 0});
    f.step();
    EXPECT_EQ(log, (std::vector<std::string>{"old>first", "old>second", "new>first", "new>second"}));
}
