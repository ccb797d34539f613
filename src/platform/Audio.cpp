/*
 * Plays clips for scene sources in real time and mirrors each change to an output device. Calls on
 * a source check its state and hand over to the service, which lists the sounding or held sources
 * and writes their runtime state. In the Late phase the service takes in clips the provider has
 * finished, advances positions, ends what has played out and sends changed gains. Gain is the
 * source's clamped volume times its group's gain from the mixer.
 */
#include "platform/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/GameObject.h"
#include "platform/PortableMath.h"

namespace engine {

namespace {

constexpr size_t kUnlisted = static_cast<size_t>(-1);

void reportOnce(AudioService& svc, const AudioSource& s, const std::string& key, const std::string& message) {
    if (!svc.firstReport(key)) return;
    std::fprintf(stderr, "engine: AudioSource on \"%s\": %s\n", s.gameObject().name().c_str(), message.c_str());
}

// NaN is caught first because std::clamp would hand it back unchanged.
float clampedVolume(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// Position within the clip: wraps for a loop, stops at the end otherwise.
double clipPosition(double position, double length, bool loop) {
    // Also true for a NaN length; fmod by 0 would give NaN. At position 7.5 in a 3 s clip, a loop
    // is at 1.5 and a single play at 3.
    if (!(length > 0)) return 0;
    return loop ? std::fmod(position, length) : std::min(position, length);
}

}  // namespace

float AudioClip::duration() const {
    if (length > 0) return length;
    if (samples && sampleRate > 0) return static_cast<float>(samples->size()) / static_cast<float>(sampleRate);
    return 0;
}

// --- HeadlessAudioDevice -------------------------------------------------------------------

void HeadlessAudioDevice::start(const SoundStart& s) {
    starts_.push_back({s.voice, s.clip ? s.clip->name : std::string(), s.group, s.volume, s.gain, s.time});
    if (starts_.size() > kKeptStarts) starts_.pop_front();
    // Overwrites an existing entry, so a restarted voice loses its paused mark; the service pauses
    // a held sound again after starting it.
    voices_[s.voice] = Voice{s.gain, false};
}

void HeadlessAudioDevice::pause(VoiceId v) {
    if (auto it = voices_.find(v); it != voices_.end()) it->second.paused = true;
}

void HeadlessAudioDevice::resume(VoiceId v) {
    if (auto it = voices_.find(v); it != voices_.end()) it->second.paused = false;
}

void HeadlessAudioDevice::stop(VoiceId v) { voices_.erase(v); }

void HeadlessAudioDevice::setGain(VoiceId v, float gain) {
    if (auto it = voices_.find(v); it != voices_.end()) it->second.gain = gain;
}

const HeadlessAudioDevice::Voice* HeadlessAudioDevice::voice(VoiceId id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

// --- AudioMixer ----------------------------------------------------------------------------

AudioMixer::AudioMixer(World&) {
    params_ = {{"musicVol", 0.0f}, {"sfxVol", 0.0f}};
    groups_ = {{"Music", "musicVol"}, {"SFX", "sfxVol"}};
}

float AudioMixer::dbToLinear(float dB) {
    // Written as a negation so that NaN lands here too, along with -80 and below.
    if (!(dB > silenceDb)) return 0;
    // 10^(dB/20) as e^(dB ln10 / 20), so a mix sounds the same on every platform.
    constexpr double kLn10Over20 = 0x1.26bb1bbb55516p+1 / 20;
    // 0 dB gives 1 and -20 dB gives 0.1; values above 0 dB amplify, as no upper limit is applied.
    return static_cast<float>(portable::exp(static_cast<double>(dB) * kLn10Over20));
}

bool AudioMixer::expose(std::string_view name, float defaultDb) {
    if (name.empty() || params_.count(name) || !std::isfinite(defaultDb)) {
        std::fprintf(stderr, "engine: AudioMixer::expose(\"%.*s\", %g) refused: %s\n", static_cast<int>(name.size()),
                     name.data(), static_cast<double>(defaultDb),
                     name.empty() ? "empty name" : params_.count(name) ? "name taken" : "value not finite");
        return false;
    }
    params_.emplace(std::string(name), defaultDb);
    return true;
}

bool AudioMixer::setFloat(std::string_view name, float dB) {
    auto it = params_.find(name);
    if (it == params_.end() || !std::isfinite(dB)) {
        std::fprintf(stderr, "engine: AudioMixer::setFloat(\"%.*s\", %g) refused: %s\n", static_cast<int>(name.size()),
                     name.data(), static_cast<double>(dB),
                     it == params_.end() ? "no exposed parameter by that name" : "value not finite");
        return false;
    }
    it->second = dB;
    if (listener_) listener_(name, dB);
    return true;
}

bool AudioMixer::getFloat(std::string_view name, float& out) const {
    auto it = params_.find(name);
    if (it == params_.end()) return false;
    out = it->second;
    return true;
}

bool AudioMixer::addGroup(std::string_view group, std::string_view param) {
    // groupGain() dereferences its parameter lookup unchecked and relies on this test, and on
    // parameters staying in params_ once added.
    if (group.empty() || !params_.count(param)) return false;
    groups_[std::string(group)] = std::string(param);
    return true;
}

bool AudioMixer::groupGain(std::string_view group, float& out) const {
    auto g = groups_.find(group);
    if (g == groups_.end()) return false;
    out = dbToLinear(params_.find(g->second)->second);
    return true;
}

// --- AudioSource ---------------------------------------------------------------------------

void AudioSource::play() {
    World& w = world();
    if (!w.runs()) return;  // a template stays silent
    AudioService& svc = w.service<AudioService>();
    if (!isActiveAndEnabled()) {
        reportOnce(svc, *this, "inactive:" + gameObject().name(), "play() on an inactive or disabled source ignored");
        return;
    }
    if (!clip) {
        reportOnce(svc, *this, "noclip:" + gameObject().name(), "play() without a clip ignored");
        return;
    }
    svc.begin(*this);
}

void AudioSource::pause() {
    if (!isPlaying()) return;
    if (auto* svc = world().findService<AudioService>()) svc->pause(*this);
}

void AudioSource::unPause() {
    if (!isPaused()) return;
    if (auto* svc = world().findService<AudioService>()) svc->resume(*this);
}

void AudioSource::stop() {
    if (!rt_.playing) return;
    if (auto* svc = world().findService<AudioService>()) svc->end(*this);
}

float AudioSource::time() const {
    if (!rt_.playing) return 0;
    // Adds the time since the last catch-up without storing it: with position 2, last 10 and the
    // clock at 10.5 this gives 2.5. A held sound adds nothing.
    double pos = rt_.position + (rt_.paused ? 0.0 : world().time().unscaledTime - rt_.last);
    return static_cast<float>(clipPosition(pos, static_cast<double>(rt_.clip->duration()), rt_.loop));
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

// --- AudioService --------------------------------------------------------------------------

AudioService::AudioService(World& world)
    : world_(world), mixer_(world.service<AudioMixer>()), device_(std::make_unique<HeadlessAudioDevice>()) {}

AudioService::~AudioService() {
    for (const Entry& e : active_) device_->stop(e.voice);  // leave a real device silent
}

bool AudioService::firstReport(std::string_view key) { return reported_.emplace(key).second; }

// last moves on even during a hold, so held time isn't counted later. A loop's position keeps
// growing here; clipPosition() wraps it when it is read.
void AudioService::catchUp(AudioSource& s, double now) const {
    if (!s.rt_.paused) s.rt_.position += now - s.rt_.last;
    s.rt_.last = now;
}

float AudioService::effectiveGain(const AudioSource& s) {
    float v = clampedVolume(s.volume);
    if (s.mixerGroup.empty()) return v;
    float g = 1;
    // An unknown group leaves g at 1. With volume 0.5 and a group at -20 dB the result is 0.05.
    if (!mixer_.groupGain(s.mixerGroup, g))
        reportOnce(*this, s, "group:" + s.mixerGroup,
                   "no mixer group named \"" + s.mixerGroup + "\"; playing at full group gain");
    return v * g;
}

SoundStart AudioService::soundStart(const AudioSource& s, float offset) {
    SoundStart out;
    out.voice = s.instanceId();
    out.clip = s.rt_.clip;
    out.group = s.mixerGroup;
    out.volume = clampedVolume(s.volume);
    out.gain = s.rt_.sentGain;
    out.loop = s.rt_.loop;
    out.offset = offset;
    out.time = world_.time().unscaledTime;
    return out;
}

void AudioService::begin(AudioSource& s) {
    // Ending first removes the old list entry; otherwise the source would be listed twice while
    // listIndex could name only one slot.
    if (s.rt_.playing) end(s);
    auto& rt = s.rt_;
    rt.clip = sounding(s.clip);
    rt.playing = true;
    rt.paused = false;
    rt.loop = s.loop;
    rt.position = 0;
    rt.last = world_.time().unscaledTime;
    rt.listIndex = active_.size();
    active_.push_back({Ref<AudioSource>(&s), s.instanceId()});
    rt.sentGain = effectiveGain(s);
    device_->start(soundStart(s, 0));
}

void AudioService::pause(AudioSource& s) {
    // Must come before the flag is set, because catchUp() adds no time to a paused sound. Started
    // at 10 and held at 13, it keeps position 3.
    catchUp(s, world_.time().unscaledTime);
    s.rt_.paused = true;
    device_->pause(s.instanceId());
}

void AudioService::resume(AudioSource& s) {
    s.rt_.paused = false;
    s.rt_.last = world_.time().unscaledTime;  // time held does not count
    device_->resume(s.instanceId());
}

void AudioService::end(AudioSource& s) {
    device_->stop(s.instanceId());
    size_t i = s.rt_.listIndex;
    // Removes the slot only when it still holds this source, so an unlisted or outdated index
    // can't drop another source's entry.
    if (i < active_.size() && active_[i].source.key() == s.refKey()) removeAt(i);
    auto& rt = s.rt_;
    rt.clip.reset();
    rt.playing = rt.paused = false;
    rt.position = 0;
    rt.sentGain = -1;
    rt.listIndex = kUnlisted;
}

// Fills the gap with the last entry, so list order isn't kept. Of four entries, removing slot 1
// moves slot 3 there and sets that source's listIndex to 1. Removing the last slot moves nothing.
void AudioService::removeAt(size_t i) {
    active_[i] = active_.back();
    active_.pop_back();
    if (i < active_.size())
        if (AudioSource* moved = active_[i].source.get()) moved->rt_.listIndex = i;
}

void AudioService::frame(FramePhase phase) {
    if (phase != FramePhase::Late) return;
    // Runs before the sources are advanced, so the played-out test below uses the duration of the
    // new clip.
    if (!waiting_.empty()) takeMadeClips();
    double now = world_.time().unscaledTime;
    // Backwards, so that ending a sound (swap with the last entry) never skips one.
    for (size_t i = active_.size(); i-- > 0;) {
        AudioSource* s = active_[i].source.get();
        if (!s) {  // destroyed without being disabled first
            device_->stop(active_[i].voice);
            removeAt(i);
            continue;
        }
        catchUp(*s, now);
        // A clip of duration 0 ends at the first Late phase after play().
        if (!s->rt_.loop && s->rt_.position >= static_cast<double>(s->rt_.clip->duration())) {
            end(*s);
            continue;
        }
        float g = effectiveGain(*s);
        if (g != s->rt_.sentGain) {
            s->rt_.sentGain = g;
            device_->setGain(active_[i].voice, g);
        }
    }
}

void AudioService::swapSoundingClip(const std::shared_ptr<const AudioClip>& from, const std::shared_ptr<const AudioClip>& to) {
    if (!from || !to || from == to) return;
    const double now = world_.time().unscaledTime;
    for (size_t i = active_.size(); i-- > 0;) {  // backwards: an ending sound swaps with the last entry
        AudioSource* s = active_[i].source.get();
        if (!s || s->rt_.clip != from) continue;
        catchUp(*s, now);
        auto& rt = s->rt_;
        rt.clip = to;
        // At 4 s into the sound, a 3 s replacement ends a single play, while a loop goes on at 1
        // s.
        if (!rt.loop && rt.position >= static_cast<double>(to->duration())) {
            end(*s);
            continue;
        }
        const double pos = clipPosition(rt.position, static_cast<double>(to->duration()), rt.loop);
        device_->start(soundStart(*s, static_cast<float>(pos)));
        // start() begins the voice as sounding, so a held one has to be held again.
        if (rt.paused) device_->pause(active_[i].voice);
    }
}

void AudioService::setClipProvider(std::shared_ptr<ClipProvider> provider) {
    provider_ = std::move(provider);
    provided_.clear();
    waiting_.clear();
    prunedAt_ = 0;
    // Sounds begun without samples take the new provider's once made.
    std::vector<std::shared_ptr<const AudioClip>> bare;
    // Collected before swapping, because a swap changes rt_.clip and may end sounds, which
    // reorders active_.
    for (const Entry& e : active_)
        if (AudioSource* s = e.source.get(); s && !(s->rt_.clip->samples && !s->rt_.clip->samples->empty()))
            bare.push_back(s->rt_.clip);
    for (const auto& clip : bare) swapSoundingClip(clip, sounding(clip));
}

std::shared_ptr<const AudioClip> AudioService::sounding(const std::shared_ptr<const AudioClip>& clip) {
    if (!clip || !provider_ || (clip->samples && !clip->samples->empty())) return clip;
    // Keyed by address, which a later clip can reuse, hence the weak pointer compared below before
    // a stored answer is used.
    auto [it, fresh] = provided_.try_emplace(clip.get());
    Provided& p = it->second;
    // Also taken while the sound is still pending, so repeated plays don't ask the provider again;
    // takeMadeClips() does that.
    if (!fresh && p.clip.lock() == clip) return p.sound ? p.sound : clip;
    if (!fresh) {  // a clip gone, its address taken by a new one
        waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), clip.get()), waiting_.end());
        p = {};
    }
    p.clip = clip;
    // Three outcomes: an empty optional queues the clip for another try, a null pointer is a final
    // no and isn't queued, and a clip is kept as the sound to play.
    std::optional<std::shared_ptr<const AudioClip>> made = provider_->provide(*clip);
    if (made) p.sound = std::move(*made);
    else waiting_.push_back(clip.get());
    // Clips come and go with scenes: forget those gone once the table has doubled.
    if (provided_.size() >= 2 * prunedAt_ + 64) {
        // The first pruning comes at 64 entries; if 50 survive, the next comes at 164. The entry
        // behind p stays, as the caller holds its clip, and erasing others leaves the reference
        // valid.
        std::erase_if(provided_, [](const auto& kv) { return kv.second.clip.expired(); });
        std::erase_if(waiting_, [this](const AudioClip* c) { return !provided_.count(c); });
        prunedAt_ = provided_.size();
    }
    return p.sound ? p.sound : clip;
}

void AudioService::takeMadeClips() {
    std::vector<std::pair<std::shared_ptr<const AudioClip>, std::shared_ptr<const AudioClip>>> made;
    // Returning true takes the key off the list: its entry or clip is gone, or the provider has
    // answered. A sound still being made stays for the next Late phase.
    std::erase_if(waiting_, [&](const AudioClip* key) {
        auto it = provided_.find(key);
        if (it == provided_.end()) return true;
        std::shared_ptr<const AudioClip> clip = it->second.clip.lock();
        if (!clip) {
            provided_.erase(it);
            return true;
        }
        std::optional<std::shared_ptr<const AudioClip>> sound = provider_->provide(*clip);
        if (!sound) return false;
        it->second.sound = *sound;
        // Only noted here and swapped after the walk over waiting_; holding both pointers keeps
        // the clips alive until then. A null answer needs no swap.
        if (*sound) made.emplace_back(std::move(clip), std::move(*sound));
        return true;
    });
    for (const auto& [from, to] : made) swapSoundingClip(from, to);
}

void AudioService::setDevice(std::unique_ptr<AudioDevice> device) {
    if (!device) device = std::make_unique<HeadlessAudioDevice>();
    for (const Entry& e : active_) device_->stop(e.voice);
    device_ = std::move(device);
    double now = world_.time().unscaledTime;
    for (const Entry& e : active_) {
        AudioSource* s = e.source.get();
        if (!s) continue;
        catchUp(*s, now);
        auto& rt = s->rt_;
        double pos = clipPosition(rt.position, static_cast<double>(rt.clip->duration()), rt.loop);
        device_->start(soundStart(*s, static_cast<float>(pos)));
        if (rt.paused) device_->pause(e.voice);
    }
}

}  // namespace engine
