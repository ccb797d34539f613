#pragma once
// The web page's sound output: the game's mixer (an SdlAudioDevice that opens no SDL device)
// feeds an AudioWorkletNode of the page's own (web/page.js) with chunks of float32 stereo PCM,
// posted to it from the page's main thread. SDL's emscripten audio would play through a
// ScriptProcessorNode, which the browsers deprecate. A browser lets sound start only after the
// player's first tap; until then the mix runs at the real-time pace and is dropped, so the
// voices started meanwhile are where they would be when the sound comes in.
//
// AudioFeed is the pacing, and builds everywhere; the rest is the page's only.

#include <cstdint>

namespace client {

class SdlAudioDevice;

/// How many frames of the mix an output fed in chunks needs now: enough to keep `ahead` frames
/// queued in front of what it has played, at most `maxChunk` at a time. An output that ran dry
/// (a stalled page, a hidden tab) is not caught up on: what it missed is gone and the feed starts
/// again `ahead` in front of where it is.
class AudioFeed {
public:
    AudioFeed(int ahead, int maxChunk) : ahead_(ahead), maxChunk_(maxChunk) {}
    /// The frames to mix and send now, given the output's clock: frames it has played since it
    /// started (a clock that runs backwards counts as a new start; one that is not a finite
    /// number mixes nothing). Counts them as sent.
    int due(double played);
    /// A new output (or none after one): its clock starts again from its own zero.
    void restart() { sent_ = 0, last_ = 0; }

private:
    int ahead_, maxChunk_;
    double sent_ = 0, last_ = 0;
};

/// The page's sound output mixes `device` from now on (nullptr: none; the device's destructor
/// calls this). Outside the web build it does nothing.
void feedWebAudio(SdlAudioDevice* device, int sampleRate);

}  // namespace client
