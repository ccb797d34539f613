// Sound: source playback in real time, the mixer's dB parameters, what the device is told,
// and sources in clones and templates.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include "WorldFixture.h"
#include "platform/Audio.h"

using namespace engine;
using enginetest::WorldFixture;

namespace {

// Absolute tolerance for positions and gains; the decibel table below uses a relative one, because
// its smallest non-zero value, about 1e-4, would vanish inside this.
constexpr float kEps = 1e-3f;

// Gives the clip a length but no samples, so a source can be timed against it, and a clip
// provider, where one is set, is asked for its sound.
std::shared_ptr<const AudioClip> makeClip(std::string name, float length) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->length = length;
    return c;
}

// Members are initialised in declaration order after the base, so the world exists before the unit
// and the source. The clip is assigned only in the constructor body, once the source has been
// added, and every test starts with nothing playing.
struct AudioFixture : WorldFixture {
    std::shared_ptr<const AudioClip> hit = makeClip("sword_hit", 1.0f);
    GameObject& unit = world.createObject("Footman");
    AudioSource& source = unit.addComponent<AudioSource>();
    AudioService& audio = world.service<AudioService>();
    AudioMixer& mixer = world.service<AudioMixer>();
    AudioFixture() { source.clip = hit; }
    // Throws std::bad_cast once a test has plugged in another kind of device, so tests that call
    // setDevice keep their own reference to the new device from then on.
    HeadlessAudioDevice& device() { return dynamic_cast<HeadlessAudioDevice&>(audio.device()); }
};

// A device the client might plug in; here it only counts what reaches it.
struct CountingDevice : AudioDevice {
    // Holds whole starts rather than a count, so that tests can check the clip, loop flag, offset
    // and voice that were handed over.
    std::vector<SoundStart> started;
    int stops = 0;
    void start(const SoundStart& s) override { started.push_back(s); }
    void pause(VoiceId) override {}
    void resume(VoiceId) override {}
    void stop(VoiceId) override { ++stops; }
    void setGain(VoiceId, float) override {}
};

}  // namespace

TEST(AudioSourceTest, PlayingClearsAfterTheClipLengthOfRealTimeEvenWhenTheGameIsFrozen) {
    AudioFixture f;
    f.world.setTimeScale(0);  // the battle is paused; its sounds are not
    f.source.play();
    EXPECT_TRUE(f.source.isPlaying());
    // With the time scale at 0 these seconds are real time. The two runs add up to 1.1 s, just
    // past the 1 s clip, so the checks fall on either side of its end.
    f.run(0.9);
    EXPECT_TRUE(f.source.isPlaying());
    EXPECT_NEAR(f.source.time(), 0.9f, kEps);
    f.run(0.2);
    EXPECT_FALSE(f.source.isPlaying());
    EXPECT_EQ(f.source.time(), 0.0f);
    EXPECT_EQ(f.device().voiceCount(), 0u);  // the device was told it ended
    EXPECT_EQ(f.audio.activeCount(), 0u);

    f.source.loop = true;
    f.source.play();
    f.run(2.5);
    EXPECT_TRUE(f.source.isPlaying());
    // 2.5 s of a looping 1 s clip is two full rounds and half of a third.
    EXPECT_NEAR(f.source.time(), 0.5f, kEps);
}

TEST(AudioSourceTest, PauseHoldsThePositionStopRewindsAndPlayRestarts) {
    AudioFixture f;
    f.source.play();
    f.run(0.4);
    f.source.pause();
    EXPECT_FALSE(f.source.isPlaying());
    EXPECT_TRUE(f.source.isPaused());
    // The device knows a source's voice by the source's instance id, which stays the same through
    // pause, resume and restart. Looking it up gives null once the voice has stopped, hence the
    // ASSERT before each dereference.
    VoiceId v = f.source.instanceId();
    ASSERT_NE(f.device().voice(v), nullptr);
    EXPECT_TRUE(f.device().voice(v)->paused);
    f.run(2);  // longer than the clip: a held sound does not run out
    EXPECT_TRUE(f.source.isPaused());
    EXPECT_NEAR(f.source.time(), 0.4f, kEps);

    f.source.unPause();
    ASSERT_NE(f.device().voice(v), nullptr);
    EXPECT_FALSE(f.device().voice(v)->paused);
    f.run(0.3);
    // 0.4 s before the pause plus 0.3 s after it; the 2 s spent held add nothing.
    EXPECT_NEAR(f.source.time(), 0.7f, kEps);
    // Playing a source that already sounds reuses its voice: the device gets a second start, but
    // the active and voice counts stay at 1.
    f.source.play();  // restart from the start
    EXPECT_EQ(f.source.time(), 0.0f);
    f.run(0.2);
    EXPECT_NEAR(f.source.time(), 0.2f, kEps);
    EXPECT_EQ(f.audio.activeCount(), 1u);
    EXPECT_EQ(f.device().voiceCount(), 1u);
    f.source.stop();
    EXPECT_FALSE(f.source.isPlaying());
    EXPECT_FALSE(f.source.isPaused());
    EXPECT_EQ(f.source.time(), 0.0f);
    EXPECT_EQ(f.device().voice(v), nullptr);
    // The first play and the restart; resuming after a pause is not a start.
    EXPECT_EQ(f.device().starts().size(), 2u);
}

TEST(AudioSourceTest, DeactivationOrDestructionStopsTheSoundAndInactiveSourcesRefusePlay) {
    AudioFixture f;
    f.source.play();
    // The sound ends within this call: the device is checked without a frame step in between.
    // Destruction further down is checked only after a step, because destroy takes effect with the
    // frame.
    f.unit.setActive(false);
    EXPECT_FALSE(f.source.isPlaying());
    EXPECT_EQ(f.device().voiceCount(), 0u);
    testing::internal::CaptureStderr();
    f.source.play();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(f.source.isPlaying());
    EXPECT_NE(err.find("Footman"), std::string::npos) << err;

    f.unit.setActive(true);
    f.source.play();
    EXPECT_EQ(f.device().voiceCount(), 1u);
    f.world.destroy(f.unit);
    f.step();
    EXPECT_EQ(f.device().voiceCount(), 0u);
    EXPECT_EQ(f.audio.activeCount(), 0u);
}

TEST(AudioMixerTest, ParametersInDbByNameAndUnknownNamesRefused) {
    World w;
    AudioMixer& m = w.service<AudioMixer>();
    // A value no parameter holds, so that a successful read shows it wrote the result and a
    // refused read, further down, shows it left the argument alone.
    float v = 123;
    ASSERT_TRUE(m.getFloat("musicVol", v));
    EXPECT_EQ(v, 0.0f);
    ASSERT_TRUE(m.getFloat("sfxVol", v));
    EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(m.setFloat("sfxVol", -12.5f));
    m.getFloat("sfxVol", v);
    EXPECT_EQ(v, -12.5f);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(m.setFloat("voiceVol", -3));
    EXPECT_FALSE(m.setFloat("sfxVol", std::numeric_limits<float>::quiet_NaN()));
    // A name can be exposed only once. The refusal must not change the existing value either,
    // which is why musicVol is read again below and still gives 0.
    EXPECT_FALSE(m.expose("musicVol", -10));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("voiceVol"), std::string::npos) << err;
    v = 123;
    EXPECT_FALSE(m.getFloat("voiceVol", v));
    EXPECT_EQ(v, 123.0f);
    m.getFloat("sfxVol", v);
    EXPECT_EQ(v, -12.5f);
    m.getFloat("musicVol", v);
    EXPECT_EQ(v, 0.0f);

    EXPECT_TRUE(m.expose("voiceVol", -3));
    EXPECT_TRUE(m.setFloat("voiceVol", -6));
    // A group needs a parameter that is already exposed: voiceVol is by now, ambienceVol is not.
    // The refused group then stays unknown to groupGain.
    EXPECT_TRUE(m.addGroup("Voice", "voiceVol"));
    EXPECT_FALSE(m.addGroup("Ambience", "ambienceVol"));
    float g = 0;
    ASSERT_TRUE(m.groupGain("Voice", g));
    // -6 dB is 10^(-6/20), about 0.501.
    EXPECT_NEAR(g, 0.501f, kEps);
    EXPECT_FALSE(m.groupGain("Ambience", g));
}

TEST(AudioMixerTest, DbToLinear) {
    struct Case {
        float dB, linear;
    };
    // The gain is 10^(dB/20), so -20 dB gives 0.1. At -80 dB and below it is cut to exactly 0
    // instead of 1e-4, and the -79.9 case pins the last stretch above that edge. NaN also counts
    // as silence.
    for (Case c : {Case{0, 1}, {-6.0206f, 0.5f}, {-20, 0.1f}, {6.0206f, 2}, {-79.9f, 1.0116e-4f}, {-80, 0}, {-200, 0},
                   {std::numeric_limits<float>::quiet_NaN(), 0}})
        EXPECT_NEAR(AudioMixer::dbToLinear(c.dB), c.linear, 1e-3f * c.linear) << c.dB << " dB";  // silence is exact
}

TEST(AudioServiceTest, DeviceHearsStartsAndTheEffectiveGainFollowsVolumeAndGroup) {
    AudioFixture f;
    // Moves the clock off zero, so that the time recorded with the start below can be told from an
    // unset one.
    f.run(0.5);
    f.source.volume = 0.5f;
    f.source.play();
    AudioSource& music = f.world.createObject("Music").addComponent<AudioSource>();
    music.clip = makeClip("battle_theme", 60);
    music.mixerGroup = "Music";
    music.loop = true;
    music.play();

    ASSERT_EQ(f.device().starts().size(), 2u);
    const auto& s = f.device().starts()[0];
    EXPECT_EQ(s.clip, "sword_hit");
    // The source never names a group, so this is the default one.
    EXPECT_EQ(s.group, "SFX");
    EXPECT_EQ(s.volume, 0.5f);
    EXPECT_EQ(s.gain, 0.5f);
    EXPECT_NEAR(s.time, 0.5, 1e-3);
    EXPECT_EQ(f.device().starts()[1].clip, "battle_theme");

    // Halves the SFX group. A mixer or volume change reaches a sounding voice with the next step:
    // volume 0.5 times group 0.5 gives 0.25, while the music, in its own group, stays at 1.
    f.mixer.setFloat("sfxVol", -6.0206f);
    f.step();
    EXPECT_NEAR(f.device().voice(f.source.instanceId())->gain, 0.25f, kEps);
    EXPECT_EQ(f.device().voice(music.instanceId())->gain, 1.0f);
    f.mixer.setFloat("sfxVol", -80);
    f.source.volume = 2;  // clamped to 1, still silent
    f.step();
    EXPECT_EQ(f.device().voice(f.source.instanceId())->gain, 0.0f);
    f.mixer.setFloat("musicVol", -20);
    music.volume = 0.5f;
    f.step();
    // Volume 0.5 times the 0.1 of -20 dB.
    EXPECT_NEAR(f.device().voice(music.instanceId())->gain, 0.05f, kEps);

    // A group the mixer does not have is a content error: reported once, played unattenuated.
    AudioSource& odd = f.world.createObject("Odd").addComponent<AudioSource>();
    odd.clip = f.hit;
    odd.mixerGroup = "Voices";
    testing::internal::CaptureStderr();
    odd.play();
    // Several updates look up the missing group again, so a warning given on each of them would
    // show up as a second mention.
    f.step(3);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(f.device().voice(odd.instanceId())->gain, 1.0f);
    // Without this the next line would also pass on an empty message, since find and rfind would
    // both return npos.
    ASSERT_NE(err.find("Voices"), std::string::npos);
    EXPECT_EQ(err.find("Voices"), err.rfind("Voices")) << err;
}

TEST(AudioServiceTest, APluggedDeviceTakesOverPlayingSoundsAtTheirPosition) {
    AudioFixture f;
    f.source.loop = true;
    f.source.play();
    f.run(1.25);
    auto dev = std::make_unique<CountingDevice>();
    // The service takes ownership of the device in setDevice, so the reference has to be taken
    // before the move.
    CountingDevice& d = *dev;
    f.audio.setDevice(std::move(dev));
    ASSERT_EQ(d.started.size(), 1u);
    EXPECT_EQ(d.started[0].clip, f.hit);
    EXPECT_TRUE(d.started[0].loop);
    // 1.25 s into a looping 1 s clip is 0.25 s into the current round; the new device starts
    // there, not at the beginning.
    EXPECT_NEAR(d.started[0].offset, 0.25f, kEps);
    f.source.stop();
    EXPECT_EQ(d.stops, 1);
}

// A provider that gives the sounds it is told, and none until then; it counts what it is asked.
struct TableProvider : ClipProvider {
    std::map<std::string, std::optional<std::shared_ptr<const AudioClip>>> sounds;  // unlisted: being made
    std::map<std::string, int> asked;
    std::optional<std::shared_ptr<const AudioClip>> provide(const AudioClip& clip) override {
        // Counted before the lookup, so asks about clips that are not listed count too.
        ++asked[clip.name];
        auto it = sounds.find(clip.name);
        return it == sounds.end() ? std::nullopt : it->second;
    }
};

// Leaves the length field alone: the playing time has to come from the sample count over the rate,
// for example 50 samples at 100 per second for 0.5 s. The low rate keeps the buffers small.
std::shared_ptr<const AudioClip> withSamples(std::string name, float seconds, int rate = 100) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->sampleRate = rate;
    c->samples = std::make_shared<const std::vector<float>>(static_cast<size_t>(seconds * static_cast<float>(rate)), 0.5f);
    return c;
}

TEST(AudioServiceTest, AClipWithoutSamplesPlaysWhatTheProviderGivesAndTheSourceKeepsItsClip) {
    AudioFixture f;
    auto provider = std::make_shared<TableProvider>();
    const auto sound = withSamples("sword_hit", 0.5f);
    const auto ready = withSamples("own", 2);
    provider->sounds["sword_hit"] = sound;
    // This stores an optional that holds a null pointer, which is a final answer. Leaving the name
    // out of the table would mean "still being made" and keep the clip waiting.
    provider->sounds["hum"] = nullptr;  // no sound for it
    EXPECT_EQ(f.audio.sounding(f.hit), f.hit) << "no provider: the clip as it is";
    f.audio.setClipProvider(provider);
    struct Case {
        std::shared_ptr<const AudioClip> clip;
        std::shared_ptr<const AudioClip> plays;  // nullptr: the clip itself
        float seconds;                           // how long it sounds
        int asks;                                // the provider's asks after two plays
    } cases[] = {
        {f.hit, sound, 0.5f, 1},        // asked once, not at every play
        {ready, nullptr, 2, 0},         // samples of its own: never asked
        {makeClip("hum", 0.3f), nullptr, 0.3f, 1},  // none: silent for its length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip->name);
        const auto plays = c.plays ? c.plays : c.clip;
        // The second round shows that the provider's answer is kept, whether it was a sound or
        // none: the ask count checked after the loop stays at 1.
        for (int round = 0; round < 2; ++round) {
            f.source.clip = c.clip;
            f.source.play();
            EXPECT_EQ(f.source.soundingClip(), plays);
            EXPECT_EQ(f.source.clip, c.clip) << "the game's clip is left alone";
            EXPECT_EQ(f.device().starts().back().clip, plays->name);
            // Stops 0.05 s short of the expected end, and the next run goes 0.05 s past it, so a
            // sound that used the wrong length fails one of the two checks.
            f.run(c.seconds - 0.05);
            EXPECT_TRUE(f.source.isPlaying());
            f.run(0.1);
            EXPECT_FALSE(f.source.isPlaying());
        }
        EXPECT_EQ(provider->asked[c.clip->name], c.asks);
    }
    EXPECT_EQ(f.audio.clipsWaiting(), 0u);
}

TEST(AudioServiceTest, ASoundMadeWhilePlayingCarriesOnWhereTheClipHadGot) {
    struct Case {
        const char* what;
        bool loop;
        bool paused;
        float madeLength;  // the sound's length; the clip's is 1 s
        bool sounds;       // still sounding (or held) once the sound comes
        float offset;      // where the device starts the sound
    } cases[] = {
        {"the same length", false, false, 1.0f, true, 0.75f},
        {"longer", false, false, 3.0f, true, 0.75f},
        {"shorter than the way played", false, false, 0.5f, false, 0},
        {"shorter, looping", true, false, 0.5f, true, 0.25f},
        {"held", false, true, 2.0f, true, 0.5f},
    };
    for (const Case& c : cases) {
        AudioFixture f;
        auto provider = std::make_shared<TableProvider>();
        f.audio.setClipProvider(provider);
        AudioSource& other = f.world.createObject("Other").addComponent<AudioSource>();
        // Has samples of its own, so it never waits for the provider, and at 5 s it outlasts the
        // case. It is there to show that an arriving sound restarts only the source that waited
        // for it.
        other.clip = withSamples("other", 5);
        other.play();
        f.source.loop = c.loop;
        f.source.play();
        EXPECT_EQ(f.source.soundingClip(), f.hit) << c.what << ": silent while the sound is made";
        EXPECT_EQ(f.audio.clipsWaiting(), 1u) << c.what;
        f.run(0.5);
        if (c.paused) f.source.pause();
        f.run(0.25);  // a held sound stays where it was
        auto dev = std::make_unique<CountingDevice>();
        CountingDevice& d = *dev;
        f.audio.setDevice(std::move(dev));
        // Plugging in a device starts the sounds already playing on it; those starts are dropped
        // so that only the ones caused by the arriving sound are counted.
        d.started.clear();
        const auto made = withSamples("sword_hit", c.madeLength);
        provider->sounds["sword_hit"] = made;
        // A step of no length runs the update without moving the clock, so the offset is exactly
        // what had been played before the sound came.
        f.world.step(0);  // the next audio update takes it
        EXPECT_EQ(f.audio.clipsWaiting(), 0u) << c.what;
        EXPECT_EQ(f.source.isPlaying() || f.source.isPaused(), c.sounds) << c.what;
        EXPECT_EQ(f.source.isPaused(), c.sounds && c.paused) << c.what;
        EXPECT_TRUE(other.isPlaying()) << c.what;
        ASSERT_EQ(d.started.size(), c.sounds ? 1u : 0u) << c.what;  // the other source is not restarted
        if (!c.sounds) continue;
        EXPECT_EQ(d.started[0].clip, made) << c.what;
        EXPECT_EQ(f.source.soundingClip(), made) << c.what;
        EXPECT_EQ(d.started[0].voice, f.source.instanceId()) << c.what;
        EXPECT_NEAR(d.started[0].offset, c.offset, kEps) << c.what;
        EXPECT_NEAR(f.source.time(), c.offset, kEps) << c.what;
    }
}

TEST(AudioServiceTest, AProviderRegisteredLateGivesItsSoundToWhatIsAlreadySounding) {
    AudioFixture f;
    f.source.loop = true;
    f.source.play();
    f.run(0.5);
    auto provider = std::make_shared<TableProvider>();
    const auto sound = withSamples("sword_hit", 2);
    provider->sounds["sword_hit"] = sound;
    f.audio.setClipProvider(provider);
    // Checked without a step: setting the provider asks it at once for clips that are already
    // sounding.
    EXPECT_EQ(f.source.soundingClip(), sound);
    EXPECT_EQ(f.device().starts().size(), 2u) << "started again with the sound";
    EXPECT_NEAR(f.source.time(), 0.5f, 0.05f) << "where it had got to";
}

TEST(AudioSourceTest, ClonesOfATemplatePlayOnTheirOwnAndTheTemplateNeverRegisters) {
    World templates(World::Kind::Templates);
    WorldFixture f;
    auto shout = makeClip("war_cry", 0.5f);
    GameObject& t = templates.createObject("Footman");
    AudioSource& ts = t.addComponent<AudioSource>();
    ts.clip = shout;
    ts.playOnAwake = true;
    // Play on a template does nothing and does not create an audio service in the templates'
    // world; findService only looks for one.
    ts.play();
    EXPECT_FALSE(ts.isPlaying());
    EXPECT_EQ(templates.findService<AudioService>(), nullptr);

    // Instantiating wakes the clone, and playOnAwake, copied from the template, starts its sound
    // at once. Each clone has its own instance id and therefore its own voice.
    AudioSource& a = *f.world.instantiate(t).getComponent<AudioSource>();
    AudioSource& b = *f.world.instantiate(t).getComponent<AudioSource>();
    EXPECT_TRUE(a.isPlaying());
    EXPECT_EQ(a.clip, shout);  // the clip is shared, not copied
    auto& device = dynamic_cast<HeadlessAudioDevice&>(f.world.service<AudioService>().device());
    ASSERT_EQ(device.starts().size(), 2u);
    EXPECT_NE(device.starts()[0].voice, device.starts()[1].voice);

    // A clone of a source that is playing starts silent unless it plays on awake.
    a.playOnAwake = false;
    f.run(0.25);
    AudioSource& c = *f.world.instantiate(a.gameObject()).getComponent<AudioSource>();
    EXPECT_FALSE(c.isPlaying());
    a.stop();
    EXPECT_TRUE(b.isPlaying());
    c.play();
    // The second clone has now run 0.25 + 0.35 = 0.6 s, past the 0.5 s clip, while the third,
    // started later, is at 0.35 s. Stopping the first affected neither.
    f.run(0.35);
    EXPECT_FALSE(b.isPlaying());
    EXPECT_TRUE(c.isPlaying());
    EXPECT_NEAR(c.time(), 0.35f, kEps);
    EXPECT_FALSE(ts.isPlaying());
}

TEST(HeadlessAudioDeviceTest, KeepsTheLatestStartsOnlySoALongRunStaysTheSameSize) {
    HeadlessAudioDevice device;
    // Several times the bound plus a remainder, so the kept window does not line up with a
    // multiple of the bound.
    const size_t total = HeadlessAudioDevice::kKeptStarts * 3 + 7;
    SoundStart s;
    s.clip = makeClip("step", 0.1f);
    s.group = "SFX";
    for (size_t i = 0; i < total; ++i) {
        // Voices run from 1 to total, so each kept start tells its place in the sequence: with the
        // last kKeptStarts kept, the oldest is total - kKeptStarts + 1.
        s.voice = static_cast<VoiceId>(i + 1);
        s.time = static_cast<double>(i);
        device.start(s);
        // Each voice is stopped before the next begins, so the voice count must end at 0 even
        // though the list of starts stays full.
        device.stop(s.voice);
    }
    ASSERT_EQ(device.starts().size(), HeadlessAudioDevice::kKeptStarts);
    EXPECT_EQ(device.starts().front().voice, total - HeadlessAudioDevice::kKeptStarts + 1);  // oldest kept
    EXPECT_EQ(device.starts().back().voice, total);
    EXPECT_EQ(device.voiceCount(), 0u);
}
