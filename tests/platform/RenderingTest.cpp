// Rendering data: one-shot effects returning to their pool, particle clocks, the main camera
// and the screen size.

#include <gtest/gtest.h>

#include <stdexcept>

#include "WorldFixture.h"
#include "platform/OneShotEffect.h"
#include "platform/Rendering.h"

using namespace engine;
using enginetest::WorldFixture;

namespace {

constexpr float kEps = 1e-3f;

// Members are initialised in declaration order, and that order matters: fx must exist before add()
// can switch it off, and both components must join an object that is already inactive, so that
// neither starts playing during construction.
struct EffectFixture : WorldFixture {
    GameObject& fx = world.createObject("BloodSplat");
    OneShotEffect& effect = add(fx);
    ParticleSystem& particles = fx.addComponent<ParticleSystem>();
    static OneShotEffect& add(GameObject& g) {
        g.setActive(false);  // pooled: created inactive, configured, then handed out
        auto& e = g.addComponent<OneShotEffect>();
        // Set while the object is still inactive, so the first activation already runs with one
        // second.
        e.playTime = 1.0f;
        return e;
    }
};

}  // namespace

TEST(OneShotEffectTest, DeactivatesItsObjectAfterPlayTimeAndReplaysFullyOnReactivation) {
    EffectFixture f;
    f.step();
    EXPECT_FALSE(f.effect.isPlaying());  // nothing plays in the pool

    f.fx.setActive(true);
    EXPECT_TRUE(f.effect.isPlaying());
    EXPECT_TRUE(f.particles.isPlaying());
    // The runs of 0.9 and 0.2 bracket the play time of 1.0 (0.9 is short of it, 1.1 is past it),
    // so the checks don't depend on which frame the timer ends in.
    f.run(0.9);
    EXPECT_TRUE(f.fx.activeSelf());
    EXPECT_NEAR(f.effect.elapsed(), 0.9f, kEps);
    f.run(0.2);
    EXPECT_FALSE(f.fx.activeSelf());  // back in the pool
    EXPECT_FALSE(f.effect.isPlaying());
    EXPECT_FALSE(f.particles.isPlaying());

    // Handed out again: the whole play time again, not what was left of anything.
    f.fx.setActive(true);
    // Exact comparison works because activation itself resets the clock and no frame has run
    // since.
    EXPECT_EQ(f.effect.elapsed(), 0.0f);
    f.run(0.9);
    EXPECT_TRUE(f.fx.activeSelf());
    f.run(0.2);
    EXPECT_FALSE(f.fx.activeSelf());
}

TEST(OneShotEffectTest, EarlyReturnToThePoolDropsTheOldTimerAndFrozenTimeHoldsIt) {
    EffectFixture f;
    f.fx.setActive(true);
    f.run(0.6);
    f.fx.setActive(false);  // recalled early
    f.fx.setActive(true);   // and reused in the same frame
    // The two runs add up to 1.2, so a timer left over from the first activation would have fired
    // by now, while the second has used 0.6 of its 1.0.
    f.run(0.6);
    EXPECT_TRUE(f.fx.activeSelf()) << "the first activation's timer must not end the second";
    f.world.setTimeScale(0);
    // Five real seconds at time scale 0 add nothing to the 0.6 already played; the 0.5 after the
    // scale is restored brings it to 1.1 and ends the play.
    f.run(5);
    EXPECT_TRUE(f.fx.activeSelf());
    f.world.setTimeScale(1);
    f.run(0.5);
    EXPECT_FALSE(f.fx.activeSelf());

    // Disabling the component alone also cancels the play; enabling it plays again in full.
    f.fx.setActive(true);
    f.run(0.6);
    f.effect.setEnabled(false);
    // Well past the 0.4 that was left. The object stays active because a cancelled play no longer
    // has a timer to switch it off.
    f.run(1);
    EXPECT_TRUE(f.fx.activeSelf());
    f.effect.setEnabled(true);
    f.run(0.9);
    EXPECT_TRUE(f.fx.activeSelf());
    f.run(0.2);
    EXPECT_FALSE(f.fx.activeSelf());
}

TEST(OneShotEffectTest, TemplateNeverRunsAndItsCloneDoes) {
    // The template object itself stays active, so it is the kind of its world, not an inactive
    // object, that keeps the effect from playing.
    World templates(World::Kind::Templates);
    WorldFixture f;
    GameObject& t = templates.createObject("Explosion");
    t.addComponent<OneShotEffect>().playTime = 0.5f;
    GameObject& c = f.world.instantiate(t);
    // Long enough only if the clone took over the template's playTime of 0.5.
    f.run(0.6);
    EXPECT_FALSE(c.activeSelf());
    EXPECT_TRUE(t.activeSelf());
    EXPECT_FALSE(t.getComponent<OneShotEffect>()->isPlaying());
}

TEST(ParticleSystemTest, PlayStopLoopAndOneCycle) {
    WorldFixture f;
    GameObject& g = f.world.createObject("Aura");
    auto& p = g.addComponent<ParticleSystem>();  // plays on awake with the defaults
    EXPECT_TRUE(p.isPlaying());
    // Changed while already playing: the running clock follows the new values, so 2.5 seconds wrap
    // once at 2 and leave 0.5.
    p.duration = 2;
    p.loop = true;
    f.run(2.5);
    EXPECT_TRUE(p.isPlaying());
    EXPECT_NEAR(p.time(), 0.5f, kEps);

    p.loop = false;
    // Without the restart the clock would go on from 0.5 and the next check would not read 1.5.
    p.play();  // from the start again
    f.run(1.5);
    EXPECT_NEAR(p.time(), 1.5f, kEps);
    f.run(1);
    EXPECT_FALSE(p.isPlaying());
    // A cycle that runs out leaves the clock held at the duration, although 2.5 seconds have
    // passed; stop() below puts it back to 0 instead.
    EXPECT_FLOAT_EQ(p.time(), 2.0f);

    p.play();
    f.run(0.5);
    p.stop();
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(p.time(), 0.0f);

    // Switched off first so that playOnAwake can be cleared on the second system before it wakes.
    // The object then carries two systems, and one activation must start p but not quiet.
    g.setActive(false);
    auto& quiet = g.addComponent<ParticleSystem>();
    quiet.playOnAwake = false;
    quiet.play();  // refused on an inactive object
    g.setActive(true);
    EXPECT_FALSE(quiet.isPlaying());
    EXPECT_TRUE(p.isPlaying());  // playOnAwake restarts on each activation
    EXPECT_EQ(p.time(), 0.0f);
}

TEST(CameraTest, MainIsTheFirstEnabledCameraOnAnActiveObjectTaggedMainCamera) {
    World w;
    EXPECT_EQ(Camera::main(w), nullptr);
    // Each of these three cameras fails exactly one condition: the tag, the enabled flag, or the
    // active object. Together they show that main() needs all three.
    GameObject& untagged = w.createObject("Minimap");
    untagged.addComponent<Camera>();
    GameObject& off = w.createObject("OffCamera");
    off.setTag("MainCamera");
    off.addComponent<Camera>().setEnabled(false);
    GameObject& hidden = w.createObject("HiddenCamera");
    hidden.setTag("MainCamera");
    hidden.addComponent<Camera>();
    hidden.setActive(false);
    EXPECT_EQ(Camera::main(w), nullptr);

    GameObject& rig = w.createObject("Rig");
    // Placed under a parent, so the search has to go below the root objects.
    GameObject& cam = w.createObject("Main", &rig);
    cam.setTag("MainCamera");
    Camera& c = cam.addComponent<Camera>();
    EXPECT_EQ(Camera::main(w), &c);
    EXPECT_TRUE(c.orthographic);
    EXPECT_EQ(c.orthographicSize, 5.0f);

    hidden.setActive(true);  // earlier in hierarchy order
    EXPECT_EQ(Camera::main(w), hidden.getComponent<Camera>());
}

TEST(ScreenTest, HeadlessPortraitDefaultAndResizeRefusesNonPositiveSizes) {
    World w;
    Screen& s = Screen::of(w);
    // One Screen per world: repeated calls return the same object, so a size set through one
    // reference is seen through the others.
    EXPECT_EQ(&s, &Screen::of(w));
    EXPECT_EQ(s.width(), 540);
    EXPECT_EQ(s.height(), 960);
    s.setSize(1080, 1920);
    EXPECT_EQ(s.width(), 1080);
    EXPECT_EQ(s.height(), 1920);
    // A refused size must leave both dimensions as they were, even when just one of the two is
    // bad, as in 0 x 100.
    for (auto [wd, ht] : {std::pair{0, 100}, {100, -1}, {0, 0}}) {
        EXPECT_THROW(s.setSize(wd, ht), std::invalid_argument) << wd << " x " << ht;
        EXPECT_EQ(s.width(), 1080);
        EXPECT_EQ(s.height(), 1920);
    }
}
