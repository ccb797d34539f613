// The music manager's timeline across scene loads, its mixer levels, and the mute toggles.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "flow/MusicManager.h"
#include "flow/muteSound.h"
#include "flow/SavedKeys.h"
#include "platform/Audio.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"

using namespace game;
using engine::GameObject;

namespace {

// The Music fixture builds both scenes, and its tests step a simulated clock through menu and
// battle loads. Clips are only names with a length, so a test tells tracks apart by name: index 1
// gives "calm1" in the menu and "attack1" 45 s into a battle. Results are read from the source,
// the mixer levels and the list of starts kept by the headless device. The toggles add the saved
// mute keys, which also decide how a later load begins.
std::shared_ptr<const engine::AudioClip> clip(std::string name) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = std::move(name);
    c->length = 60;
    return c;
}

// Both scenes hold a music manager (the later copies must remove themselves); the menu holds
// the two toggles.
struct Music {
    engine::World world;
    engine::PreferencesStore prefs = engine::PreferencesStore::inMemory();
    // Set by each menu load and meaningless once "Game" has replaced that scene.
    muteSound* musicToggle = nullptr;
    muteSound* sfxToggle = nullptr;
    GameObject *musicOn = nullptr, *musicOff = nullptr;

    Music() {
        world.setPreferences(&prefs);
        world.random().seed(5);
        world.registerScene("LevelSelection", [this](engine::World& w) {
            addManager(w);
            musicToggle = &addToggle(w, true, &musicOn, &musicOff);
            // The effects icons need no fields of their own; the tests reach them through
            // sfxToggle->on and sfxToggle->off.
            GameObject* a = nullptr;
            GameObject* b = nullptr;
            sfxToggle = &addToggle(w, false, &a, &b);
        });
        world.registerScene("Game", [](engine::World& w) { addManager(w); });
    }
    static void addManager(engine::World& w) {
        GameObject& g = w.createObject("MusicManager");
        // Activation comes last because the manager picks a clip as soon as it wakes: after
        // loadSceneNow the tests find one before any frame has run.
        g.setActive(false);
        auto& src = g.addComponent<engine::AudioSource>();
        src.mixerGroup = "Music";
        // Clips last 60 s, so without looping a long stay in one scene would fall silent.
        src.loop = true;
        auto& m = g.addComponent<MusicManager>();
        m.calm = {clip("calm0"), clip("calm1"), clip("calm2")};
        m.attack = {clip("attack0"), clip("attack1"), clip("attack2")};
        g.setActive(true);
    }
    static muteSound& addToggle(engine::World& w, bool isMusic, GameObject** on, GameObject** off) {
        GameObject& g = w.createObject(isMusic ? "music" : "sfx");
        g.setActive(false);
        *on = &w.createObject("on", &g);
        *off = &w.createObject("off", &g);
        auto& t = g.addComponent<muteSound>();
        // Set before activation, since it decides which saved key and mixer level the toggle works
        // on.
        t.isMusic = isMusic;
        t.on = *on;
        t.off = *off;
        g.setActive(true);
        return t;
    }
    void load(const char* scene) {
        world.loadScene(scene);
        world.step(1.0f / 60.0f);  // the load happens at the end of this frame
    }
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest frame: 0.12 s is 7.2 frames and runs 7. Plain
        // truncation would lose a frame whenever a product lands just under a whole number.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) world.step(1.0f / 60.0f);
    }
    MusicManager& manager() { return *MusicManager::Instance(world).get(); }
    engine::AudioSource& source() { return *manager().source(); }
    std::string playing() {
        engine::AudioSource& s = source();
        // A source can hold a clip without playing it, so silence is reported as "-", which is no
        // clip's name.
        return s.isPlaying() ? s.clip->name : std::string("-");
    }
    float level(const char* param) {
        // No test expects 99, so a parameter that getFloat does not fill in shows up as a failure.
        float v = 99;
        world.service<engine::AudioMixer>().getFloat(param, v);
        return v;
    }
    engine::HeadlessAudioDevice& device() {
        // The cast to a reference throws if the device is of another type, so a wrong set-up
        // cannot pass unnoticed.
        return dynamic_cast<engine::HeadlessAudioDevice&>(world.service<engine::AudioService>().device());
    }
};

}  // namespace

TEST(MusicTest, CalmInTheMenuTheSameInBattleThenTheAttackTrackAndANewDrawBackInTheMenu) {
    Music m;
    m.world.loadSceneNow("LevelSelection");
    std::string calm = m.source().clip->name;
    int k = m.manager().index;
    EXPECT_EQ(calm, "calm" + std::to_string(k));
    // 7 frames are about 0.117 s, still inside the silence; the 3 frames of the next run make
    // 0.167 s, just past it.
    m.run(0.12);
    EXPECT_EQ(m.playing(), "-");  // silence for 0.15 s
    m.run(0.05);
    EXPECT_EQ(m.playing(), calm);
    EXPECT_EQ(m.level("musicVol"), 0.0f);

    m.run(3);
    m.load("Game");
    EXPECT_EQ(m.playing(), calm);
    // The track had been playing for about 3 s, so a time below 0.05 s can only mean a restart,
    // not a continuation.
    EXPECT_LT(m.source().time(), 0.05f);  // from its beginning
    EXPECT_EQ(m.device().starts().back().clip, calm);
    // 2694 frames stop just short of the change at 45 s, and the 9 of the next run carry it to
    // 45.05 s.
    m.run(44.9);
    EXPECT_EQ(m.playing(), calm);
    m.run(0.15);
    EXPECT_EQ(m.playing(), "attack" + std::to_string(k));
    EXPECT_EQ(m.level("musicVol"), -20.0f);

    m.load("LevelSelection");
    EXPECT_EQ(MusicManager::Instance(m.world).get(), &m.manager());
    m.run(0.2);
    // The menu has drawn again, so the index is read afresh; k belongs to the earlier visit.
    EXPECT_EQ(m.playing(), "calm" + std::to_string(m.manager().index));
    EXPECT_EQ(m.level("musicVol"), 0.0f);
    // One music manager and one music voice through all of it.
    EXPECT_EQ(m.world.findAllOfType<MusicManager>().size(), 1u);
}

TEST(MusicTest, TheCalmDrawCoversEveryTrackOverManyMenuVisits) {
    Music m;
    bool seen[3] = {false, false, false};
    // The seed is fixed, so the 30 draws are the same on each run and the result cannot vary by
    // chance.
    for (int i = 0; i < 30; ++i) {
        m.load("LevelSelection");
        seen[m.manager().index] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST(MusicTest, AReloadedBattleKeepsThePendingChangeAndAddsAnother) {
    Music m;
    m.world.loadSceneNow("LevelSelection");
    m.run(1);
    int k = m.manager().index;
    m.load("Game");
    m.run(30);
    // The first load's change is due at 45 s and this one's at 75 s. The runs below stop near
    // 44.9, 45.1 and 75.1 s to catch each in turn.
    m.load("Game");  // a retry 30 s in
    m.run(14.9);
    EXPECT_EQ(m.playing(), "calm" + std::to_string(k));
    m.run(0.2);
    EXPECT_EQ(m.playing(), "attack" + std::to_string(k));
    size_t starts = m.device().starts().size();
    m.run(30);  // 45 s after the second load the change runs again
    // The second change picks the track already playing, so its name proves nothing; only the
    // count of starts shows that it ran.
    EXPECT_EQ(m.device().starts().size(), starts + 1);
    EXPECT_EQ(m.playing(), "attack" + std::to_string(k));
    // Another reload restarts the current clip, the attack track, at the current level.
    m.load("Game");
    EXPECT_EQ(m.playing(), "attack" + std::to_string(k));
    EXPECT_EQ(m.level("musicVol"), -20.0f);
}

TEST(MusicTest, TheMenuDropsAPendingChangeAndAHaltedBattleHoldsIt) {
    Music m;
    m.world.loadSceneNow("LevelSelection");
    m.load("Game");
    m.run(10);
    m.load("LevelSelection");
    // A change left pending would bring the attack track into the menu 35 s later.
    EXPECT_FALSE(m.manager().isInvoking("changeToAttack"));
    m.load("Game");
    m.world.setTimeScale(0);
    // Longer than the 45 s delay, yet at time scale 0 none of it counts towards the change.
    m.run(60);
    // rfind with position 0 returns 0 only when the name begins with the text, so whichever index
    // was drawn will do.
    EXPECT_EQ(m.playing().rfind("calm", 0), 0u);  // music plays on, the change waits
    m.world.setTimeScale(1);
    m.run(45.1);
    EXPECT_EQ(m.playing().rfind("attack", 0), 0u);
}

TEST(MusicTest, StoredMuteMusicChoosesATrackButNeitherPlaysNorChangesTheLevel) {
    Music m;
    m.prefs.setInt(SavedKeys::muteMusic, 1);
    // -7 is none of the levels the manager sets in these tests (0, -20, -80), so finding it again
    // proves the level was left alone.
    m.world.service<engine::AudioMixer>().setFloat("musicVol", -7);
    m.world.loadSceneNow("LevelSelection");
    ASSERT_TRUE(m.source().clip);
    m.run(1);
    EXPECT_EQ(m.playing(), "-");
    EXPECT_EQ(m.level("musicVol"), -7.0f);
    EXPECT_FALSE(m.musicOn->activeSelf());
    EXPECT_TRUE(m.musicOff->activeSelf());
    m.load("Game");
    // 50 s passes the 45 s change as well, so the attack track must also stay silent.
    m.run(50);
    EXPECT_EQ(m.playing(), "-");
    EXPECT_TRUE(m.device().starts().empty());
}

TEST(MusicTest, TheMusicToggleSwitchesKeyIconsAndLevelByScene) {
    Music m;
    m.world.loadSceneNow("LevelSelection");
    m.run(1);
    EXPECT_TRUE(m.musicOn->activeSelf());
    EXPECT_FALSE(m.musicOff->activeSelf());

    m.musicToggle->pressed();
    EXPECT_TRUE(m.prefs.hasKey(SavedKeys::muteMusic));
    EXPECT_EQ(m.playing(), "-");
    EXPECT_EQ(m.level("musicVol"), -80.0f);
    EXPECT_FALSE(m.musicOn->activeSelf());
    EXPECT_TRUE(m.musicOff->activeSelf());

    m.musicToggle->pressed();  // the key's presence, not its value, is what counts
    EXPECT_FALSE(m.prefs.hasKey(SavedKeys::muteMusic));
    EXPECT_EQ(m.level("musicVol"), 0.0f);
    EXPECT_NE(m.playing(), "-");

    // Outside the menu, music switched on comes back at -20 dB.
    m.load("Game");
    // Called on the manager because musicToggle belonged to the menu scene. The calm track is
    // still current here, so the -20 comes from the scene and not from the track.
    m.manager().muteMusic();
    m.manager().unMuteMusic();
    EXPECT_EQ(m.level("musicVol"), -20.0f);
    EXPECT_NE(m.playing(), "-");
}

TEST(MusicTest, TheEffectsToggleAndTheStoredEffectsSettingAtStart) {
    {
        Music m;
        m.world.loadSceneNow("LevelSelection");
        EXPECT_EQ(m.level("sfxVol"), 0.0f);
        m.sfxToggle->pressed();
        EXPECT_TRUE(m.prefs.hasKey(SavedKeys::muteSFX));
        EXPECT_EQ(m.level("sfxVol"), -80.0f);
        EXPECT_FALSE(m.sfxToggle->on->activeSelf());
        m.sfxToggle->pressed();
        EXPECT_FALSE(m.prefs.hasKey(SavedKeys::muteSFX));
        EXPECT_EQ(m.level("sfxVol"), 0.0f);
        EXPECT_TRUE(m.sfxToggle->on->activeSelf());
    }
    {
        // Effects switched off in an earlier run stay off from the first frame of the next.
        Music m;
        m.prefs.setInt(SavedKeys::muteSFX, 1);
        m.world.loadSceneNow("LevelSelection");
        // Read before any frame has run: the stored setting is applied during the load itself,
        // while the icons are checked one frame later.
        EXPECT_EQ(m.level("sfxVol"), -80.0f);
        m.run(0.02);
        EXPECT_FALSE(m.sfxToggle->on->activeSelf());
        EXPECT_TRUE(m.sfxToggle->off->activeSelf());
    }
}

TEST(MusicTest, AnEmptyCalmListLeavesTheMenuSilentWithoutFault) {
    Music m;
    m.world.loadSceneNow("LevelSelection");
    // This manager survives the reload and the scene's new copy, with its full lists, removes
    // itself, so the calm list really is empty at the next draw.
    m.manager().calm.clear();
    m.source().clip.reset();
    m.load("LevelSelection");
    // One second is well past the 0.15 s after which a calm track would have begun.
    m.run(1);
    EXPECT_EQ(m.source().isPlaying(), false);
}
