#pragma once
// The sound card behind the engine's AudioService: mixes every started voice into SDL's audio
// callback as float32 stereo at 44100 Hz.
//
// Two threads touch a device: the engine's frame loop (start, pause, resume, stop, setGain) and
// SDL's audio thread (mix). A mutex guards the voice list; the audio thread never allocates or
// frees (voices that ended are dropped by the next engine-side call). Starts, pauses, stops
// and gain changes ramp over a few milliseconds so they do not click, and a peak limiter on the
// sum keeps many simultaneous cues at most 0.9 without clipping.

#include <cstdint>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Audio.h"

namespace engine {
class World;
}

namespace client {

class SdlAudioDevice : public engine::AudioDevice {
public:
    static constexpr int kChannels = 2;            ///< interleaved stereo output
    static constexpr float kLimit = 0.9f;          ///< the mix never exceeds this magnitude
    static constexpr float kRampSeconds = 0.005f;  ///< declick ramp of starts mid-clip, pauses, stops and gain changes
    /// A clip started while another voice began the same clip less than kInStepSeconds ago waits
    /// kStaggerSeconds for each such voice, so copies never sum in step.
    static constexpr float kInStepSeconds = 0.012f, kStaggerSeconds = 0.011f;
    /// The game's output level: a busy battle then peaks under -3 dBFS (0.71), clear of the limiter.
    static constexpr float kGameLevel = 0.3f;

    /// A mixer at `sampleRate` frames per second (clamped to 8000..192000), not yet connected to
    /// a sound card: mix() can be driven directly.
    explicit SdlAudioDevice(int sampleRate = 44100);
    /// Closes the SDL device if open; its callback has returned for good when this returns.
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    /// Opens the default output (float32 stereo at sampleRate(), 512-frame buffers) and starts
    /// the callback. SDL's audio subsystem must be initialised. False with SDL's reason in `error`.
    bool open(std::string& error);
    /// Whether open() succeeded.
    bool isOpen() const { return deviceId_ != 0; }
    /// Output frames per second.
    int sampleRate() const { return sampleRate_; }

    /// Starts (or restarts) a voice from `offset` seconds. A clip without samples, or an offset
    /// past the end of a clip that does not loop, keeps no voice.
    void start(const engine::SoundStart& sound) override;
    /// Ramps the voice out and holds its position.
    void pause(engine::VoiceId voice) override;
    /// Ramps a held voice back in from where it was held.
    void resume(engine::VoiceId voice) override;
    /// Ramps the voice out and forgets it.
    void stop(engine::VoiceId voice) override;
    /// New linear gain (clamped to [0, 4]; NaN is 0), reached over the ramp.
    void setGain(engine::VoiceId voice, float gain) override;

    /// Overwrites `out` (kChannels x frames floats, interleaved) with the next `frames` frames of
    /// the mix, every value within [-kLimit, kLimit]. The SDL callback calls this; tests may too.
    void mix(float* out, int frames);
    /// The level the whole mix is scaled by before the limiter (clamped to [0, 1]; NaN is 0);
    /// 1 until set. The game plays at kGameLevel.
    void setLevel(float level);
    float level() const { return level_; }
    /// Voices kept and not yet stopped (a voice that played out counts until its stop).
    size_t voiceCount() const;
    /// What reached the limiter since the last call, which starts a new count: the largest
    /// magnitude of the mix (the level applied), and the frames the limiter turned down.
    struct LimiterLoad {
        float peak = 0;
        uint64_t frames = 0, limited = 0;
    };
    LimiterLoad takeLimiterLoad();

private:
    struct Voice {
        engine::VoiceId id = 0;
        std::shared_ptr<const engine::AudioClip> clip;  // keeps the samples alive
        double pos = 0;   // in clip samples
        double step = 1;  // clip samples per output frame
        float gain = 0;   // current, moving towards `target` by at most rampStep_ a frame
        float set = 1;    // the gain the engine asked for
        bool loop = false, paused = false, stopping = false, ended = false;
        int wait = 0;     // output frames of silence before the clip begins (a staggered start)
        float target() const { return paused || stopping ? 0.0f : set; }
    };
    static void callback(void* self, uint8_t* stream, int bytes);
    friend bool installSdlAudio(engine::World& w, std::ostream& messages);
    Voice* find(engine::VoiceId id);
    void release(Voice& v);
    void dropFinished();
    void mixVoice(Voice& v, float* mono, int frames);

    int sampleRate_;
    float rampStep_;
    float limiterGain_ = 1;
    float level_ = 1;
    float limiterRelease_;
    LimiterLoad load_;
    uint32_t deviceId_ = 0;
    bool fedToPage_ = false;  // a web page's output mixes this device (WebAudio.h)
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
};

/// Initialises SDL audio, opens the sound card and installs an SdlAudioDevice as the world's
/// audio device. Without a sound card prints one line, "skirmish-lines: no audio device
/// (<reason>); running silent", and returns false, leaving the silent device in place. The
/// sounds of the clips come apart (provideSynthesizedClips).
bool installSdlAudio(engine::World& w, std::ostream& messages = std::cerr);

}  // namespace client
