#pragma once
// Makes the game's synthesised music tracks and cues away from the frame loop. Making them all
// takes seconds of CPU (the music is minutes long), so the window shows its first frame at once
// and the sounds arrive while it runs: on worker threads, or, in a build without threads, a
// cue or a few milliseconds of a track per call of step() between frames (a track takes many
// calls, a few notes at a time). Either way a sound is made once per process and is the same
// bits as a plain call of synthesizeMusic or synthesizeCue.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace client {

class MusicSynthesis;

class SoundMaker {
public:
    using Samples = std::shared_ptr<const std::vector<float>>;

    /// Worker threads where the platform has them (up to four, leaving a core to the game),
    /// else 0.
    static int defaultThreads();

    /// Makes sounds on `threads` worker threads (clamped to 0..8); 0 makes them in step() instead.
    explicit SoundMaker(int threads = defaultThreads());
    /// Drops the sounds not yet made; a music track being made is abandoned within a note.
    ~SoundMaker();
    SoundMaker(const SoundMaker&) = delete;
    SoundMaker& operator=(const SoundMaker&) = delete;

    /// The sound `name` at `rate` Hz (a music track by name, else a cue; see Music.h and
    /// Synth.h): nothing while it is being made (asked for now if it was not yet), then its
    /// samples, or nullptr for a name no sound matches. A rate outside 8000..192000 is a cue's 44100.
    std::optional<Samples> find(const std::string& name, int rate);
    /// Moves the sound `name` at `rate` Hz, if it is waiting to be made, before every other that
    /// waits (a sound about to be heard goes before those asked for ahead).
    void hurry(const std::string& name, int rate);
    /// Without threads, makes the first sound asked for and not yet made if it is a cue, else
    /// makes the track begun (or that one) for about kStepTime, a few notes at a time: a cue at the
    /// front goes before a track being made. With threads, nothing.
    void step();
    /// The making a step does without threads: a share of a 60 Hz frame that leaves the frame
    /// its drawing.
    static constexpr std::chrono::milliseconds kStepTime{5};
    /// Returns once no sound asked for is still to be made (with threads: waits for them;
    /// without: makes them here).
    void finish();
    /// Sounds asked for and not yet made.
    size_t pending() const;
    int threads() const { return static_cast<int>(workers_.size()); }

private:
    using Key = std::pair<std::string, int>;
    static Key keyOf(const std::string& name, int rate);
    Samples make(const Key& key) const;
    void work();

    mutable std::mutex lock_;
    std::condition_variable wake_, madeOne_;
    std::deque<Key> queue_;
    std::map<Key, std::optional<Samples>> sounds_;  // nothing while queued or being made
    size_t making_ = 0;
    bool stopping_ = false;
    std::atomic<bool> abandon_{false};  // set on destruction: a track being made stops at its next note
    std::vector<std::thread> workers_;
    // Without threads: the track being made over the steps, and its key.
    static constexpr size_t kNotesAtATime = 8;
    std::unique_ptr<MusicSynthesis> track_;
    Key trackKey_;
};

}  // namespace client
