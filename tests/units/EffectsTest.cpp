// Effect pools and battle cues, on the shipped battle scene (its effect templates and voices).

#include <gtest/gtest.h>

#include <algorithm>

#include "common/BattleContext.h"
#include "platform/OneShotEffect.h"

using namespace testctx;
using game::particleManager;

TEST(ParticleManagerTest, PoolsCapReuseAndStartWithTwoDeathBursts) {
    BattleContext b;
    b.loadQuiet();
    particleManager& fx = b.effects();
    EXPECT_EQ(fx.poolSize(particleManager::Death), 2u);
    EXPECT_EQ(fx.poolSize(particleManager::Blood), 0u);
    GameObject* first = fx.getBloodEffect();
    ASSERT_NE(first, nullptr);
    // Four kills within one blood effect's playing time, cap 3: the fourth shows nothing.
    GameObject* got[4];
    for (auto& g : got) {
        g = fx.getBloodEffect();
        game::playEffectAt(g, {0, 0, 0});
    }
    EXPECT_EQ(got[0], first);
    EXPECT_NE(got[2], nullptr);
    EXPECT_EQ(got[3], nullptr);
    EXPECT_EQ(fx.poolSize(particleManager::Blood), 3u);
    b.run(first->getComponent<engine::OneShotEffect>()->playTime + 0.1);  // played out: back in the pool
    EXPECT_EQ(fx.getBloodEffect(), first);
    EXPECT_EQ(fx.poolSize(particleManager::Blood), 3u);

    // Deaths: two exist, a third clones, a fourth gets nothing.
    for (int i = 0; i < 3; ++i) game::playEffectAt(fx.getDeatheffect(), {});
    EXPECT_EQ(fx.getDeatheffect(), nullptr);
}

TEST(ParticleManagerTest, HitFlashAboutHalfTheTime) {
    BattleContext b;
    b.loadQuiet();
    particleManager& fx = b.effects();
    EXPECT_EQ(fx.hitEffectForDraw(4500), nullptr);
    GameObject* g = fx.hitEffectForDraw(4499);  // 4499 mod 5 = 4: the fifth flash
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(fx.poolSize(particleManager::Hit5), 1u);
    EXPECT_NE(fx.hitEffectForDraw(0), nullptr);
    EXPECT_EQ(fx.poolSize(particleManager::Hit), 1u);
}

TEST(GlobalAudioManagerTest, BusyVoicesDropCuesAndADuplicateRemovesItself) {
    BattleContext b;
    b.loadQuiet();
    game::GlobalAudioManager& audio = b.audio();
    const size_t voices = audio.gameObject().getComponentsInChildren<engine::AudioSource>().size();
    ASSERT_GE(voices, 2u);
    for (size_t i = 0; i + 1 < voices; ++i) audio.playWinSound();
    audio.playLoseSound();  // the last free voice
    EXPECT_EQ(audio.lastCue(), audio.loseSound->name);
    audio.playPunchAndKick();  // all busy: lost
    EXPECT_EQ(audio.lastCue(), audio.loseSound->name);
    GameObject& dup = b.world.createObject("second audio");
    dup.addComponent<game::GlobalAudioManager>();
    engine::ObjectRef ref = dup.ref();
    b.step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(game::GlobalAudioManager::Instance(b.world).get(), &audio);
    b.run(std::max(audio.winSound->length, audio.loseSound->length) + 0.1);  // the clips played out
    audio.playPunchAndKick();
    const auto& punches = audio.PunchAndKick;
    EXPECT_TRUE(std::any_of(punches.begin(), punches.end(), [&](const auto& c) { return c->name == audio.lastCue(); }))
        << audio.lastCue();
}
