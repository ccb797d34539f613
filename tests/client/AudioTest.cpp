// Battle sounds made in code, and the SDL mixer that plays them.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/BattleContext.h"
#include "common/ScratchDir.h"
#include "common/ShippedContent.h"
#include "common/StudioLaunch.h"
#include "session/Session.h"
#include "client/SdlAudio.h"
#include "client/SoundMaker.h"
#include "client/Synth.h"
#include "client/SynthesizedClips.h"
#include "client/WebAudio.h"
#include "content/GameContent.h"
#include "platform/Audio.h"
#include "platform/World.h"
#include "play/Play.h"
#include "battle/GlobalAudioManager.h"
#include "flow/MusicManager.h"

namespace {

using Samples = std::vector<float>;
using ClipPtr = std::shared_ptr<const engine::AudioClip>;

const game::GameContent& content() { return testctx::shippedContent(); }

// The battle test context with a small studio battle (two karate a side) loaded.
struct SmallBattle : testctx::BattleContext {
    SmallBattle() : BattleContext(5) {
        setUp(game::UiState::studio, 1, {{game::unitIdentification::karate, 2}}, {{game::unitIdentification::karate, 2}});
        loadBattle();
    }
};

// Every cue field of the manager, listed here on its own so a field the filler misses shows.
std::vector<ClipPtr> cueClips(const game::GlobalAudioManager& m) {
    std::vector<ClipPtr> out;
    for (const auto* clips : {&m.ElectricAttacks, &m.PainAndDeath, &m.PunchAndKick, &m.caugh}) {
        EXPECT_GE(clips->size(), 2u);
        out.insert(out.end(), clips->begin(), clips->end());
    }
    for (const ClipPtr& c : {m.HuntRifleSound, m.Ak47Sound, m.nuke, m.explosion, m.grenadeSound, m.VortexVictim,
                             m.GasDecompression, m.frostBlast, m.mageSound, m.vortexSound, m.morseMessage, m.loseSound,
                             m.winSound})
        out.push_back(c);
    return out;
}

// The client's sounds for the clips `w` plays, each made by the time its clip first plays.
void provideSounds(engine::World& w, std::ostream& messages) {
    static client::SoundMaker maker;
    client::provideSynthesizedClips(w, maker, client::SynthesizedClips::Wait::untilMade, {}, messages);
}

// What plays for `clip` in `w`.
ClipPtr heard(engine::World& w, const ClipPtr& clip) { return w.service<engine::AudioService>().sounding(clip); }

struct Features {
    float duration = 0, peak = 0, rms = 0;
    float zcr = 0;      // zero crossings per second
    float rmsHz = 0;    // RMS frequency from the slope's energy: a brightness measure
    float centre = 0;   // energy-weighted time, as a fraction of the duration
    float held = 0;     // fraction of 10 ms frames within 6 dB of the loudest: sustained or struck
};

Features measure(const Samples& s, int rate) {
    Features f;
    f.duration = static_cast<float>(s.size()) / static_cast<float>(rate);
    double e = 0, de = 0, te = 0;
    int crossings = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = s[i];
        e += x * x;
        te += x * x * static_cast<double>(i);
        f.peak = std::max(f.peak, std::abs(s[i]));
        if (i > 0) {
            de += (x - s[i - 1]) * (x - s[i - 1]);
            crossings += (s[i - 1] < 0) != (s[i] < 0);
        }
    }
    f.rms = static_cast<float>(std::sqrt(e / static_cast<double>(s.size())));
    f.zcr = static_cast<float>(crossings) / f.duration;
    f.rmsHz = static_cast<float>(std::sqrt(de / e) * rate / (2 * std::numbers::pi));
    f.centre = static_cast<float>(te / e / static_cast<double>(s.size()));
    const size_t frame = static_cast<size_t>(rate / 100);
    std::vector<double> frames;
    for (size_t i = 0; i + frame <= s.size(); i += frame) {
        double fe = 0;
        for (size_t j = i; j < i + frame; ++j) fe += static_cast<double>(s[j]) * s[j];
        frames.push_back(fe);
    }
    const double loudest = *std::max_element(frames.begin(), frames.end());
    f.held = static_cast<float>(std::count_if(frames.begin(), frames.end(), [&](double fe) { return fe >= loudest / 4; })) /
             static_cast<float>(frames.size());
    return f;
}

float relDiff(float a, float b) { return std::abs(a - b) / std::max(std::abs(a), std::abs(b)); }

// The family a clip name belongs to, as a listener would group them.
std::string family(const std::string& name) {
    if (name.rfind("vortex_victim", 0) == 0) return name;
    for (const char* f : {"punch", "kick"})
        if (name.rfind(f, 0) == 0) return "punch";
    for (const char* f : {"pain", "death"})
        if (name.rfind(f, 0) == 0) return "pain";
    for (const char* f : {"zap", "cough"})
        if (name.rfind(f, 0) == 0) return f;
    return name;
}

void expectCleanCue(const std::string& name, const Samples& s, int rate) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(s.empty());
    const Features f = measure(s, rate);
    const bool jingle = name == "win" || name == "lose";
    EXPECT_GE(f.duration, 0.1f);
    EXPECT_LE(f.duration, jingle ? 3.0f : 2.5f);
    EXPECT_LE(f.peak, 0.9f);
    EXPECT_GT(f.rms, 0.03f) << "too quiet to hear in a battle";
    for (float x : s) ASSERT_TRUE(std::isfinite(x));
    // No click: it rises from silence and comes back to it.
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_LE(std::abs(s[i]), 0.1f) << "start sample " << i;
        EXPECT_LE(std::abs(s[s.size() - 1 - i]), 0.01f) << "end sample " << i;
    }
}

}  // namespace

// --- synthesis -------------------------------------------------------------------------------

TEST(SynthTest, EveryCueOfTheBattleSceneGetsCleanSamplesOfItsLength) {
    SmallBattle scene;
    std::vector<ClipPtr> clips = cueClips(scene.audio());
    ASSERT_EQ(clips.size(), 27u);
    for (const ClipPtr& c : clips) {
        ASSERT_TRUE(c);
        EXPECT_FALSE(c->samples) << c->name << ": the content now carries samples; this test wants the bare clips";
    }
    std::ostringstream messages;
    provideSounds(scene.world, messages);
    std::vector<ClipPtr> sounds;
    for (const ClipPtr& c : clips) {
        const ClipPtr& s = sounds.emplace_back(heard(scene.world, c));
        ASSERT_TRUE(s && s->samples) << c->name;
        EXPECT_EQ(s->name, c->name);
        EXPECT_EQ(s->sampleRate, 44100);
        EXPECT_NEAR(s->length, static_cast<float>(s->samples->size()) / 44100.0f, 1e-6f) << c->name;
        expectCleanCue(s->name, *s->samples, s->sampleRate);
        EXPECT_FALSE(c->samples) << c->name << ": the game's clip is left as it was";
    }
    EXPECT_EQ(messages.str(), "");
    // Asked again (the next play), each clip gives the same sound.
    for (size_t i = 0; i < clips.size(); ++i) EXPECT_EQ(heard(scene.world, clips[i]), sounds[i]) << clips[i]->name;

    // A reloaded battle holds the content's bare clips again; they get the same sounds, not new ones.
    scene.loadBattle();
    std::vector<ClipPtr> reloaded = cueClips(scene.audio());
    for (size_t i = 0; i < reloaded.size(); ++i)
        EXPECT_EQ(heard(scene.world, reloaded[i])->samples, sounds[i]->samples) << sounds[i]->name;
}

TEST(SynthTest, CueFamiliesSoundDifferentAndVariantsAreNotCopies) {
    const std::vector<std::string> names = {
        "punch_1", "punch_2", "kick_1", "kick_2", "pain_1", "pain_2", "pain_3", "death_1", "zap_1", "zap_2",
        "zap_3", "rifle", "ak47", "nuke", "explosion", "grenade", "vortex_victim", "gas_hiss", "cough_1",
        "cough_2", "cough_3", "frost", "mage", "vortex", "morse", "lose", "win"};
    std::vector<Samples> sounds;
    std::vector<Features> features;
    for (const std::string& n : names) {
        auto s = client::synthesizeCue(n);
        ASSERT_TRUE(s) << n;
        expectCleanCue(n, *s, 44100);
        sounds.push_back(*s);
        features.push_back(measure(*s, 44100));
    }
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j) {
            const Features &a = features[i], &b = features[j];
            EXPECT_NE(sounds[i], sounds[j]) << names[i] << " / " << names[j];
            // Across families, at least one clear difference in length, brightness, shape in time or sustain.
            const bool sameFamily = family(names[i]) == family(names[j]);
            const float margin = sameFamily ? 0.05f : 0.2f;
            const bool differ = relDiff(a.duration, b.duration) > margin / 2 || relDiff(a.zcr, b.zcr) > margin ||
                                relDiff(a.rmsHz, b.rmsHz) > margin || std::abs(a.centre - b.centre) > margin / 2 ||
                                std::abs(a.held - b.held) > margin;
            EXPECT_TRUE(differ) << names[i] << " and " << names[j] << " sound alike: durations " << a.duration << "/"
                                << b.duration << ", zcr " << a.zcr << "/" << b.zcr << ", rms Hz " << a.rmsHz << "/"
                                << b.rmsHz << ", centre " << a.centre << "/" << b.centre << ", held " << a.held << "/"
                                << b.held;
        }
}

TEST(SynthTest, NamesMatchByPrefixAndTheSameNameGivesTheSameSound) {
    auto same = [](std::string_view a, std::string_view b) {
        auto x = client::synthesizeCue(a), y = client::synthesizeCue(b);
        return x && y && *x == *y;
    };
    EXPECT_TRUE(same("cough_2", "cough_2"));  // deterministic, call after call
    EXPECT_NE(client::synthesizeCue("cough_2"), client::synthesizeCue("cough_2"));  // each call its own buffer
    EXPECT_TRUE(same("Punch_1", "punch_1"));
    EXPECT_TRUE(same("punch_5", "punch_1"));  // four punch shapes: the fifth wraps round
    EXPECT_TRUE(same("zap_2", "electric_2"));
    EXPECT_TRUE(same("thunder_3", "zap_3"));
    EXPECT_TRUE(same("explosion", "landmine"));
    EXPECT_TRUE(same("gas_hiss", "gas"));
    EXPECT_TRUE(same("caugh_1", "cough_1"));
    EXPECT_FALSE(same("cough_1", "cough_2"));
    EXPECT_FALSE(same("vortex_victim", "vortex"));
    EXPECT_FALSE(same("kick_1", "punch_1"));
    for (std::string_view unknown : {"", "punc", "music_theme", "_punch"})
        EXPECT_EQ(client::synthesizeCue(unknown), nullptr) << unknown;

    // The same sound at another rate: same length, fewer samples.
    auto low = client::synthesizeCue("rifle", 22050), high = client::synthesizeCue("rifle", 44100);
    ASSERT_TRUE(low && high);
    EXPECT_NEAR(static_cast<double>(low->size()) / 22050, static_cast<double>(high->size()) / 44100, 1e-3);
    expectCleanCue("rifle at 22050", *low, 22050);
    try {
        client::synthesizeCue("rifle", 0);
        ADD_FAILURE() << "a rate of 0 was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("sample rate 0"), std::string::npos) << e.what();
    }
}

TEST(SynthTest, SamplelessClipsSoundTheirNameAndTheRestAsTheyAre) {
    engine::World w;
    auto clip = [](std::string name, float length, std::shared_ptr<const Samples> samples = nullptr, int rate = 44100) {
        auto c = std::make_shared<engine::AudioClip>();
        c->name = std::move(name);
        c->length = length;
        c->samples = std::move(samples);
        c->sampleRate = rate;
        return ClipPtr(c);
    };
    const ClipPtr rifle = clip("rifle", 0.3f);  // its length is not the sound's: it follows the samples
    const ClipPtr ready = clip("frost", 0, std::make_shared<const Samples>(100, 0.25f));
    const ClipPtr slow = clip("rifle", 0.3f, nullptr, 22050);
    const ClipPtr odd = clip("mystery_hum", 1), odd2 = clip("mystery_hum", 1);

    std::ostringstream messages;
    provideSounds(w, messages);
    const ClipPtr sound = heard(w, rifle);
    ASSERT_TRUE(sound && sound->samples);
    EXPECT_NE(sound, rifle);
    EXPECT_FALSE(rifle->samples);  // the original is left alone for whoever else holds it
    EXPECT_NEAR(sound->length, sound->duration(), 1e-6f);
    EXPECT_NEAR(sound->length, 0.8f, 0.05f);
    EXPECT_EQ(heard(w, clip("rifle", 0.3f)), sound) << "one sound for a name and rate";
    const ClipPtr slowSound = heard(w, slow);
    ASSERT_TRUE(slowSound && slowSound->samples);
    EXPECT_EQ(slowSound->sampleRate, 22050);  // made at the clip's own rate
    EXPECT_NEAR(slowSound->duration(), sound->duration(), 1e-3f);
    EXPECT_EQ(heard(w, ready), ready);
    EXPECT_EQ(heard(w, odd), odd);
    EXPECT_EQ(heard(w, odd2), odd2);
    EXPECT_EQ(heard(w, nullptr), nullptr);
    EXPECT_EQ(messages.str(), "skirmish-lines: no synthesised sound for clip \"mystery_hum\"; it stays silent\n");
}

TEST(SoundMakerTest, ASoundAPlayWaitsForIsMadeBeforeThoseAskedAhead) {
    client::SoundMaker maker(0);  // plain calls: one sound per step, in queue order
    const int rate = client::kCueSampleRate;
    for (const char* name : {"punch_1", "rifle", "win"}) EXPECT_FALSE(maker.find(name, rate)) << name;
    maker.hurry("win", rate);
    maker.hurry("nothing_asked", rate);  // not waiting: nothing moves
    maker.step();
    EXPECT_TRUE(maker.find("win", rate));
    EXPECT_FALSE(maker.find("punch_1", rate));
    maker.hurry("win", rate);  // made already: nothing moves
    maker.step();
    EXPECT_TRUE(maker.find("punch_1", rate)) << "then the others in the order asked";
    EXPECT_FALSE(maker.find("rifle", rate));
    EXPECT_EQ(maker.pending(), 1u);
}

TEST(SynthTest, WavFilesAre16BitMonoPcm) {
    const auto path = testctx::scratchPath("skirmish_audio_test") += ".wav";
    ASSERT_TRUE(client::writeWav(path, {0.0f, 0.5f, -1.0f, 2.0f}, 22050));
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44u + 8u);
    auto u16 = [&](size_t at) { return static_cast<int>(bytes[at] | (bytes[at + 1] << 8)); };
    auto u32 = [&](size_t at) { return static_cast<long>(u16(at)) | (static_cast<long>(u16(at + 2)) << 16); };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(u32(4), 36 + 8);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1);  // PCM
    EXPECT_EQ(u16(22), 1);  // mono
    EXPECT_EQ(u32(24), 22050);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(u32(40), 8);
    EXPECT_EQ(static_cast<int16_t>(u16(44)), 0);
    EXPECT_EQ(static_cast<int16_t>(u16(46)), 16384);
    EXPECT_EQ(static_cast<int16_t>(u16(48)), -32767);
    EXPECT_EQ(static_cast<int16_t>(u16(50)), 32767);  // clamped
    std::filesystem::remove(path);
    EXPECT_FALSE(client::writeWav("/nonexistent-dir/x.wav", {0.0f}, 44100));
    EXPECT_FALSE(client::writeWav(path, {0.0f}, 0));
}

// --- the mixer -------------------------------------------------------------------------------

namespace {

ClipPtr clipOf(Samples s, int rate = 44100) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = "test";
    c->samples = std::make_shared<const Samples>(std::move(s));
    c->sampleRate = rate;
    return c;
}

engine::SoundStart startOf(engine::VoiceId id, ClipPtr clip, float gain, bool loop = false, float offset = 0) {
    engine::SoundStart s;
    s.voice = id;
    s.clip = std::move(clip);
    s.gain = gain;
    s.loop = loop;
    s.offset = offset;
    return s;
}

// The mono signal of `frames` mixed frames, checking both channels carry it.
Samples mixed(client::SdlAudioDevice& d, int frames) {
    Samples out(static_cast<size_t>(frames) * 2);
    d.mix(out.data(), frames);
    Samples mono;
    for (size_t i = 0; i < out.size(); i += 2) {
        EXPECT_EQ(out[i], out[i + 1]);
        mono.push_back(out[i]);
    }
    return mono;
}

float peakOf(const Samples& s) {
    float p = 0;
    for (float x : s) p = std::max(p, std::abs(x));
    return p;
}

constexpr int kRamp = 230;  // a little over the 5 ms declick ramp at 44100 Hz

}  // namespace

TEST(SdlAudioDeviceTest, SumsVoicesWithTheirGainsAndFollowsGainChanges) {
    client::SdlAudioDevice d;
    d.start(startOf(1, clipOf(Samples(20000, 0.5f)), 0.4f));
    d.start(startOf(2, clipOf(Samples(20000, 0.3f)), 0.5f));
    EXPECT_EQ(d.voiceCount(), 2u);
    for (float x : mixed(d, 600)) ASSERT_NEAR(x, 0.5f * 0.4f + 0.3f * 0.5f, 1e-5f);
    d.setGain(1, 0);
    Samples s = mixed(d, 600);
    EXPECT_GT(s.front(), 0.16f);  // ramps down rather than jumping
    EXPECT_NEAR(s.back(), 0.15f, 1e-5f);
    d.setGain(2, NAN);  // no gain is silence, not noise
    EXPECT_EQ(mixed(d, 600).back(), 0.0f);
    // Calls for voices the device does not know change nothing.
    d.pause(99);
    d.resume(99);
    d.stop(99);
    d.setGain(99, 1);
    EXPECT_EQ(d.voiceCount(), 2u);
}

TEST(SdlAudioDeviceTest, CopiesOfOneClipStartedTogetherAreStaggeredNotSummedInStep) {
    // A 10 ms burst started on three voices in one frame: three bursts one after the other at
    // the burst's own level, none lost; another clip with the same samples is not held back.
    const int burst = 441;
    ClipPtr clip = clipOf(Samples(burst, 0.4f));
    client::SdlAudioDevice d;
    for (engine::VoiceId v = 1; v <= 3; ++v) d.start(startOf(v, clip, 1));
    const Samples s = mixed(d, 44100 / 10);
    EXPECT_NEAR(peakOf(s), 0.4f, 1e-5f);
    double energy = 0;
    for (float x : s) energy += static_cast<double>(x) * x;
    EXPECT_NEAR(energy, 3.0 * burst * 0.4 * 0.4, 0.05 * 3 * burst * 0.16) << "a copy went missing";
    client::SdlAudioDevice other;
    other.start(startOf(1, clipOf(Samples(burst, 0.4f)), 1));
    other.start(startOf(2, clipOf(Samples(burst, 0.4f)), 1));
    EXPECT_NEAR(peakOf(mixed(other, burst)), 0.8f, 1e-5f);
}

TEST(SdlAudioDeviceTest, TheLevelScalesTheWholeMixBeforeTheLimiter) {
    client::SdlAudioDevice d;
    d.start(startOf(1, clipOf(Samples(20000, 0.5f)), 1.0f));
    d.start(startOf(2, clipOf(Samples(20000, 0.5f)), 1.0f));
    d.setLevel(0.3f);
    // 0.3 x 1.0 stays under the limiter, unchanged by it.
    for (float x : mixed(d, 600)) ASSERT_NEAR(x, 0.3f, 1e-5f);
    for (float bad : {-1.0f, float(NAN)}) {
        d.setLevel(bad);
        EXPECT_EQ(d.level(), 0.0f);
    }
    d.setLevel(7);
    EXPECT_EQ(d.level(), 1.0f);
}

TEST(SdlAudioDeviceTest, PauseHoldsThePlaceAndStopEndsTheVoice) {
    Samples ramp(44100);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 44100.0f;  // value = position
    client::SdlAudioDevice d;
    d.start(startOf(7, clipOf(ramp), 1));
    EXPECT_NEAR(mixed(d, 1000).back(), 999.0f / 44100, 1e-6f);
    d.pause(7);
    Samples held = mixed(d, 5000);
    EXPECT_GT(held.front(), 0.0f);
    for (size_t i = kRamp; i < held.size(); ++i) ASSERT_EQ(held[i], 0.0f) << i;
    d.resume(7);
    // From where it was held (about 1000 + one ramp), not 5000 frames further on.
    const float resumed = mixed(d, kRamp).back();
    EXPECT_GT(resumed, 1300.0f / 44100 * 0.9f);
    EXPECT_LT(resumed, 1600.0f / 44100);
    d.stop(7);
    EXPECT_EQ(d.voiceCount(), 0u);
    Samples after = mixed(d, 2000);
    EXPECT_GT(after.front(), 0.0f);  // fades out, no click
    for (size_t i = kRamp; i < after.size(); ++i) ASSERT_EQ(after[i], 0.0f) << i;
    // Restarting a voice starts it over; the earlier sound fades out under it.
    d.start(startOf(8, clipOf(ramp), 1));
    mixed(d, 3000);
    d.start(startOf(8, clipOf(ramp), 1));
    EXPECT_EQ(d.voiceCount(), 1u);
    EXPECT_NEAR(mixed(d, 2 * kRamp).back(), (2 * kRamp - 1) / 44100.0f, 1e-6f);
}

TEST(SdlAudioDeviceTest, ClipsPlayOutOrLoopAtTheirOwnRate) {
    client::SdlAudioDevice d;
    d.start(startOf(1, clipOf(Samples(100, 0.5f), 22050), 1));  // 100 samples at half rate: 200 frames
    Samples once = mixed(d, 400);
    EXPECT_NEAR(once[150], 0.5f, 1e-6f);
    for (size_t i = 201; i < once.size(); ++i) ASSERT_EQ(once[i], 0.0f) << i;
    EXPECT_EQ(d.voiceCount(), 1u);  // played out, counted until the engine stops it
    d.stop(1);
    EXPECT_EQ(d.voiceCount(), 0u);

    d.start(startOf(2, clipOf(Samples(100, 0.5f)), 1, true));
    for (float x : mixed(d, 1000)) ASSERT_NEAR(x, 0.5f, 1e-6f);
    // A start mid-clip ramps in; a start past the end of a clip that does not loop plays nothing.
    d.stop(2);
    mixed(d, kRamp);
    d.start(startOf(3, clipOf(Samples(44100, 0.5f)), 1, false, 0.5f));
    Samples mid = mixed(d, kRamp);
    EXPECT_LT(mid.front(), 0.01f);
    EXPECT_NEAR(mid.back(), 0.5f, 1e-6f);
    d.start(startOf(4, clipOf(Samples(100, 0.5f)), 1, false, 5.0f));
    d.start(startOf(5, std::make_shared<engine::AudioClip>(), 1));  // no samples
    EXPECT_EQ(d.voiceCount(), 1u);
}

TEST(SdlAudioDeviceTest, ManyLoudCuesAreLimitedNotClipped) {
    client::SdlAudioDevice d;
    engine::VoiceId id = 1;
    for (const char* cue : {"nuke", "explosion", "grenade", "rifle", "ak47", "win", "punch_1", "zap_1"})
        for (int copy = 0; copy < 3; ++copy) d.start(startOf(id++, clipOf(*client::synthesizeCue(cue)), 1, true));
    d.start(startOf(id++, clipOf({NAN, INFINITY, -INFINITY, 0.5f}), 1, true));
    Samples s = mixed(d, 44100);
    for (float x : s) ASSERT_TRUE(std::isfinite(x) && std::abs(x) <= client::SdlAudioDevice::kLimit);
    EXPECT_GT(peakOf(s), 0.85f);  // loud, not crushed to silence

    // Held at the limit, a steady overload comes out as a steady level, not a flattened wave.
    client::SdlAudioDevice steady;
    for (engine::VoiceId v = 1; v <= 12; ++v) steady.start(startOf(v, clipOf(Samples(44100, 0.8f)), 1));
    for (float x : mixed(steady, 4000)) ASSERT_NEAR(x, client::SdlAudioDevice::kLimit, 1e-5f);
}

// --- the sound card --------------------------------------------------------------------------

TEST(AudioFeedTest, KeepsItsLeadOverTheOutputWithoutCatchingUpOnWhatItMissed) {
    // A feed that keeps 100 frames ahead, at most 60 at a time; each row: the output's clock
    // (frames played), the frames the feed mixes then.
    struct Row {
        double played;
        int due;
        const char* why;
    };
    const std::vector<Row> rows = {
        {0, 60, "the lead, a chunk at a time"},
        {0, 40, "the rest of the lead"},
        {0, 0, "nothing more until the output plays"},
        {30, 30, "what the output played since"},
        {30.5, 0, "no part of a frame"},
        {31.5, 1, "the halves make a frame"},
        {400, 60, "ran dry: the lead again, not the 268 frames missed"},
        {400, 40, "the rest of the new lead"},
        {450, 50, "steady again"},
        {std::nan(""), 0, "a clock that is no number mixes nothing"},
        {std::numeric_limits<double>::infinity(), 0, "nor one that is infinite"},
        {460, 10, "and the feed goes on from where it was"},
        {20, 60, "a clock that went back is a new output: the lead from its start"},
    };
    client::AudioFeed feed(100, 60);
    for (const Row& r : rows) EXPECT_EQ(feed.due(r.played), r.due) << r.why << " (played " << r.played << ")";
    feed.restart();
    EXPECT_EQ(feed.due(5), 60) << "after a restart the lead starts from the new clock";
}

TEST(SdlAudioInstallTest, WithoutASoundCardTheGameRunsSilentAfterOneLine) {
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << "SDL audio is already up in this process";
    const char* was = std::getenv("SDL_AUDIODRIVER");
    const std::optional<std::string> saved = was ? std::optional<std::string>(was) : std::nullopt;
    ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    engine::World w;
    std::ostringstream messages;
    const bool ok = client::installSdlAudio(w, messages);
    if (saved)
        ::setenv("SDL_AUDIODRIVER", saved->c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(ok);
    const std::string m = messages.str();
    EXPECT_EQ(m.rfind("skirmish-lines: no audio device (", 0), 0u) << m;
    EXPECT_NE(m.find("); running silent\n"), std::string::npos) << m;
    EXPECT_EQ(std::count(m.begin(), m.end(), '\n'), 1) << m;
    EXPECT_NE(dynamic_cast<engine::HeadlessAudioDevice*>(&w.service<engine::AudioService>().device()), nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);  // what it started it shut again
}

TEST(SdlAudioInstallTest, InstallsTheMixerAndFillsTheBattleOrReportsCleanly) {
    SmallBattle scene;
    std::ostringstream messages;
    const bool ok = client::installSdlAudio(scene.world, messages);
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver && std::string(driver) == "dummy") {
        EXPECT_TRUE(ok) << messages.str();  // the dummy driver always opens
    }
    engine::AudioService& svc = scene.world.service<engine::AudioService>();
    if (!ok) {
        EXPECT_EQ(messages.str().rfind("skirmish-lines: no audio device (", 0), 0u) << messages.str();
        EXPECT_NE(dynamic_cast<engine::HeadlessAudioDevice*>(&svc.device()), nullptr);
        return;
    }
    provideSounds(scene.world, messages);  // the sounds come apart from the install
    EXPECT_EQ(messages.str(), "");
    auto* device = dynamic_cast<client::SdlAudioDevice*>(&svc.device());
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->isOpen());
    EXPECT_EQ(device->level(), client::SdlAudioDevice::kGameLevel);
    for (const ClipPtr& c : cueClips(scene.audio())) EXPECT_TRUE(heard(scene.world, c)->samples) << c->name;
    // A cue played by the battle reaches the card as a voice, and leaves it when played out.
    scene.audio().playWinSound();
    scene.world.step(1.0f / 60);
    EXPECT_EQ(device->voiceCount(), 1u);
    for (int i = 0; i < 60 * 3; ++i) scene.world.step(1.0f / 60);
    EXPECT_EQ(device->voiceCount(), 0u);
}

// The game's own sources through the mixer to what the sound card would play: the music through
// "musicVol", the menu's and the battle's cues through "sfxVol", each toggle's level audible, and
// a busy battle well under full scale.
TEST(MixerGroupsTest, MusicAndEffectsReachTheOutputAtTheTogglesLevels) {
    client::SdlAudioDevice* device = nullptr;  // not opened: the test pulls the mix itself
    struct Level {
        double rms = 0;
        float peak = 0;
    };
    std::map<std::string, Level> heard;
    std::vector<std::string> wrongGroups;
    auto listen = [&](engine::World& w, const std::string& name, double seconds) {
        const int frames = static_cast<int>(seconds * 44100);
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        double sum = 0;
        float peak = 0;
        // The game's frames and the card's buffers side by side, a 60th of a second at a time.
        for (int done = 0; done < frames; done += 735) {
            w.step(1.0f / 60);
            device->mix(out.data(), 735);
            for (size_t i = 0; i < 735 * 2; ++i) {
                sum += static_cast<double>(out[i]) * out[i];
                peak = std::max(peak, std::abs(out[i]));
            }
        }
        heard[name] = {std::sqrt(sum / (static_cast<double>(frames) * 2)), peak};
    };
    game::play::PlayOptions o = game::play::playOptions(
        "", {"TutorialPlayed=1", "UI_TUTO_DONE=1", "force_campaign_first_time=1", "PPA=1"}, "",
        {"sound install", "wait 0.3", "sound menu-music", "press pressed music", "sound settle", "sound menu-muted",
         "press pressed music", "sound settle", "sound menu-music-again", "press pressed music", "wait 0.5",  // off again
         "sound settle", "press goStudio", "sound click", "back", "until state=home", "press pressed sfx",
         "wait 0.3", "sound settle", "press goStudio", "sound click-muted", "back", "until state=home", "press pressed sfx", "press goRandom",
         "until scene=Game", "sound fill", "wait 2", "sound battle", "sound battle-music"},
        "", {"sound"});
    o.contentDir = SL_CONTENT_DIR;
    o.custom = [&](engine::World& w, const game::play::PlayStep& step) -> std::optional<std::string> {
        if (step.arg == "install") {
            auto d = std::make_unique<client::SdlAudioDevice>(44100);
            d->setLevel(client::SdlAudioDevice::kGameLevel);
            device = d.get();
            w.service<engine::AudioService>().setDevice(std::move(d));
        }
        if (step.arg == "install" || step.arg == "fill") {
            std::ostringstream messages;
            provideSounds(w, messages);
            for (engine::AudioSource* src : w.findAllOfType<engine::AudioSource>()) {
                const bool music = src->gameObject().name() == "MusicManager";
                if (src->mixerGroup != (music ? "Music" : "SFX")) wrongGroups.push_back(src->gameObject().name());
            }
            return std::nullopt;
        }
        if (step.arg == "battle") {
            listen(w, "battle", 12);  // cues only: the music is off
            return std::nullopt;
        }
        if (step.arg == "battle-music") {
            // Effects off and music on again, in a battle: the music alone, at -20 dB.
            game::MusicManager& m = *game::MusicManager::Instance(w).get();
            m.muteSFX();
            m.unMuteMusic();
            listen(w, "settle", 0.1);
            listen(w, "battle-music", 0.4);
            return std::nullopt;
        }
        // "settle": the card has not played the frames the steps before ran; it catches up
        // (ramps, and cues those frames ended) before the next sound is judged.
        listen(w, step.arg, step.arg.rfind("click", 0) == 0 ? 0.12 : step.arg == "settle" ? 0.1 : 0.4);
        return std::nullopt;
    };
    std::ostringstream out;
    ASSERT_EQ(game::play::runPlay(content(), o, out), 0) << out.str();
    EXPECT_TRUE(wrongGroups.empty()) << wrongGroups.front();

    const double music = heard["menu-music"].rms;
    EXPECT_GT(music, 0.01) << "the menu's music at 0 dB";
    EXPECT_LT(heard["menu-muted"].rms, 1e-6) << "music off: -80 dB is silence";
    EXPECT_NEAR(heard["menu-music-again"].rms / music, 1.0, 0.5) << "music on again in the menu: 0 dB";
    EXPECT_GT(heard["click"].rms, 1e-4) << "a menu cue through the effects";
    EXPECT_LT(heard["click-muted"].rms, 1e-6) << "effects off: the same cue is silent";
    EXPECT_GT(heard["battle"].rms, 0.005) << "the battle's cues through the effects";
    EXPECT_GT(heard["battle-music"].rms / music, 0.04) << "music on in a battle: -20 dB, a tenth";
    EXPECT_LT(heard["battle-music"].rms / music, 0.25) << "music on in a battle: -20 dB, a tenth";
    EXPECT_LT(heard["battle"].peak, 0.8f) << "a busy battle stays clear of full scale";
}

// A battle launched straight (the client's --mode) sounds from its first moment as one entered
// through the menus does: the music plays, at the menu battle's level, before any fight is heard.
TEST(MixerGroupsTest, ABattleLaunchedStraightHasTheMusicOfOneEnteredThroughTheMenus) {
    // The first two seconds of the battle `w` runs, as the card would pull them: their RMS.
    auto firstSeconds = [](engine::World& w, client::SdlAudioDevice& device) {
        std::vector<float> out(735 * 2);
        double sum = 0;
        constexpr int kFrames = 120;
        for (int f = 0; f < kFrames; ++f) {
            w.step(1.0f / 60);
            device.mix(out.data(), 735);
            for (float x : out) sum += static_cast<double>(x) * x;
        }
        return std::sqrt(sum / (kFrames * 735.0 * 2));
    };
    auto install = [](engine::World& w) {
        auto d = std::make_unique<client::SdlAudioDevice>(44100);  // not opened: the test pulls the mix
        d->setLevel(client::SdlAudioDevice::kGameLevel);
        client::SdlAudioDevice& device = *d;
        w.service<engine::AudioService>().setDevice(std::move(d));
        std::ostringstream messages;
        provideSounds(w, messages);
        return &device;
    };

    double throughMenus = 0;
    client::SdlAudioDevice* device = nullptr;
    game::play::PlayOptions o = game::play::playOptions(
        "", {"TutorialPlayed=1", "UI_TUTO_DONE=1", "force_campaign_first_time=1", "PPA=1"}, "",
        {"sound install", "wait 1", "press goRandom", "until scene=Game", "sound battle"}, "", {"sound"});
    o.contentDir = SL_CONTENT_DIR;
    o.custom = [&](engine::World& w, const game::play::PlayStep& step) -> std::optional<std::string> {
        if (step.arg == "install") device = install(w);
        if (step.arg == "battle") throughMenus = firstSeconds(w, *device);
        return std::nullopt;
    };
    std::ostringstream out;
    ASSERT_EQ(game::play::runPlay(content(), o, out), 0) << out.str();
    ASSERT_GT(throughMenus, 0.005) << "the music of a battle entered through the menus";

    const struct {
        const char* name;
        game::UiState mode;
        const char* player;
        const char* enemy;
    } launches[] = {{"random", game::UiState::random, "", ""},
                    {"studio", game::UiState::studio, "karate:6,knight:3", "spear:8"},
                    {"campaign", game::UiState::campaign, "hammer:6,hunter:3", ""},
                    {"tutorial", game::UiState::tutorial, "", ""}};
    for (const auto& l : launches) {
        game::Session s(content(), 7, 540, 960);
        client::SdlAudioDevice* straight = install(s.world());
        game::LaunchOptions launch;
        launch.mode = l.mode;
        launch.player = l.player;
        launch.enemy = l.enemy;
        s.startBattle(launch);
        const game::MusicManager* m = game::MusicManager::Instance(s.world()).get();
        ASSERT_NE(m, nullptr) << l.name;
        ASSERT_NE(m->source(), nullptr);
        ASSERT_NE(m->source()->clip, nullptr) << l.name;
        EXPECT_EQ(m->source()->clip->name.rfind("calm", 0), 0u) << l.name << ": " << m->source()->clip->name;
        const double rms = firstSeconds(s.world(), *straight);
        EXPECT_GT(rms / throughMenus, 0.5) << l.name << ": " << rms << " against " << throughMenus << " through the menus";
        EXPECT_LT(rms / throughMenus, 2.0) << l.name << ": " << rms << " against " << throughMenus << " through the menus";
    }
}

// Busy battles through the game's mixer at the game's level, as the sound card would pull them:
// the loudest moment of the cues' sum stays under -3 dBFS before the limiter, so the limiter
// only guards and never shapes the battle's sound.
TEST(MixerGroupsTest, BusyBattlesPeakBelowMinus3dBFSBeforeTheLimiter) {
    struct Battle {
        const char* name;
        const char* player;
        const char* enemy;
        int location;
    };
    const Battle battles[] = {
        {"melee crowds", "karate:30,heavy:30,spear:30,hammer:20,knight:20", "karate:30,heavy:30,spear:30,brute:20,twoHanded:20", 1},
        {"guns and blasts", "ak47:12,hunter:12,grenade:12,heavy:20,landmine:6", "ak47:12,hunter:12,grenade:12,karate:20,spider:10", 3},
        {"casters", "thunder:6,gas:6,vortex:4,mage:4,heavy:20", "thunder:6,gas:6,airstrike:4,kamikazi:8,karate:20", 5},
        {"random", nullptr, nullptr, 0},
    };
    for (const Battle& b : battles) {
        SCOPED_TRACE(b.name);
        game::Session s(content(), 7, 540, 960);
        if (b.player)
            s.startBattle(testctx::studioLaunch(b.player, b.enemy, b.location));
        else
            s.startRandomBattle();
        auto d = std::make_unique<client::SdlAudioDevice>(44100);
        d->setLevel(client::SdlAudioDevice::kGameLevel);
        client::SdlAudioDevice& device = *d;
        s.world().service<engine::AudioService>().setDevice(std::move(d));
        std::ostringstream messages;
        provideSounds(s.world(), messages);
        std::vector<float> out(735 * 2);
        for (int frame = 0; frame < 60 * 300 && !s.battleOver(); ++frame) {
            s.step();
            device.mix(out.data(), 735);
        }
        const client::SdlAudioDevice::LimiterLoad load = device.takeLimiterLoad();
        const double dbfs = 20 * std::log10(std::max(1e-9, static_cast<double>(load.peak)));
        std::cout << b.name << ": peak " << dbfs << " dBFS before the limiter, "
                  << 100.0 * static_cast<double>(load.limited) / static_cast<double>(std::max<uint64_t>(1, load.frames))
                  << " % of " << load.frames << " frames limited\n";
        EXPECT_GT(load.frames, 44100u * 10) << "a battle of less than 10 s";
        EXPECT_LT(dbfs, -3.0);
        EXPECT_GT(dbfs, -12.0) << "a battle that is barely heard";
    }
}

