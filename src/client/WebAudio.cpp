#include "client/WebAudio.h"

#include <algorithm>
#include <cmath>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <vector>

#include "client/SdlAudio.h"
#endif

namespace client {

int AudioFeed::due(double played) {
    if (!std::isfinite(played)) return 0;  // no clock to keep a lead over
    if (played < last_) restart();         // a new output
    last_ = played;
    sent_ = std::max(sent_, last_);  // ran dry: what it played meanwhile was silence
    const double want = std::floor(last_ + ahead_ - sent_);
    const int n = static_cast<int>(std::clamp(want, 0.0, static_cast<double>(maxChunk_)));
    sent_ += n;
    return n;
}

#ifdef __EMSCRIPTEN__

namespace {

// The page's one sound output and what feeds it (the page has one game and no threads).
struct WebFeed {
    SdlAudioDevice* device = nullptr;
    int sampleRate = 44100;
    bool live = false;  // the worklet plays; before that the mix is dropped at the page's pace
    AudioFeed pace{4096, 16384};  // about 0.1 s queued at 44.1 kHz
    std::vector<float> buffer;
};

WebFeed& webFeed() {
    static WebFeed feed;
    return feed;
}

}  // namespace

void feedWebAudio(SdlAudioDevice* device, int sampleRate) {
    WebFeed& f = webFeed();
    f.device = device;
    f.sampleRate = sampleRate;
    f.live = false;
    f.pace.restart();
    if (device) EM_ASM({ if (Module.slAudio) Module.slAudio.connect($0); }, sampleRate);
}

}  // namespace client

// Called by the page (web/page.js) every few milliseconds: mixes what the output needs next.
extern "C" EMSCRIPTEN_KEEPALIVE void sl_web_audio_fill() {
    client::WebFeed& f = client::webFeed();
    if (!f.device) return;
    // Frames the worklet has played at the mixer's rate, or below 0 while it does not play yet.
    const double played = EM_ASM_DOUBLE({ return Module.slAudio ? Module.slAudio.played() : -1; });
    const bool live = played >= 0;
    if (live != f.live) {
        f.live = live;
        f.pace.restart();
    }
    const double clock = live ? played : emscripten_get_now() / 1000.0 * f.sampleRate;
    const int frames = f.pace.due(clock);
    if (frames <= 0) return;
    f.buffer.resize(static_cast<size_t>(frames) * client::SdlAudioDevice::kChannels);
    f.device->mix(f.buffer.data(), frames);
    if (live) EM_ASM({ Module.slAudio.push($0, $1); }, f.buffer.data(), frames);
}

#else

void feedWebAudio(SdlAudioDevice*, int) {}

}  // namespace client

#endif
