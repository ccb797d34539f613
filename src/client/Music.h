#pragma once
// The background music, composed and played in code: calm tracks for the menu and the start of
// a battle, and an attack track for each, in the same key, for the heat of the battle.
//
// A track is a loop of whole bars (a minute or more) with a melody over a chord progression,
// pads and an arpeggio for the harmony, a bass line and drums. Note tails and echoes that run
// past the end wrap round to the start, so the loop has no seam. The same name always gives the
// same samples.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace client {

/// The rate the music is made at (the mixer resamples): a third less memory than 48 kHz and
/// nothing above 16 kHz that the instruments need.
constexpr int kMusicSampleRate = 32000;

/// The names of the tracks, in pairs: "calm0", "attack0", "calm1", "attack1".
std::vector<std::string> musicTrackNames();

/// The track `name` as mono samples at `sampleRate` (peak at most 0.75), or nullptr for a name
/// that is not a track, or once `abandon` (if given) is set while it is being made. Throws
/// std::invalid_argument for a rate outside 8000..192000 Hz.
std::shared_ptr<const std::vector<float>> synthesizeMusic(std::string_view name, int sampleRate = kMusicSampleRate,
                                                          const std::atomic<bool>* abandon = nullptr);

/// A track made a few notes at a time, where there is no thread to make it on (a web page makes
/// it between frames): the same samples as synthesizeMusic, over as many calls as it takes.
class MusicSynthesis {
public:
    /// Throws std::invalid_argument as synthesizeMusic does. A name that is not a track is made
    /// at once (its samples are nullptr).
    explicit MusicSynthesis(std::string_view name, int sampleRate = kMusicSampleRate);
    ~MusicSynthesis();
    MusicSynthesis(const MusicSynthesis&) = delete;
    MusicSynthesis& operator=(const MusicSynthesis&) = delete;

    /// Plays up to `notes` more notes (at least one); once the last is played, finishes the track
    /// (its echo and levels) as many calls on, 4096 samples standing for a note. True once the
    /// track is made.
    bool advance(size_t notes);
    bool done() const { return !state_; }
    /// The track once done (nullptr for a name that is not a track, or before).
    std::shared_ptr<const std::vector<float>> samples() const { return samples_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::shared_ptr<const std::vector<float>> samples_;
};

/// Whether `name` is one of musicTrackNames().
bool isMusicTrack(std::string_view name);

}  // namespace client
