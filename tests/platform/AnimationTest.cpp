// Animation clocks: controller states, the simple on/off animation and their service.

#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "platform/Animation.h"

using namespace engine;
using enginetest::WorldFixture;

namespace {

constexpr float kEps = 1e-3f;

// A footman's controller as content would describe it.
void setUpFootman(Animator& a) {
    a.clips = {{"Footman_Idle", 1.0f, true},
               {"Footman_Walk", 0.6f, true},
               {"Footman_Attack", 0.8f, false},
               {"Footman_AttackHeavy", 1.5f, false}};
    a.states = {{"Idle", "Footman_Idle"}, {"Walk", "Footman_Walk"}, {"Attack", "Footman_Attack"}};
    a.defaultState = "Idle";
}

Animator& addFootman(World& w, const char* name = "Footman") {
    GameObject& g = w.createObject(name);
    Animator& a = g.addComponent<Animator>();
    setUpFootman(a);
    a.play(a.defaultState);  // added after awake in these tests, so enter the default by hand
    return a;
}

}  // namespace

TEST(AnimatorTest, DefaultStateOnAwakeThenPlayByNameAndTheClockFollowsGameTime) {
    World templates(World::Kind::Templates);
    WorldFixture f;
    GameObject& t = templates.createObject("Footman");
    setUpFootman(t.addComponent<Animator>());
    Animator& a = *f.world.instantiate(t).getComponent<Animator>();
    EXPECT_EQ(a.currentStateName(), "Idle");  // entered on awake
    EXPECT_EQ(a.currentStateIndex(), 0u);
    EXPECT_EQ(t.getComponent<Animator>()->currentStateIndex(), Animator::kNoState) << "a template enters no state";
    EXPECT_EQ(a.stateTime(), 0.0f);

    f.run(1.25);
    EXPECT_NEAR(a.stateTime(), 1.25f, kEps);
    EXPECT_NEAR(a.normalizedTime(), 0.25f, kEps);  // looping idle wraps

    a.play("Attack");
    EXPECT_EQ(a.currentStateName(), "Attack");
    EXPECT_EQ(a.currentStateIndex(), 2u);
    EXPECT_TRUE(a.isPlaying("Attack"));
    EXPECT_FALSE(a.isPlaying("Idle"));
    EXPECT_EQ(a.stateTime(), 0.0f);
    EXPECT_EQ(a.currentClip()->name, "Footman_Attack");

    f.world.setTimeScale(0);
    f.run(3);
    EXPECT_EQ(a.stateTime(), 0.0f);  // frozen pose

    f.world.setTimeScale(0.5f);
    const double before = f.world.time().unscaledTime;
    f.run(0.4);  // of game time: 0.8 s of frames at half speed
    EXPECT_NEAR(f.world.time().unscaledTime - before, 0.8, kEps);
    EXPECT_NEAR(a.stateTime(), 0.4f, kEps);
    EXPECT_NEAR(a.normalizedTime(), 0.5f, kEps);
    f.world.setTimeScale(1);
    f.run(1);
    EXPECT_NEAR(a.stateTime(), 1.4f, kEps);
    EXPECT_EQ(a.normalizedTime(), 1.0f);  // a one-shot clip holds its last pose
    EXPECT_TRUE(a.isPlaying("Attack"));

    a.setSpeed(2);
    a.play("Walk");
    f.run(0.45);
    EXPECT_NEAR(a.stateTime(), 0.9f, kEps);
    EXPECT_NEAR(a.normalizedTime(), 0.5f, kEps);
}

TEST(AnimatorTest, ReplayingTheCurrentStateRestartsItAndUnknownNamesKeepThePose) {
    WorldFixture f;
    Animator& a = addFootman(f.world);
    Animator& b = addFootman(f.world, "Footman2");
    a.play("Attack");
    f.run(0.5);
    a.play("Attack");
    EXPECT_EQ(a.stateTime(), 0.0f);
    f.run(0.25);

    testing::internal::CaptureStderr();
    a.play("Atack");
    a.play("Atack");
    b.play("Atack");  // same content error on another unit: still one line
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(a.currentStateName(), "Attack");
    EXPECT_EQ(a.currentStateIndex(), 2u) << "an unknown name leaves the state where it was";
    EXPECT_NEAR(a.stateTime(), 0.25f, kEps);
    EXPECT_EQ(b.currentStateName(), "Idle");
    ASSERT_NE(err.find("\"Atack\""), std::string::npos) << err;
    EXPECT_EQ(err.find("\"Atack\""), err.rfind("\"Atack\"")) << "reported more than once:\n" << err;
    EXPECT_NE(err.find("Footman"), std::string::npos) << "the message names the object: " << err;

    // A state whose clip is missing is entered (the name is valid) but has no length to measure.
    a.states.push_back({"Cast", "Footman_Cast"});
    testing::internal::CaptureStderr();
    a.play("Cast");
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(a.currentStateName(), "Cast");
    EXPECT_EQ(a.currentClip(), nullptr);
    EXPECT_EQ(a.normalizedTime(), 0.0f);
    EXPECT_NE(err.find("Footman_Cast"), std::string::npos) << err;
    // Its clip added to the list: playing the current state again looks it up anew.
    a.clips.push_back({"Footman_Cast", 2.0f, true});
    a.play("Cast");
    ASSERT_NE(a.currentClip(), nullptr);
    EXPECT_EQ(a.currentClip()->name, "Footman_Cast");
}

TEST(AnimatorTest, FirstClipWhoseNameContainsAPartIsFoundInControllerOrder) {
    World w;
    Animator& a = addFootman(w);
    const AnimationClip* attack = a.findClipContaining("Attack");
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->name, "Footman_Attack");  // not the later AttackHeavy
    EXPECT_FLOAT_EQ(attack->length, 0.8f);
    EXPECT_EQ(a.findClipContaining("Heavy")->name, "Footman_AttackHeavy");
    EXPECT_EQ(a.findClipContaining("Die"), nullptr);
    ASSERT_EQ(a.animationClips().size(), 4u);
    EXPECT_EQ(a.animationClips()[2].name, "Footman_Attack");
}

TEST(AnimatorTest, OnlyActiveEnabledAnimatorsAdvanceAndDisabledTimeIsNotCounted) {
    WorldFixture f;
    Animator& a = addFootman(f.world);
    AnimationService& svc = f.world.service<AnimationService>();
    EXPECT_EQ(svc.animatorCount(), 1u);
    f.run(0.5);
    a.setEnabled(false);
    EXPECT_EQ(svc.animatorCount(), 0u);
    f.run(1);
    EXPECT_NEAR(a.stateTime(), 0.5f, kEps);
    a.setEnabled(true);
    f.run(0.25);
    EXPECT_NEAR(a.stateTime(), 0.75f, kEps);

    a.gameObject().setActive(false);
    f.run(1);
    a.gameObject().setActive(true);
    f.run(0.25);
    EXPECT_NEAR(a.stateTime(), 1.0f, kEps);

    f.world.destroy(a.gameObject());
    f.step();
    EXPECT_EQ(svc.animatorCount(), 0u);
}

TEST(AnimatorTest, ClonesRegisterOnTheirOwnAndTemplatesNever) {
    World templates(World::Kind::Templates);
    WorldFixture f;
    GameObject& t = templates.createObject("Footman");
    Animator& ta = t.addComponent<Animator>();
    setUpFootman(ta);
    ta.play("Walk");  // allowed on a template, but it registers nowhere
    EXPECT_EQ(templates.findService<AnimationService>(), nullptr);

    Animator& a = *f.world.instantiate(t).getComponent<Animator>();
    Animator& b = *f.world.instantiate(t).getComponent<Animator>();
    AnimationService& svc = f.world.service<AnimationService>();
    EXPECT_EQ(svc.animatorCount(), 2u);
    EXPECT_EQ(a.currentStateName(), "Idle");  // a clone starts fresh in the default state
    f.run(0.5);
    a.play("Attack");

    // A clone of a running, registered unit gets its own registration and a fresh clock.
    Animator& c = *f.world.instantiate(a.gameObject()).getComponent<Animator>();
    EXPECT_EQ(svc.animatorCount(), 3u);
    EXPECT_EQ(c.currentStateName(), "Idle");
    EXPECT_EQ(c.clips.size(), 4u);

    // Removing the first entry moves the last into its place; the moved one must still be found.
    f.world.destroyImmediate(a.gameObject());
    EXPECT_EQ(svc.animatorCount(), 2u);
    f.run(0.25);
    c.setEnabled(false);
    EXPECT_EQ(svc.animatorCount(), 1u);
    f.run(0.25);
    EXPECT_NEAR(c.stateTime(), 0.25f, kEps);
    EXPECT_NEAR(b.stateTime(), 1.0f, kEps);
    EXPECT_EQ(ta.stateTime(), 0.0f);
    EXPECT_EQ(ta.currentStateName(), "Walk");
}

TEST(SimpleAnimationTest, LoopsWhileEnabledAndHoldsWhileDisabledOrInactive) {
    WorldFixture f;
    GameObject& g = f.world.createObject("Marker");
    auto& s = g.addComponent<SimpleAnimation>();
    s.clip = {"Marker_Spin", 1.0f, true};
    EXPECT_TRUE(s.isPlaying());
    f.run(1.25);
    EXPECT_NEAR(s.time(), 0.25f, kEps);

    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    f.run(0.5);
    EXPECT_NEAR(s.time(), 0.25f, kEps);
    s.setEnabled(true);
    f.run(0.5);
    EXPECT_NEAR(s.time(), 0.75f, kEps);

    g.setActive(false);
    f.run(0.5);
    g.setActive(true);
    f.world.setTimeScale(0);
    f.run(0.5);
    EXPECT_NEAR(s.time(), 0.75f, kEps);
    EXPECT_EQ(f.world.service<AnimationService>().simpleAnimationCount(), 1u);

    // A non-looping clip stops at its end.
    f.world.setTimeScale(1);
    auto& once = f.world.createObject("Flag").addComponent<SimpleAnimation>();
    once.clip = {"Flag_Raise", 1.0f, false};
    f.run(0.5);
    EXPECT_NEAR(once.time(), 0.5f, kEps);
    EXPECT_TRUE(once.isPlaying());
    f.run(0.75);
    EXPECT_FLOAT_EQ(once.time(), 1.0f);
    EXPECT_FALSE(once.isPlaying());
}
