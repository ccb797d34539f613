#pragma once
// The game's sounds as the client supplies them: content names its clips ("punch_1", "calm0")
// and leaves their samples out; this provider, registered with a world's audio service, gives
// each clip the sound made in code for its name (a music track, see Music.h, else a cue, see
// Synth.h), made by a SoundMaker off the frame loop.
//
// What it gives for a clip is a copy with the samples: a cue's keeps the clip's values (its
// rate, if that is one a cue can be made at, else 44100) with the samples' length; a track's is
// the track at kMusicSampleRate. One copy per name and rate in a world, so a reloaded scene's
// clips get the sounds already made. A name no sound matches stays silent and is reported once.

#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>

#include "platform/Audio.h"

namespace engine {
class World;
}

namespace client {

class SoundMaker;

class SynthesizedClips : public engine::ClipProvider {
public:
    using Clip = std::shared_ptr<const engine::AudioClip>;
    /// Whether a sound not made yet is waited for (tools and tests: every clip sounds from its
    /// first play) or left to come (the window: the clip plays silent until it is made).
    enum class Wait : bool { no, untilMade };

    /// `maker` must outlive the provider.
    SynthesizedClips(SoundMaker& maker, Wait wait, std::ostream& messages = std::cerr);

    std::optional<Clip> provide(const engine::AudioClip& clip) override;

    /// Asks the maker for the sounds of `clips` now, in their order, after every music track (the
    /// first sound heard), so that they are made before they are played.
    void askAhead(std::span<const Clip> clips);

    SoundMaker& maker() const { return maker_; }

private:
    using Key = std::pair<std::string, int>;  // name, rate
    SoundMaker& maker_;
    Wait wait_;
    std::ostream& messages_;
    std::map<Key, Clip> made_;
    std::set<Key> hurried_;  // asked for by a play: moved ahead of those asked ahead
    std::set<std::string> reported_;
};

/// Registers a SynthesizedClips provider of `maker`'s sounds with `w`'s audio service, unless one
/// of `maker` is registered already; when `ahead` is given, it asks ahead for every music track and
/// then `ahead`. Returns the provider in use.
SynthesizedClips& provideSynthesizedClips(engine::World& w, SoundMaker& maker, SynthesizedClips::Wait wait,
                                          std::span<const SynthesizedClips::Clip> ahead = {},
                                          std::ostream& messages = std::cerr);

}  // namespace client
