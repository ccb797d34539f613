// Effect pools and battle cues.

#include <gtest/gtest.h>

#include "UnitWorld.h"

using namespace gametest;

TEST(ParticleManagerTest, PoolsCapReuseAndStartWithTwoDeathBursts) {
    UnitWorld b;
    EXPECT_EQ(b.fx->poolSize(particleManager::Death), 2u);
    EXPECT_EQ(b.fx->poolSize(particleManager::Blood), 0u);
    GameObject* first = b.fx->getBloodEffect();
    ASSERT_NE(first, nullptr);
    // Four kills within one blood effect's playing time, cap 3: the fourth shows nothing.
    GameObject* got[4];
    for (auto& g : got) {
        g = b.fx->getBloodEffect();
        playEffectAt(g, {0, 0, 0});
    }
    EXPECT_EQ(got[0], first);
    EXPECT_NE(got[2], nullptr);
    EXPECT_EQ(got[3], nullptr);
    EXPECT_EQ(b.fx->poolSize(particleManager::Blood), 3u);
    b.run(1.1);  // played out: back in the pool
    EXPECT_EQ(b.fx->getBloodEffect(), first);
    EXPECT_EQ(b.fx->poolSize(particleManager::Blood), 3u);

    // Deaths: two exist, a third clones, a fourth gets nothing.
    for (int i = 0; i < 3; ++i) playEffectAt(b.fx->getDeatheffect(), {});
    EXPECT_EQ(b.fx->getDeatheffect(), nullptr);
}

TEST(ParticleManagerTest, HitFlashAboutHalfTheTime) {
    UnitWorld b;
    EXPECT_EQ(b.fx->hitEffectForDraw(4500), nullptr);
    GameObject* g = b.fx->hitEffectForDraw(4499);  // 4499 mod 5 = 4: the fifth flash
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(b.fx->poolSize(particleManager::Hit5), 1u);
    EXPECT_NE(b.fx->hitEffectForDraw(0), nullptr);
    EXPECT_EQ(b.fx->poolSize(particleManager::Hit), 1u);
}

TEST(GlobalAudioManagerTest, BusyVoicesDropCuesAndADuplicateRemovesItself) {
    UnitWorld b;  // two voices
    b.audio->playWinSound();
    b.audio->playLoseSound();
    EXPECT_EQ(b.audio->lastCue(), "lose");
    b.audio->playPunchAndKick();  // both busy: lost
    EXPECT_EQ(b.audio->lastCue(), "lose");
    GameObject& dup = b.world.createObject("second audio");
    dup.addComponent<GlobalAudioManager>();
    engine::ObjectRef ref = dup.ref();
    b.step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(GlobalAudioManager::Instance.get(), b.audio);
    b.run(0.5);  // the clips (0.3 s) played out
    b.audio->playPunchAndKick();
    EXPECT_EQ(b.audio->lastCue(), "punch");
}
