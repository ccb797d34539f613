#pragma once
// Sound: clips, a mixer with exposed volume parameters in dB, sources on scene objects and
// the output device behind them.
//
// Playback is tracked in real (unscaled) time: sound keeps playing while the game's time
// scale is 0 (a paused battle still has its music). The AudioService advances the playing
// sources in the Late phase and tells the device about every start, pause, resume, stop and
// gain change. Headless (tests, the simulator) the device only records what it was told; the
// client plugs in a device that makes sound.
//
// Content may name a clip and leave its samples out (the client makes the game's sounds in
// code). The sound of such a clip comes from the world's clip provider, which the audio service
// asks when the clip is played; the game's objects keep the content's clips as they are.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/World.h"

namespace engine {

/// A sound of content data. Many sources share one clip (hold it by shared pointer).
struct AudioClip {
    std::string name;                                   ///< content name, for messages and records
    float length = 0;                                   ///< seconds; 0: taken from the samples
    std::shared_ptr<const std::vector<float>> samples;  ///< optional mono buffer at sampleRate (else a ClipProvider's)
    int sampleRate = 44100;                             ///< samples per second of `samples`

    /// Play length in seconds: `length`, or the samples' length when `length` is 0 (0 when neither).
    float duration() const;
};

/// Supplies the sound of clips that content names without samples, as a loader supplies a
/// resource: registered with the world's AudioService, which asks it for a clip the first time the
/// clip is played (and again at every audio update while the sound is being made) and plays what
/// it gives in the clip's place. Without one (tests, the simulator) such clips play silent for
/// their length. Asked on the world's thread.
class ClipProvider {
public:
    virtual ~ClipProvider() = default;
    /// What plays for `clip`, a clip without samples: a clip with samples; nullptr when there is
    /// no sound for it (it plays as it is, silent); std::nullopt while its sound is being made.
    virtual std::optional<std::shared_ptr<const AudioClip>> provide(const AudioClip& clip) = 0;
};

/// Identity of a sounding source on a device (the source's instance id).
using VoiceId = uint64_t;

/// Everything a device needs to start a sound.
struct SoundStart {
    VoiceId voice = 0;                        ///< later calls name the sound by this
    std::shared_ptr<const AudioClip> clip;    ///< never null
    std::string group;                        ///< mixer group name ("SFX", "Music"; empty: none)
    float volume = 1;                         ///< the source's volume, clamped to [0, 1]
    float gain = 1;                           ///< linear output gain: volume x group gain
    bool loop = false;                        ///< repeat until stopped
    float offset = 0;                         ///< seconds into the clip to start at
    double time = 0;                          ///< real time of the start, seconds since the world began
};

/// The output backend the AudioService drives. Calls for an unknown voice must be ignored.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    /// Starts a sound; a voice that is already sounding is restarted.
    virtual void start(const SoundStart& sound) = 0;
    /// Holds a voice at its position.
    virtual void pause(VoiceId voice) = 0;
    /// Continues a held voice.
    virtual void resume(VoiceId voice) = 0;
    /// Ends a voice (also sent when a clip has played out, so the device can free it).
    virtual void stop(VoiceId voice) = 0;
    /// New linear gain of a voice.
    virtual void setGain(VoiceId voice, float gain) = 0;
};

/// A device without sound: it keeps the voices it was told about and a record of every start.
class HeadlessAudioDevice : public AudioDevice {
public:
    /// One start as the device heard it.
    struct StartRecord {
        VoiceId voice = 0;
        std::string clip;   ///< clip name
        std::string group;  ///< mixer group
        float volume = 1;   ///< source volume
        float gain = 1;     ///< effective gain at the start
        double time = 0;    ///< real time of the start, seconds
    };
    /// A voice that is sounding or held.
    struct Voice {
        float gain = 1;
        bool paused = false;
    };

    /// Records the start and keeps the voice.
    void start(const SoundStart& sound) override;
    /// Marks the voice held.
    void pause(VoiceId voice) override;
    /// Marks the voice sounding.
    void resume(VoiceId voice) override;
    /// Forgets the voice.
    void stop(VoiceId voice) override;
    /// Keeps the voice's new gain.
    void setGain(VoiceId voice, float gain) override;

    /// The record keeps the latest starts only, so a run of thousands of battles stays the same size.
    static constexpr size_t kKeptStarts = 1024;
    /// The latest starts (up to kKeptStarts), oldest first.
    const std::deque<StartRecord>& starts() const { return starts_; }
    /// Forgets the record of starts (live voices are kept).
    void clearStarts() { starts_.clear(); }
    /// The live voice, or nullptr once it was stopped (or never started).
    const Voice* voice(VoiceId id) const;
    /// Voices started and not yet stopped.
    size_t voiceCount() const { return voices_.size(); }

private:
    std::deque<StartRecord> starts_;
    std::unordered_map<VoiceId, Voice> voices_;
};

/// Volume parameters in dB by name, and mixer groups whose gain follows one parameter each.
/// Starts with "musicVol" and "sfxVol" at 0 dB, driving the groups "Music" and "SFX".
class AudioMixer : public Service {
public:
    static constexpr float silenceDb = -80.0f;  ///< at or below this a parameter silences its group

    explicit AudioMixer(World& world);

    /// 10^(dB/20); silenceDb and below (and NaN) give 0.
    static float dbToLinear(float dB);
    /// Adds a parameter at `defaultDb`. False (with a message) for an empty or taken name or a non-finite value.
    bool expose(std::string_view name, float defaultDb);
    /// Sets a parameter. False (with a message) for an unknown name or a non-finite value; nothing changes then.
    bool setFloat(std::string_view name, float dB);
    /// Reads a parameter into `out`; false, leaving `out` alone, for an unknown name.
    bool getFloat(std::string_view name, float& out) const;
    /// Routes a group to a parameter (replacing an earlier routing). False for an empty group or unknown parameter.
    bool addGroup(std::string_view group, std::string_view param);
    /// The group's linear gain into `out`; false, leaving `out` alone, for an unknown group.
    bool groupGain(std::string_view group, float& out) const;
    /// Called after every accepted setFloat with the parameter and its new value (tools watch the
    /// levels through it); empty for none.
    void setListener(std::function<void(std::string_view, float)> listener) { listener_ = std::move(listener); }

private:
    std::function<void(std::string_view, float)> listener_;
    std::map<std::string, float, std::less<>> params_;
    std::map<std::string, std::string, std::less<>> groups_;  // group -> parameter
};

/// Plays a clip through a mixer group. Only one sound at a time: play() restarts it.
class AudioSource : public ComponentImpl<AudioSource, Component> {
public:
    std::shared_ptr<const AudioClip> clip;  ///< what play() starts; shared with other sources and clones
    std::string mixerGroup = "SFX";         ///< mixer group; empty: straight to the output at full gain
    float volume = 1;                       ///< [0, 1]; outside is clamped, NaN is silence. Followed while playing
    bool loop = false;                      ///< repeat until stopped; read at play()
    bool playOnAwake = false;               ///< plays each time the component becomes active and enabled

    /// Starts the clip from the start (restarting a playing or paused sound). Ignored, with a
    /// message, without a clip or unless active and enabled; a template never plays.
    void play();
    /// Holds the sound at its position.
    void pause();
    /// Continues a paused sound from where it was held.
    void unPause();
    /// Ends the sound and rewinds to 0.
    void stop();
    /// Sounding: played, not paused, not stopped, and (unless looping) not yet played out.
    /// Cleared at the audio update after the clip's duration of real time.
    bool isPlaying() const { return rt_.playing && !rt_.paused; }
    /// Played and held by pause().
    bool isPaused() const { return rt_.playing && rt_.paused; }
    /// Playback position in seconds of real time (wraps for a loop); 0 when stopped.
    float time() const;
    /// What is sounding: AudioService::sounding of `clip` when it began to play (or the provider's
    /// sound for it since it was made); nullptr when stopped.
    const std::shared_ptr<const AudioClip>& soundingClip() const { return rt_.clip; }

    /// Plays when playOnAwake.
    void onEnable() override;
    /// Stops the sound.
    void onDisable() override;

private:
    friend class AudioService;
    // Playback state; a clone starts silent (it plays by itself only through playOnAwake).
    struct Runtime {
        std::shared_ptr<const AudioClip> clip;  // the clip that is sounding
        bool playing = false;
        bool paused = false;
        bool loop = false;
        double position = 0;  // seconds into the clip, as of `last`
        double last = 0;      // real time up to which `position` is counted
        float sentGain = -1;  // last gain told to the device
        size_t listIndex = static_cast<size_t>(-1);
        Runtime() = default;
        Runtime(const Runtime&) : Runtime() {}
        Runtime& operator=(const Runtime&) = delete;
    };
    Runtime rt_;
};

/// Drives the world's sounding sources and the output device.
class AudioService : public Service {
public:
    explicit AudioService(World& world);
    /// Stops any voice still on the device.
    ~AudioService() override;

    /// Late phase: advances playing sources in real time, ends those played out, sends gain changes.
    void frame(FramePhase phase) override;

    /// Replaces the output device (nullptr: back to a headless one). Sounds already playing
    /// move over: stopped on the old device, started on the new one at their position.
    void setDevice(std::unique_ptr<AudioDevice> device);
    /// Takes the sounds of clips without samples from `provider` from now on (nullptr: none, they
    /// play silent). Sources already sounding such a clip carry on with its sound where they have
    /// got to, once it is made.
    void setClipProvider(std::shared_ptr<ClipProvider> provider);
    ClipProvider* clipProvider() const { return provider_.get(); }
    /// What plays for `clip`: the provider's sound for it once made, else the clip itself (it has
    /// samples, or there is no provider, no sound for it, or its sound is still being made). Asks
    /// the provider once per clip; a sound being made is asked for again at each audio update.
    std::shared_ptr<const AudioClip> sounding(const std::shared_ptr<const AudioClip>& clip);
    /// Clips asked of the provider whose sound is still being made.
    size_t clipsWaiting() const { return waiting_.size(); }
    /// The device in use.
    AudioDevice& device() { return *device_; }
    /// Sources playing or paused.
    size_t activeCount() const { return active_.size(); }
    /// True the first time `key` is reported in this world, so each content error prints once.
    bool firstReport(std::string_view key);

private:
    friend class AudioSource;
    struct Entry {
        Ref<AudioSource> source;
        VoiceId voice = 0;  // kept so a destroyed source's voice can still be stopped
    };
    void begin(AudioSource& s);
    void pause(AudioSource& s);
    void resume(AudioSource& s);
    void end(AudioSource& s);
    void catchUp(AudioSource& s, double now) const;
    float effectiveGain(const AudioSource& s);
    SoundStart soundStart(const AudioSource& s, float offset);
    void removeAt(size_t i);
    // Sources sounding or held with the clip `from` carry on with `to` where they have got to, as
    // if `to` had sounded from their start: the device starts `to` at that position, or the sound
    // ends there when `to` is shorter and does not loop.
    void swapSoundingClip(const std::shared_ptr<const AudioClip>& from, const std::shared_ptr<const AudioClip>& to);
    // Asks the provider again for the clips whose sound was being made; those made take over.
    void takeMadeClips();

    World& world_;
    AudioMixer& mixer_;
    std::unique_ptr<AudioDevice> device_;
    std::vector<Entry> active_;
    std::set<std::string, std::less<>> reported_;
    // What the provider gave, by the clip asked about (held weakly: a clip gone is asked about
    // afresh if its address comes back).
    struct Provided {
        std::weak_ptr<const AudioClip> clip;
        std::shared_ptr<const AudioClip> sound;  // nullptr: none, or not made yet
    };
    std::shared_ptr<ClipProvider> provider_;
    std::unordered_map<const AudioClip*, Provided> provided_;
    std::vector<const AudioClip*> waiting_;  // sounds being made, in the order first asked
    size_t prunedAt_ = 0;                    // provided_'s size after its last pruning
};

}  // namespace engine
