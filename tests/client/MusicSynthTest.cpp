// The music made in code: long seamless loops in a key, with a beat, and the clips the music
// manager plays filled with them.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/Music.h"
#include "client/SoundMaker.h"
#include "client/SynthesizedClips.h"
#include "flow/MusicManager.h"
#include "platform/Audio.h"
#include "platform/World.h"

namespace {

using Samples = std::vector<float>;
constexpr int kRate = 8000;  // enough to judge pitch and beat, and four times cheaper to make

double rms(const Samples& s, size_t from, size_t to) {
    double r = 0;
    for (size_t i = from; i < to; ++i) r += static_cast<double>(s[i]) * s[i];
    return std::sqrt(r / static_cast<double>(std::max<size_t>(1, to - from)));
}

// Notes struck per second: peaks of the rise of the 10 ms energy envelope that stand out from
// its typical rise.
double onsetsPerSecond(const Samples& s) {
    const size_t hop = kRate / 100;
    std::vector<double> env, rise;
    for (size_t i = 0; i + hop <= s.size(); i += hop) env.push_back(rms(s, i, i + hop));
    rise.assign(env.size(), 0);
    for (size_t i = 1; i < env.size(); ++i) rise[i] = std::max(0.0, env[i] - env[i - 1]);
    std::vector<double> sorted = rise;
    std::sort(sorted.begin(), sorted.end());
    const double threshold = 2 * sorted[sorted.size() * 3 / 4];
    int peaks = 0;
    for (size_t i = 1; i + 1 < rise.size(); ++i)
        if (rise[i] > threshold && rise[i] >= rise[i - 1] && rise[i] > rise[i + 1]) ++peaks;
    return peaks / (static_cast<double>(s.size()) / kRate);
}

// Share of the energy at the twelve pitch classes (MIDI 45..80) that falls on `scale`'s notes.
double inKeyShare(const Samples& s, int tonic, const std::vector<int>& scale) {
    double pc[12] = {};
    for (size_t w = 0; w + kRate <= s.size(); w += 3 * kRate)
        for (int m = 45; m < 80; ++m) {
            const double f = 440.0 * std::pow(2.0, (m - 69) / 12.0);
            const double k = 2 * std::cos(2 * 3.141592653589793 * f / kRate);
            double s1 = 0, s2 = 0;
            for (size_t i = w; i < w + kRate / 2; ++i) {
                const double s0 = s[i] + k * s1 - s2;
                s2 = s1, s1 = s0;
            }
            pc[m % 12] += s1 * s1 + s2 * s2 - k * s1 * s2;
        }
    double in = 0, all = 0;
    for (int c = 0; c < 12; ++c) {
        all += pc[c];
        if (std::find(scale.begin(), scale.end(), (c - tonic + 12) % 12) != scale.end()) in += pc[c];
    }
    return in / all;
}

}  // namespace

TEST(MusicSynthTest, EveryTrackIsAMinuteOrMoreInKeyWithABeatAndNoSeam) {
    const std::vector<int> major{0, 2, 4, 5, 7, 9, 11}, minor{0, 2, 3, 5, 7, 8, 10};
    struct Track {
        const char* name;
        int tonic;
        bool isMinor;
    };
    std::map<std::string, double> density;
    for (const Track& t : {Track{"calm0", 5, false}, Track{"attack0", 5, true}, Track{"calm1", 9, true},
                           Track{"attack1", 9, true}}) {
        SCOPED_TRACE(t.name);
        auto s = client::synthesizeMusic(t.name, kRate);
        ASSERT_TRUE(s);
        const Samples& v = *s;
        EXPECT_GE(v.size(), static_cast<size_t>(60 * kRate));
        float peak = 0;
        for (float x : v) peak = std::max(peak, std::abs(x));
        EXPECT_LE(peak, 0.75f + 1e-6f);
        // Never a silent stretch: every 4 s after the intro carries sound.
        for (size_t w = 4 * kRate; w + 4 * kRate <= v.size(); w += 4 * kRate) EXPECT_GT(rms(v, w, w + 4 * kRate), 0.05);
        // The loop has no seam: the step from the last sample to the first is an ordinary step.
        double steps = 0;
        for (size_t i = 1; i < v.size(); ++i) steps += std::abs(v[i] - v[i - 1]);
        EXPECT_LT(std::abs(v.front() - v.back()), 8 * steps / static_cast<double>(v.size()) + 0.02);
        EXPECT_GT(inKeyShare(v, t.tonic, t.isMinor ? minor : major), 0.7);
        density[t.name] = onsetsPerSecond(v);
        EXPECT_GT(density[t.name], 3.0);
    }
    // The battle versions strike more notes a second than their calm tracks, and both keep a pulse.
    EXPECT_GT(density["attack0"], density["calm0"]);
    EXPECT_GT(density["attack1"], density["calm1"]);
}

TEST(MusicSynthTest, TracksRepeatExactlyAndUnknownNamesAreNotMusic) {
    auto a = client::synthesizeMusic("calm1", kRate), b = client::synthesizeMusic("calm1", kRate);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(client::synthesizeMusic("calm9", kRate), nullptr);
    EXPECT_EQ(client::synthesizeMusic("rifle", kRate), nullptr);
    EXPECT_THROW(client::synthesizeMusic("calm0", 100), std::invalid_argument);
}

TEST(MusicSynthTest, ATrackBeingMadeIsAbandonedOnceAskedAndOnlyThen) {
    std::atomic<bool> abandon{false};
    auto kept = client::synthesizeMusic("attack0", kRate, &abandon);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, *client::synthesizeMusic("attack0", kRate));
    abandon = true;
    EXPECT_EQ(client::synthesizeMusic("attack0", kRate, &abandon), nullptr);
}

TEST(MusicSynthTest, TheMusicManagersTracksSoundOncePerWorld) {
    engine::World w;
    engine::GameObject& g = w.createObject("MusicManager");
    g.setActive(false);
    auto& src = g.addComponent<engine::AudioSource>();
    auto& m = g.addComponent<game::MusicManager>();
    auto clip = [](const char* name) {
        auto c = std::make_shared<engine::AudioClip>();
        c->name = name;
        c->length = 72;
        return std::shared_ptr<const engine::AudioClip>(c);
    };
    m.calm = {clip("calm1")};
    m.attack = {clip("attack1")};
    src.clip = m.calm[0];
    g.setActive(true);

    client::SoundMaker maker;
    client::provideSynthesizedClips(w, maker, client::SynthesizedClips::Wait::untilMade);
    auto& audio = w.service<engine::AudioService>();
    src.play();
    const auto calm = src.soundingClip();
    ASSERT_TRUE(calm && calm->samples);
    EXPECT_EQ(src.clip, m.calm[0]) << "the manager's clip is left as it was";
    EXPECT_EQ(calm->name, "calm1");
    EXPECT_EQ(calm->sampleRate, client::kMusicSampleRate);
    EXPECT_NEAR(calm->duration(), 72.0f, 0.5f);  // 24 bars at 80 beats a minute
    const auto attack = audio.sounding(m.attack[0]);
    ASSERT_TRUE(attack && attack->samples);
    EXPECT_EQ(audio.sounding(clip("attack1")), attack) << "a reloaded scene's fresh clip of the same track";
}

