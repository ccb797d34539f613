#include "client/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "client/Synth.h"
#include "client/WebAudio.h"
#include "platform/World.h"

namespace client {

namespace {

// NaN is caught first because std::clamp would let it through.
float clampGain(float g) { return std::isnan(g) ? 0.0f : std::clamp(g, 0.0f, 4.0f); }

}  // namespace

// The two later values are computed from sampleRate_, so it must be declared before them in the
// class. Its clamp also keeps the divisions away from zero. The limiter's release closes about 63%
// of the remaining gap in 0.15 seconds.
SdlAudioDevice::SdlAudioDevice(int sampleRate)
    : sampleRate_(std::clamp(sampleRate, 8000, 192000)),
      rampStep_(1.0f / (kRampSeconds * static_cast<float>(sampleRate_))),
      limiterRelease_(1.0f - std::exp(-1.0f / (0.15f * static_cast<float>(sampleRate_)))) {
    voices_.reserve(64);  // so a start rarely reallocates while the audio thread waits
}

SdlAudioDevice::~SdlAudioDevice() {
    if (deviceId_ != 0) SDL_CloseAudioDevice(deviceId_);
    if (fedToPage_) feedWebAudio(nullptr, sampleRate_);
}

bool SdlAudioDevice::open(std::string& error) {
    if (deviceId_ != 0) return true;
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = sampleRate_;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 512;
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    // No allowed changes: SDL converts to whatever the card wants, so mix() always sees this format.
    deviceId_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (deviceId_ == 0) {
        error = SDL_GetError();
        if (error.empty()) error = "SDL_OpenAudioDevice failed";
        return false;
    }
    // SDL opens devices paused; callbacks begin only after this call.
    SDL_PauseAudioDevice(deviceId_, 0);
    return true;
}

void SdlAudioDevice::callback(void* self, uint8_t* stream, int bytes) {
    static_cast<SdlAudioDevice*>(self)->mix(reinterpret_cast<float*>(stream),
                                            bytes / static_cast<int>(sizeof(float) * kChannels));
}

// Call with mutex_ held, and drop the pointer before voices_ changes. Stopping voices are passed
// over, so after a restart the id means the new sound while the old one fades.
SdlAudioDevice::Voice* SdlAudioDevice::find(engine::VoiceId id) {
    for (Voice& v : voices_)
        if (v.id == id && !v.stopping) return &v;
    return nullptr;
}

void SdlAudioDevice::dropFinished() {
    // Needs both flags: a one-shot that ran out by itself stays, and is still counted by
    // voiceCount(), until it is stopped or restarted.
    std::erase_if(voices_, [](const Voice& v) { return v.stopping && v.ended; });
}

void SdlAudioDevice::start(const engine::SoundStart& sound) {
    std::lock_guard lock(mutex_);
    if (Voice* old = find(sound.voice)) old->stopping = true;  // a restart: the old sound ramps out
    dropFinished();
    const auto& clip = sound.clip;
    if (!clip || !clip->samples || clip->samples->empty()) return;
    Voice v;
    v.id = sound.voice;
    v.clip = clip;
    v.loop = sound.loop;
    v.set = clampGain(sound.gain);
    const double rate = clip->sampleRate > 0 ? clip->sampleRate : sampleRate_;
    const double size = static_cast<double>(clip->samples->size());
    v.step = rate / sampleRate_;
    v.pos = std::isfinite(sound.offset) ? std::max(0.0, static_cast<double>(sound.offset) * rate) : 0.0;
    if (v.pos >= size) {
        if (!v.loop) return;
        v.pos = std::fmod(v.pos, size);
    }
    v.gain = v.pos > 0 ? 0.0f : v.set;  // a start from the middle of a clip ramps in
    // The same clip started again within a few milliseconds (a gas cloud's victims coughing, a
    // melee's blows landing in one frame) would add up in step, one sound twice as loud; each
    // such copy comes in a little later, so they sound like a crowd and peak like one.
    if (v.pos == 0) {
        const double window = static_cast<double>(kInStepSeconds) * sampleRate_;
        int inStep = 0;
        for (const Voice& o : voices_)
            if (o.clip == clip && !o.stopping && !o.ended && (o.wait > 0 || o.pos / o.step < window)) ++inStep;
        v.wait = static_cast<int>(static_cast<double>(inStep) * kStaggerSeconds * sampleRate_);
    }
    voices_.push_back(std::move(v));
}

void SdlAudioDevice::pause(engine::VoiceId voice) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(voice)) v->paused = true;
}

void SdlAudioDevice::resume(engine::VoiceId voice) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(voice)) v->paused = false;
}

void SdlAudioDevice::stop(engine::VoiceId voice) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(voice)) v->stopping = true;
    dropFinished();
}

void SdlAudioDevice::setGain(engine::VoiceId voice, float gain) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(voice)) v->set = clampGain(gain);
}

void SdlAudioDevice::setLevel(float level) {
    std::lock_guard lock(mutex_);
    level_ = std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f);
}

size_t SdlAudioDevice::voiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.stopping; }));
}

void SdlAudioDevice::mixVoice(Voice& v, float* mono, int frames) {
    if (v.ended) return;
    const std::vector<float>& s = *v.clip->samples;
    const double size = static_cast<double>(s.size());
    for (int i = 0; i < frames; ++i) {
        if (v.wait > 0) {  // a staggered start: silent until its turn (held while paused)
            if (v.stopping) {
                v.ended = true;
                return;
            }
            if (!v.paused) --v.wait;
            continue;
        }
        const float target = v.target();
        v.gain = v.gain < target ? std::min(target, v.gain + rampStep_) : std::max(target, v.gain - rampStep_);
        if (v.gain == 0 && target == 0 && (v.paused || v.stopping)) {
            v.ended = v.stopping;  // a held voice keeps its place; a stopped one is done
            return;
        }
        const auto idx = static_cast<size_t>(v.pos);
        const auto frac = static_cast<float>(v.pos - static_cast<double>(idx));
        const float a = s[idx];
        const float b = idx + 1 < s.size() ? s[idx + 1] : (v.loop ? s[0] : 0.0f);
        const float x = a + (b - a) * frac;
        if (std::isfinite(x)) mono[i] += v.gain * x;  // one broken clip must not silence the rest
        v.pos += v.step;
        if (v.pos >= size) {
            if (!v.loop) {
                v.ended = true;
                return;
            }
            v.pos = std::fmod(v.pos, size);
        }
    }
}

void SdlAudioDevice::mix(float* out, int frames) {
    if (!out || frames <= 0) return;
    constexpr int kChunk = 256;
    float mono[kChunk];
    std::lock_guard lock(mutex_);
    for (int done = 0; done < frames; done += kChunk) {
        const int n = std::min(kChunk, frames - done);
        std::fill_n(mono, n, 0.0f);
        for (Voice& v : voices_) mixVoice(v, mono, n);
        float* dst = out + static_cast<size_t>(done) * kChannels;
        load_.frames += static_cast<uint64_t>(n);
        for (int i = 0; i < n; ++i) {
            const float x = std::isfinite(mono[i]) ? mono[i] * level_ : 0.0f;
            load_.peak = std::max(load_.peak, std::abs(x));
            // Peak limiter: pull the gain down at once to keep the peak at kLimit, let it recover slowly.
            if (std::abs(x) * limiterGain_ > kLimit) limiterGain_ = kLimit / std::abs(x);
            if (std::abs(x) > kLimit || limiterGain_ < 0.999f) ++load_.limited;
            const float y = std::clamp(x * limiterGain_, -kLimit, kLimit);
            limiterGain_ += (1.0f - limiterGain_) * limiterRelease_;
            for (int ch = 0; ch < kChannels; ++ch) dst[i * kChannels + ch] = y;
        }
    }
}

SdlAudioDevice::LimiterLoad SdlAudioDevice::takeLimiterLoad() {
    std::lock_guard lock(mutex_);
    return std::exchange(load_, {});
}

bool installSdlAudio(engine::World& w, std::ostream& messages) {
    auto silent = [&messages](const std::string& why) {
        messages << "skirmish-lines: no audio device (" << why << "); running silent\n";
        return false;
    };
#ifdef __EMSCRIPTEN__
    // A web page plays through its own worklet (WebAudio.h), not SDL's deprecated audio path.
    (void)silent;
    auto fed = std::make_unique<SdlAudioDevice>(kCueSampleRate);
    fed->setLevel(SdlAudioDevice::kGameLevel);
    fed->fedToPage_ = true;
    feedWebAudio(fed.get(), fed->sampleRate());
    w.service<engine::AudioService>().setDevice(std::move(fed));
    return true;
#endif
    const bool initialisedHere = SDL_WasInit(SDL_INIT_AUDIO) == 0;
    if (initialisedHere && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return silent(SDL_GetError());
    auto device = std::make_unique<SdlAudioDevice>(kCueSampleRate);
    device->setLevel(SdlAudioDevice::kGameLevel);
    std::string error;
    if (!device->open(error)) {
        if (initialisedHere) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return silent(error);
    }
    w.service<engine::AudioService>().setDevice(std::move(device));
    return true;
}

}  // namespace client
