// The game's synthesised music and sounds, as the client supplies them to the audio service: what
// plays for every clip of the menu and of a battle, by name, rate and a hash of its samples' bits.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "session/Session.h"
#include "client/SoundMaker.h"
#include "client/SynthesizedClips.h"
#include "common/ShippedContent.h"
#include "battle/GlobalAudioManager.h"
#include "flow/MusicManager.h"
#include "flow/UiAudioManager.h"
#include "platform/Audio.h"
#include "setup/LaunchArguments.h"

namespace {

uint64_t hashOf(const std::vector<float>& s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (float x : s) {
        const uint32_t bits = std::bit_cast<uint32_t>(x);
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xffu;
            h *= 0x100000001b3ull;
        }
    }
    return h;
}

using Heard = std::map<std::string, std::string>;  // clip name -> "rate:size:hash"

void note(const std::shared_ptr<const engine::AudioClip>& c, Heard& out) {
    if (!c) return;
    const size_t n = c->samples ? c->samples->size() : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%d:%zu:%016llx", c->sampleRate, n,
                  static_cast<unsigned long long>(n ? hashOf(*c->samples) : 0));
    out[c->name + "@" + std::to_string(c->sampleRate)] = text;
}

// What plays for every clip the game holds: the sources', the battle's cue player's, the menu
// sound player's and the music's.
void collect(engine::World& w, Heard& out) {
    engine::AudioService& audio = w.service<engine::AudioService>();
    auto hear = [&](const std::shared_ptr<const engine::AudioClip>& c) { note(audio.sounding(c), out); };
    for (engine::AudioSource* s : w.findAllOfType<engine::AudioSource>()) hear(s->clip);
    for (game::GlobalAudioManager* m : w.findAllOfType<game::GlobalAudioManager>()) {
        for (const auto* clips : {&m->ElectricAttacks, &m->PainAndDeath, &m->PunchAndKick, &m->caugh})
            for (const auto& c : *clips) hear(c);
        for (const auto* c : {&m->HuntRifleSound, &m->Ak47Sound, &m->nuke, &m->explosion, &m->grenadeSound,
                              &m->VortexVictim, &m->GasDecompression, &m->frostBlast, &m->mageSound, &m->vortexSound,
                              &m->morseMessage, &m->loseSound, &m->winSound})
            hear(*c);
    }
    for (game::UiAudioManager* m : w.findAllOfType<game::UiAudioManager>())
        for (const auto* c : {&m->clickSound, &m->mainClickSound, &m->mainClickSound2, &m->SwipeSound,
                              &m->ClosePopupSound, &m->ahah, &m->error, &m->addSound, &m->removeSound})
            hear(*c);
    if (game::MusicManager* m = game::MusicManager::Instance(w).get())
        for (auto* list : {&m->calm, &m->attack})
            for (auto& c : *list) hear(c);
}

// What the client made before its sounds moved off the frame loop: rate, sample count and hash
// (the crowd cues since at their level in the battle's mix).
const Heard kMade = {
        {"ak47@44100", "44100:39690:2963448987c42c6d"},
        {"attack0@32000", "32000:2226086:d5a9e1c1c5b5195b"},
        {"attack1@32000", "32000:2104109:cdfc696798f47b27"},
        {"calm0@32000", "32000:2443636:879021caeaa3b6cc"},
        {"calm1@32000", "32000:2304000:f0392ee9a062ab72"},
        {"cough_1@44100", "44100:26460:00dd3a3e4f115719"},
        {"cough_2@44100", "44100:30870:72551277db9143fc"},
        {"cough_3@44100", "44100:22050:daf11084faff9213"},
        {"death_1@44100", "44100:39690:76ee2dc58218fea6"},
        {"explosion@44100", "44100:61740:f9bacd47dbb48179"},
        {"frost@44100", "44100:44100:e852425ec4f91ec2"},
        {"gas_hiss@44100", "44100:66150:1714432817d1b16e"},
        {"grenade@44100", "44100:52920:498654d5e4d3de31"},
        {"kick_1@44100", "44100:13230:79b67d9b77e495cd"},
        {"kick_2@44100", "44100:14994:2a20f85b68c921f0"},
        {"lose@44100", "44100:114659:0c64a53799790408"},
        {"mage@44100", "44100:48510:f69512a2dc2d7ba4"},
        {"morse@44100", "44100:93491:7281c046c1cda188"},
        {"nuke@44100", "44100:105840:adee723e05522d9e"},
        {"pain_1@44100", "44100:26460:3cf4ed79c147b049"},
        {"pain_2@44100", "44100:30870:bc5f32ef9d3d8011"},
        {"pain_3@44100", "44100:22050:87d4d0a4449a5f10"},
        {"punch_1@44100", "44100:9702:6929b5f3af4c77f2"},
        {"punch_2@44100", "44100:11466:8a051a1166873c39"},
        {"rifle@44100", "44100:35280:99cb1e91444a2674"},
        {"ui_add@44100", "44100:4410:ea2c76de1aa49fd6"},
        {"ui_ahah@44100", "44100:19845:6384540ce94a60f3"},
        {"ui_click@44100", "44100:2646:f4d844306a6033a9"},
        {"ui_close@44100", "44100:7938:54c229fe5a7f48ff"},
        {"ui_error@44100", "44100:14112:b9dbc02df1ea66ba"},
        {"ui_main_click@44100", "44100:5292:caff68cc5c4ff50c"},
        {"ui_main_click_2@44100", "44100:5292:3a64efb872b9729f"},
        {"ui_remove@44100", "44100:4410:9182e19090eb29db"},
        {"ui_swipe@44100", "44100:9702:789808c12a09fee2"},
        {"vortex@44100", "44100:79380:a18c1500149a1fac"},
        {"vortex_victim@44100", "44100:35280:4676589c5c16c4b5"},
        {"win@44100", "44100:97020:28b084afe0505669"},
        {"zap_1@44100", "44100:22050:dafaba3b9964cc52"},
        {"zap_2@44100", "44100:26460:1e14e7a84f1ebeac"},
        {"zap_3@44100", "44100:19845:fd96781ccda658c0"},
};

// Steps the session's frames as the window does, its sounds made by `maker` between frames
// (which makes nothing in the first `idle` frames), then lets `maker` finish and the audio take
// what it made. Returns whether every sound asked for was made before that.
bool playWhileMaking(game::Session& s, client::SoundMaker& maker, int idle, int frames) {
    std::ostringstream messages;
    // As the window does: every cue of the content asked for ahead, after the music.
    std::vector<client::SynthesizedClips::Clip> ahead = testctx::shippedContent().menuCues().all();
    const auto& battle = testctx::shippedContent().cues().all();
    ahead.insert(ahead.end(), battle.begin(), battle.end());
    client::provideSynthesizedClips(s.world(), maker, client::SynthesizedClips::Wait::no, ahead, messages);
    bool made = false;
    for (int i = 0; i < idle + frames && !made; ++i) {
        s.advance(1.0 / 60);
        if (i >= idle) maker.step();
        made = maker.pending() == 0;
    }
    maker.finish();
    s.advance(1.0 / 60);
    EXPECT_EQ(s.world().service<engine::AudioService>().clipsWaiting(), 0u);
    EXPECT_EQ(messages.str(), "");
    return made;
}

TEST(SoundHashesTest, TheSoundsMadeBetweenFramesAreTheSoundsMadeBefore) {
    for (int threads : {0, 2}) {
        SCOPED_TRACE(threads == 0 ? "plain calls" : "worker threads");
        client::SoundMaker maker(threads);
        game::Session s(testctx::shippedContent(), 1, 540, 960);
        s.startMenu();
        // The menu's track begins at 0.15 s (frame 9). In plain calls nothing is made before
        // frame 20, then a cue or a few milliseconds of a track a frame: five frames leave the
        // tracks unmade.
        const bool early = playWhileMaking(s, maker, 20, 5);
        if (threads == 0) {
            EXPECT_FALSE(early);
        }
        Heard heard;
        collect(s.world(), heard);
        game::MusicManager* m = game::MusicManager::Instance(s.world()).get();
        ASSERT_TRUE(m && m->source());
        engine::AudioSource& music = *m->source();
        EXPECT_TRUE(music.isPlaying());
        ASSERT_TRUE(music.soundingClip() && music.soundingClip()->samples);
        EXPECT_FALSE(music.clip->samples) << "the manager's clip is left as it was";
        auto& device = dynamic_cast<engine::HeadlessAudioDevice&>(s.world().service<engine::AudioService>().device());
        size_t musicStarts = 0;
        for (const auto& start : device.starts()) musicStarts += start.voice == music.instanceId() ? 1 : 0;
        // Begun without samples, then again with them where it had got to (with threads the
        // samples may come first).
        if (threads == 0) {
            EXPECT_EQ(musicStarts, 2u);
        } else {
            EXPECT_GE(musicStarts, 1u);
        }

        game::LaunchOptions o;
        o.mode = game::UiState::random;
        s.startBattle(o);
        playWhileMaking(s, maker, 0, 1);
        collect(s.world(), heard);
        EXPECT_EQ(heard, kMade);
    }
}

}  // namespace
