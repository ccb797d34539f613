/*
 * Answers a request for a clip with a copy that carries its samples, taken from a SoundMaker asked
 * by name and rate. A request looks first among the finished answers, then at the maker. While the
 * maker has nothing, the result is nullopt and no answer is stored, so a later request asks the
 * maker again. A stored null is a finished answer too: it marks a name without a sound.
 */
#include "client/SynthesizedClips.h"

#include "client/Music.h"
#include "client/SoundMaker.h"
#include "client/Synth.h"
#include "platform/World.h"

namespace client {

namespace {
// The rate `clip`'s sound is made at: a track's own, else the clip's when a cue can be made at it.
int rateFor(const engine::AudioClip& clip) {
    if (isMusicTrack(clip.name)) return kMusicSampleRate;
    // A rate of 22050 is kept, while 0 or 4000 becomes 44100. The bounds are those outside which
    // synthesizeCue throws.
    return clip.sampleRate >= 8000 && clip.sampleRate <= 192000 ? clip.sampleRate : kCueSampleRate;
}
}  // namespace

SynthesizedClips::SynthesizedClips(SoundMaker& maker, Wait wait, std::ostream& messages)
    : maker_(maker), wait_(wait), messages_(messages) {}

std::optional<SynthesizedClips::Clip> SynthesizedClips::provide(const engine::AudioClip& clip) {
    Key key{clip.name, rateFor(clip)};
    if (auto it = made_.find(key); it != made_.end()) return it->second;
    std::optional<SoundMaker::Samples> samples = maker_.find(key.first, key.second);
    if (!samples && wait_ == Wait::untilMade) {
        maker_.finish();
        samples = maker_.find(key.first, key.second);
    }
    if (!samples) {
        // A sound a play waits for goes before those only asked for ahead.
        if (hurried_.insert(key).second) maker_.hurry(key.first, key.second);
        return std::nullopt;
    }
    // The optional says whether the maker is done, the pointer inside it whether a sound exists.
    if (!*samples) {
        // Reported by name alone, so a silent name asked for at two rates gives one message but
        // two stored answers.
        if (reported_.insert(clip.name).second)
            messages_ << "skirmish-lines: no synthesised sound for clip \"" << clip.name << "\"; it stays silent\n";
        made_.emplace(std::move(key), nullptr);
        return Clip();
    }
    std::shared_ptr<engine::AudioClip> copy;
    if (isMusicTrack(clip.name)) {
        copy = std::make_shared<engine::AudioClip>();
        copy->name = clip.name;
    } else {
        copy = std::make_shared<engine::AudioClip>(clip);
    }
    copy->sampleRate = key.second;
    // In seconds: 22050 samples at 44100 Hz give 0.5. Worked out before the samples are moved away
    // below.
    copy->length = static_cast<float>((*samples)->size()) / static_cast<float>(key.second);
    copy->samples = std::move(*samples);
    made_.emplace(std::move(key), copy);
    return copy;
}

void SynthesizedClips::askAhead(std::span<const Clip> clips) {
    for (const std::string& track : musicTrackNames()) (void)maker_.find(track, kMusicSampleRate);
    // Null clips and those that bring their own samples are passed over.
    for (const Clip& c : clips)
        if (c && !(c->samples && !c->samples->empty())) (void)maker_.find(c->name, rateFor(*c));
}

SynthesizedClips& provideSynthesizedClips(engine::World& w, SoundMaker& maker, SynthesizedClips::Wait wait,
                                          std::span<const SynthesizedClips::Clip> ahead, std::ostream& messages) {
    auto& audio = w.service<engine::AudioService>();
    // When this provider is reused, `wait`, `ahead` and `messages` have no effect; a provider of
    // another maker or type is replaced.
    if (auto* in = dynamic_cast<SynthesizedClips*>(audio.clipProvider()); in && &in->maker() == &maker) return *in;
    auto provider = std::make_shared<SynthesizedClips>(maker, wait, messages);
    if (!ahead.empty()) provider->askAhead(ahead);
    audio.setClipProvider(provider);
    return *provider;
}

}  // namespace client
