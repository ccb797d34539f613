#include "client/Synth.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "client/SoundMath.h"
#include "platform/FileOutput.h"

namespace client {

namespace {

using namespace sound;
using Noise = sound::Xorshift;

// --- building blocks ---------------------------------------------------------------------

struct OnePole {
    float y = 0, lastCutoff = -1, a = 0;
    float low(float x, float fc, float sr) {
        if (fc != lastCutoff) {  // most filters keep their cutoff: compute the coefficient once
            lastCutoff = fc;
            a = 1.0f - std::exp(-kTwoPi * fc / sr);
        }
        y += a * (x - y);
        return y;
    }
    float high(float x, float cutoff, float sr) { return x - low(x, cutoff, sr); }
};

// State-variable filter (trapezoidal), stable while its cutoff moves every sample.
struct Svf {
    struct Out {
        float low, band, high;  // band is normalised to unity gain at the centre
    };
    float ic1 = 0, ic2 = 0, lastCutoff = -1, g = 0;
    Out run(float x, float fc, float q, float sr) {
        if (fc != lastCutoff) {
            lastCutoff = fc;
            g = std::tan(kPi * std::clamp(fc, 10.0f, 0.45f * sr) / sr);
        }
        const float k = 1.0f / q;
        const float a1 = 1.0f / (1.0f + g * (g + k)), a2 = g * a1, a3 = g * a2;
        const float v3 = x - ic2, v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        return {v2, k * v1, x - k * v1 - v2};
    }
};

// Phase in cycles, advanced by a frequency that may change every sample.
struct Osc {
    float phase = 0;
    float tick(float freq, float sr) {
        const float p = phase;
        phase += freq / sr;
        phase -= std::floor(phase);
        return p;
    }
};

float sine(float cycles) { return std::sin(kTwoPi * cycles); }

// Band-limited sawtooth: bright without the aliasing whistle of a naive ramp.
float saw(Osc& o, float freq, float sr) {
    const float t = o.tick(freq, sr);
    return 2.0f * t - 1.0f - polyBlep(t, freq / sr);
}

float smooth01(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}
float decay(float t, float tau) { return t < 0 ? 0.0f : std::exp(-t / tau); }
// Linear attack, then exponential decay.
float hit(float t, float attack, float tau) {
    if (t < 0) return 0;
    return t < attack ? t / attack : std::exp(-(t - attack) / tau);
}

// What every cue renderer gets: the rate, the variant within its family and its own noise.
struct Cue {
    float sr;
    int variant;  // 0-based, below the family's variant count
    Noise noise;
    size_t frames(float seconds) const { return static_cast<size_t>(seconds * sr); }
    float at(size_t i) const { return static_cast<float>(i) / sr; }
};

void addAt(Buffer& dst, const Buffer& src, size_t start, float gain) {
    for (size_t i = 0; i < src.size() && start + i < dst.size(); ++i) dst[start + i] += gain * src[i];
}

void fade(Buffer& b, size_t in, size_t out) {
    in = std::min(in, b.size());
    out = std::min(out, b.size());
    for (size_t i = 0; i < in; ++i) b[i] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / static_cast<float>(in));
    for (size_t j = 0; j < out; ++j)
        b[b.size() - 1 - j] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(j) / static_cast<float>(out));
}

// Removes DC, scales to `peak` and fades both ends, so the cue neither clips nor clicks.
Buffer finish(Buffer b, float peak, const Cue& c) {
    const float r = 1.0f - kTwoPi * 20.0f / c.sr;
    float x1 = 0, y1 = 0;
    for (float& s : b) {
        const float y = s - x1 + r * y1;
        x1 = s;
        y1 = y;
        s = y;
    }
    float m = 0;
    for (float s : b) m = std::max(m, std::abs(s));
    if (m > 0)
        for (float& s : b) s *= peak / m;
    const float dur = static_cast<float>(b.size()) / c.sr;
    fade(b, c.frames(0.0015f), c.frames(std::clamp(0.15f * dur, 0.015f, 0.3f)));
    return b;
}

// --- hits ----------------------------------------------------------------------------------

// Punches (shapes 0, 1) and kicks (2, 3): a falling sine thud, a slap of dull noise and a
// short click; a kick comes in with a swish of cloth.
Buffer punch(Cue& c) {
    struct Shape {
        float dur, fHigh, fLow, bodyTau, slapHz, swish;
    };
    static constexpr Shape kShapes[] = {{0.22f, 170, 62, 0.045f, 2400, 0},
                                        {0.26f, 140, 55, 0.055f, 1800, 0},
                                        {0.30f, 125, 48, 0.07f, 1500, 0.05f},
                                        {0.34f, 105, 42, 0.08f, 1200, 0.07f}};
    const Shape& s = kShapes[c.variant];
    Buffer b(c.frames(s.dur));
    Osc body;
    OnePole slap, click;
    Svf swish;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.at(i), u = t - s.swish, n = c.noise.white();
        float x = 0;
        if (s.swish > 0 && u < 0) x += 0.25f * swish.run(n, 500 + 1500 * t / s.swish, 1.2f, c.sr).band * smooth01(t / s.swish);
        if (u >= 0) {
            const float f = s.fLow + (s.fHigh - s.fLow) * decay(u, 0.025f);
            x += 0.9f * sine(body.tick(f, c.sr)) * hit(u, 0.002f, s.bodyTau);
            x += 1.2f * slap.low(n, s.slapHz, c.sr) * decay(u, 0.02f);
            x += 0.35f * click.high(n, 3000, c.sr) * decay(u, 0.003f);
        }
        b[i] = x;
    }
    return finish(std::move(b), 0.8f, c);
}

// A cry: a band-limited saw with a falling pitch, shaped by three moving formants from an
// open "a" towards "o" (pain) or "u" (death).
Buffer cry(Cue& c, bool death) {
    struct Shape {
        float dur, fStart, fEnd;
        std::array<float, 3> from, to;
    };
    static constexpr std::array<float, 3> kA{800, 1250, 2600}, kO{520, 880, 2450}, kU{360, 680, 2300};
    static constexpr Shape kPain[] = {{0.60f, 330, 210, kA, kO}, {0.70f, 290, 165, kA, kO}, {0.50f, 390, 260, kA, kO}};
    static constexpr Shape kDeath[] = {{0.90f, 270, 95, kA, kU}, {0.85f, 240, 85, kA, kU}};
    const Shape& s = death ? kDeath[c.variant] : kPain[c.variant];
    Buffer b(c.frames(s.dur));
    Osc voice;
    OnePole jitter;
    std::array<Svf, 3> formant;
    static constexpr float kGain[] = {1.0f, 0.55f, 0.2f}, kQ[] = {6, 8, 10};
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.at(i), x = t / s.dur, n = c.noise.white();
        const float scoop = 0.9f + 0.1f * smooth01(t / 0.05f);  // the voice catches before it falls
        const float wobble = 1.0f + 0.015f * sine(5.5f * t) + 0.25f * jitter.low(n, 12, c.sr);
        const float f = (s.fEnd + (s.fStart - s.fEnd) * (1.0f - smooth01(x))) * scoop * wobble;
        const float src = saw(voice, f, c.sr) + 0.12f * n;
        float y = 0;
        for (size_t k = 0; k < 3; ++k) {
            const float fk = s.from[k] + (s.to[k] - s.from[k]) * smooth01(x);
            y += kGain[k] * formant[k].run(src, fk, kQ[k], c.sr).band;
        }
        b[i] = y * smooth01(t / 0.04f) * (1.0f - smooth01((x - 0.55f) / 0.45f));
    }
    return finish(std::move(b), 0.7f, c);
}

Buffer cough(Cue& c) {
    struct Shape {
        float dur, f1;
        std::array<float, 3> at, gain;
    };
    static constexpr Shape kShapes[] = {{0.60f, 480, {0.015f, 0.255f, -1}, {1, 0.7f, 0}},
                                        {0.70f, 560, {0.015f, 0.185f, 0.355f}, {1, 0.8f, 0.6f}},
                                        {0.50f, 420, {0.015f, 0.205f, -1}, {1, 0.45f, 0}}};
    const Shape& s = kShapes[c.variant];
    Buffer b(c.frames(s.dur));
    Osc voice;
    Svf f1, f2;
    OnePole air;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.at(i), n = c.noise.white();
        float env = 0;
        for (size_t k = 0; k < 3; ++k)
            if (s.at[k] >= 0) {
                const float u = t - s.at[k];
                env += s.gain[k] * (hit(u, 0.006f, 0.055f) + 0.15f * decay(u, 0.12f));
            }
        const float src = n * env + 0.5f * saw(voice, 150.0f - 40.0f * smooth01(t / s.dur), c.sr) * env * env;
        b[i] = f1.run(src, s.f1, 2, c.sr).band + 0.5f * f2.run(src, 1100, 3, c.sr).band + 0.02f * air.high(src, 4000, c.sr);
    }
    return finish(std::move(b), 0.85f, c);  // peaky bursts: a higher peak for the same loudness
}

// --- guns and blasts -------------------------------------------------------------------------

// One gun report starting at local time u: a crack of bright noise, a body of dull noise and a
// falling low thump.
struct Report {
    float crackTau, bodyHz, bodyTau, thumpHz, thumpTau, gain;
    OnePole crack;
    Svf body;
    Osc thump;
    float sample(float u, float n, float sr) {
        if (u < 0) return 0;
        const float x = crack.high(n, 2000, sr) * decay(u, crackTau) +
                        2.0f * body.run(n, bodyHz, 0.8f, sr).low * hit(u, 0.001f, bodyTau) +
                        0.7f * sine(thump.tick(thumpHz * (1.0f + 1.2f * decay(u, 0.012f)), sr)) * hit(u, 0.001f, thumpTau);
        return gain * x;
    }
};

Buffer rifle(Cue& c) {
    Buffer b(c.frames(0.8f));
    Report shot{0.006f, 900, 0.05f, 70, 0.08f, 1};
    Svf tail;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.at(i), n = c.noise.white();
        b[i] = shot.sample(t, n, c.sr) +
               0.22f * tail.run(n, 350 + 1400 * decay(t, 0.3f), 0.7f, c.sr).low * hit(t, 0.02f, 0.22f);
    }
    // Slapback from the far side of the field, darker each time.
    Buffer echo = b;
    OnePole dark;
    for (float& s : echo) s = dark.low(s, 1500, c.sr);
    addAt(b, echo, c.frames(0.13f), 0.3f);
    addAt(b, echo, c.frames(0.29f), 0.12f);
    return finish(std::move(b), 0.88f, c);
}

// Automatic fire: seven rounds at about ten a second, each with a bolt clack, over a rolling tail.
Buffer ak47(Cue& c) {
    constexpr int kRounds = 7;
    constexpr float kFirst = 0.01f, kGap = 0.095f;
    std::vector<Report> rounds;
    std::array<Osc, kRounds> clack{};
    for (int k = 0; k < kRounds; ++k) {
        const float pitch = c.noise.uniform(0.9f, 1.1f);
        rounds.push_back({0.004f, 1500 * pitch, 0.025f, 90 * pitch, 0.04f, c.noise.uniform(0.85f, 1.0f)});
    }
    const float last = kFirst + kGap * static_cast<float>(kRounds - 1);
    Buffer b(c.frames(0.9f));
    Svf tail;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.at(i), n = c.noise.white();
        float x = 0;
        for (int k = 0; k < kRounds; ++k) {
            const float u = t - kFirst - kGap * static_cast<float>(k);
            if (u < 0 || u > 0.25f) continue;
            x += rounds[static_cast<size_t>(k)].sample(u, n, c.sr);
            x += 0.25f * sine(clack[static_cast<size_t>(k)].tick(2600, c.sr)) * decay(u - 0.03f, 0.0025f);
        }
        const float roll = (t < last ? 1.0f : decay(t - last, 0.12f)) * smooth01(t / 0.02f);
        b[i] = x + 0.3f * roll * tail.run(n, 700, 0.7f, c.sr).low;
    }
    return finish(std::move(b), 0.85f, c);
}

struct BlastShape {
    float dur, tau, cutLow, cutHigh, cutTau, boomLow, boomHigh, boomTau, crack, rumble;
    int debrisCount;
    float debris, debrisHz;
};

// A blast: noise through a closing low-pass, a falling sine boom, an initial crack, a brown
// rumble and scattered debris (shrapnel for a grenade, falling soil for a mine).
Buffer blast(Cue& c, const BlastShape& s) {
    Buffer b(c.frames(s.dur));
    Svf body;
    Osc boom;
    OnePole crack;
    float brown = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.at(i), n = c.noise.white();
        brown = 0.997f * brown + 0.03f * n;
        const float cutoff = s.cutLow + (s.cutHigh - s.cutLow) * decay(t, s.cutTau);
        b[i] = 1.2f * body.run(n, cutoff, 0.9f, c.sr).low * hit(t, 0.004f, s.tau) +
               sine(boom.tick(s.boomLow + (s.boomHigh - s.boomLow) * decay(t, 0.06f), c.sr)) * hit(t, 0.003f, s.boomTau) +
               s.crack * crack.low(n, 5000, c.sr) * decay(t, 0.012f) + s.rumble * brown * hit(t, 0.05f, 0.4f * s.dur);
    }
    for (int k = 0; k < s.debrisCount; ++k) {
        const float at = c.noise.uniform(0.12f, 0.85f * s.dur);
        const float gain = c.noise.uniform(0.3f, 1.0f) * s.debris * (1.0f - at / s.dur);
        Buffer bit(c.frames(0.012f));
        OnePole tone;
        for (size_t i = 0; i < bit.size(); ++i) bit[i] = tone.low(c.noise.white(), s.debrisHz, c.sr) * decay(c.at(i), 0.0025f);
        addAt(b, bit, c.frames(at), gain);
    }
    return finish(std::move(b), 0.88f, c);
}

Buffer grenade(Cue& c) { return blast(c, {1.2f, 0.2f, 300, 4500, 0.1f, 38, 110, 0.25f, 0.5f, 0.15f, 22, 1.2f, 6000}); }
Buffer landMine(Cue& c) { return blast(c, {1.4f, 0.33f, 160, 2200, 0.16f, 30, 80, 0.4f, 0.25f, 0.35f, 40, 1.5f, 2200}); }

// The nuke: a flash crack, a very deep boom (with its octave, so small speakers carry it), a
// long wavering rumble and the shock wave rolling past.
Buffer nuke(Cue& c) {
    Buffer b(c.frames(2.4f));
    Osc boom;
    OnePole flash;
    Svf rumble, wave;
    float brown = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.at(i), n = c.noise.white();
        brown = 0.997f * brown + 0.03f * n;
        const float p = boom.tick(20 + 50 * decay(t, 0.18f), c.sr);
        const float waver = 0.7f + 0.3f * sine(0.8f * t + 0.1f) * sine(2.3f * t);
        const float bump = (t - 0.75f) / 0.28f;
        b[i] = 0.4f * flash.low(n, 4000, c.sr) * decay(t, 0.02f) +
               (sine(p) + 0.35f * sine(2.0f * p)) * hit(t, 0.015f, 0.8f) +
               5.0f * rumble.run(brown, 140 + 900 * decay(t, 0.5f), 0.7f, c.sr).low * smooth01(t / 0.2f) * waver * decay(t, 1.0f) +
               0.35f * wave.run(n, 350, 0.8f, c.sr).band * std::exp(-bump * bump);
    }
    return finish(std::move(b), 0.88f, c);
}

// --- hazards and spells ---------------------------------------------------------------------

Buffer gasHiss(Cue& c) {
    Buffer b(c.frames(1.5f));
    Svf hiss;
    OnePole air;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.at(i), n = c.noise.white();
        const float swell = std::pow(smooth01(t / 0.8f), 1.5f);
        const float flutter = 1.0f + 0.12f * sine(7.3f * t) + 0.06f * sine(13.1f * t);
        b[i] = (hiss.run(n, 2200 + 3500 * smooth01(t / 1.2f), 0.9f, c.sr).band + 0.35f * air.high(n, 6000, c.sr)) * swell * flutter;
    }
    return finish(std::move(b), 0.6f, c);
}

// Glass: staggered high partials, each beating against a slightly detuned twin, over a fine crackle.
Buffer frost(Cue& c) {
    static constexpr float kPartials[] = {1568, 2093, 2489, 3136, 3729, 4699, 5588};
    constexpr size_t kCount = std::size(kPartials);
    std::array<float, kCount> onset{};
    for (size_t k = 0; k < kCount; ++k) onset[k] = 0.01f + 0.045f * static_cast<float>(k) + c.noise.uniform(0, 0.02f);
    std::array<Osc, kCount> tone{}, twin{};
    Buffer b(c.frames(1.0f));
    OnePole ice;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.at(i), n = c.noise.white();
        float x = 0.12f * ice.high(n, 5000, c.sr) * hit(t, 0.005f, 0.2f);
        for (size_t k = 0; k < kCount; ++k) {
            const float kf = static_cast<float>(k), f = kPartials[k] * (1.0f + 0.002f * kf);
            const float env = hit(t - onset[k], 0.004f, 0.45f - 0.04f * kf) / (1.0f + 0.25f * kf);
            const float shimmer = 1.0f + 0.25f * sine((8.0f + 1.3f * kf) * t);
            x += env * shimmer * (sine(tone[k].tick(f, c.sr)) + 0.6f * sine(twin[k].tick(f * 1.0047f, c.sr)));
        }
        b[i] = x;
    }
    return finish(std::move(b), 0.7f, c);
}

// A rising sparkle of FM bells on an A major seventh, with tiny high glints.
Buffer mage(Cue& c) {
    static constexpr float kNotes[] = {81, 85, 88, 92, 93, 97};
    constexpr size_t kCount = std::size(kNotes);
    std::array<Osc, kCount> carrier{}, mod{};
    struct Glint {
        float at, freq, gain;
        Osc osc;
    };
    std::vector<Glint> glints;
    for (int k = 0; k < 24; ++k)
        glints.push_back({c.noise.uniform(0.05f, 0.9f), c.noise.uniform(4500, 8500), c.noise.uniform(0.1f, 0.25f), {}});
    Buffer b(c.frames(1.1f));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.at(i);
        float x = 0;
        for (size_t k = 0; k < kCount; ++k) {
            const float u = t - 0.01f - 0.07f * static_cast<float>(k), f = midiHz(kNotes[k]);
            if (u < 0) continue;
            const float m = sine(mod[k].tick(2.0f * f, c.sr)) * 1.5f * decay(u, 0.12f) / kTwoPi;
            x += 0.8f * sine(carrier[k].tick(f, c.sr) + m) * hit(u, 0.003f, 0.28f);
        }
        for (Glint& g : glints) {
            const float u = t - g.at;
            if (u >= 0 && u < 0.03f) x += g.gain * sine(g.osc.tick(g.freq, c.sr)) * hit(u, 0.001f, 0.006f);
        }
        b[i] = x;
    }
    return finish(std::move(b), 0.7f, c);
}

// A whoosh whose resonance swirls round and round while it sinks, over a low pull.
Buffer vortex(Cue& c) {
    constexpr float kDur = 1.8f;
    Buffer b(c.frames(kDur));
    Osc swirl, pull;
    Svf air, body;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.at(i), x = t / kDur, n = c.noise.white();
        const float sp = swirl.tick(6.0f - 3.5f * x, c.sr);
        const float centre = 2600.0f * std::pow(220.0f / 2600.0f, x) * (1.0f + 0.4f * sine(sp));
        const float y = air.run(n, centre, 3.5f, c.sr).band + 0.3f * body.run(n, 0.5f * centre, 0.7f, c.sr).low;
        b[i] = y * smooth01(t / 0.35f) * (0.7f + 0.3f * sine(2.0f * sp + 0.25f)) +
               0.25f * sine(pull.tick(95.0f - 40.0f * x, c.sr)) * smooth01(t / 0.4f);
    }
    return finish(std::move(b), 0.75f, c);
}

// Someone carried off by the vortex: a whistle falling away with a breath on the same pitch.
Buffer vortexVictim(Cue& c) {
    constexpr float kDur = 0.8f;
    Buffer b(c.frames(kDur));
    Osc whistle;
    Svf breath;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.at(i), x = t / kDur, n = c.noise.white();
        const float f = 1900.0f * std::pow(330.0f / 1900.0f, std::pow(x, 1.3f)) * (1.0f + 0.02f * sine(6.5f * t));
        const float p = whistle.tick(f, c.sr);
        b[i] = (sine(p) + 0.15f * sine(2.0f * p) + 0.35f * breath.run(n, f, 5, c.sr).band) * smooth01(t / 0.04f) *
               (1.0f - 0.5f * x);
    }
    return finish(std::move(b), 0.5f, c);  // a steady tone: loud at a low peak
}

// An arc: a jittering buzz that flickers on and off, a sizzle and random crackles.
Buffer zap(Cue& c) {
    struct Shape {
        float dur, buzzHz, crackles;
    };
    static constexpr Shape kShapes[] = {{0.5f, 110, 140}, {0.6f, 80, 90}, {0.45f, 150, 220}};
    const Shape& s = kShapes[c.variant];
    Buffer b(c.frames(s.dur));
    Osc buzz;
    OnePole jitter, gateSmooth, crackleHp;
    Svf sizzle, clean;
    float gate = 1, nextFlip = 0, crackleEnv = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.at(i), n = c.noise.white();
        if (t >= nextFlip) {
            gate = gate > 0.5f ? 0.15f : 1.0f;
            nextFlip = t + c.noise.uniform(0.008f, 0.045f);
        }
        if (c.noise.uniform(0, 1) < s.crackles / c.sr) crackleEnv = c.noise.uniform(0.4f, 1.0f);
        crackleEnv *= std::exp(-1.0f / (0.0015f * c.sr));
        const float f = s.buzzHz * (1.0f + 0.25f * 20.0f * jitter.low(n, 30, c.sr));
        const float arc = (0.7f * std::tanh(3.0f * saw(buzz, f, c.sr)) + 0.35f * sizzle.run(n, 4500, 1.2f, c.sr).band) *
                          gateSmooth.low(gate, 200, c.sr);
        const float x = (arc + 0.45f * crackleEnv * crackleHp.high(n, 3000, c.sr)) * hit(t, 0.003f, 0.45f * s.dur);
        b[i] = clean.run(x, 150, 0.7f, c.sr).high;
    }
    return finish(std::move(b), 0.85f, c);  // crackle peaks: a higher peak for the same loudness
}

// --- signals and jingles --------------------------------------------------------------------

// A radio call: the squelch opens, "CQ" is keyed in beeps over faint static, the squelch closes.
Buffer morse(Cue& c) {
    constexpr std::string_view kPattern = "-.-. --.-";
    constexpr float kUnit = 0.065f, kLead = 0.1f, kRamp = 0.005f;
    std::vector<std::pair<float, float>> keyed;  // on intervals, seconds
    float at = kLead;
    for (char ch : kPattern) {
        if (ch == ' ') {
            at += 2 * kUnit;  // with the gap after the last element: three units between letters
            continue;
        }
        const float len = ch == '-' ? 3 * kUnit : kUnit;
        keyed.emplace_back(at, at + len);
        at += len + kUnit;
    }
    const float closeAt = at + 0.08f, dur = closeAt + 0.12f;
    Buffer b(c.frames(dur));
    Osc tone;
    Svf staticBand, squelch;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.at(i), n = c.noise.white();
        float key = 0;
        for (auto [on, off] : keyed) key = std::max(key, smooth01((t - on) / kRamp) * (1.0f - smooth01((t - off) / kRamp)));
        const float p = tone.tick(750, c.sr);
        const float burst = 0.35f * (hit(t - 0.005f, 0.003f, 0.03f) + hit(t - closeAt, 0.003f, 0.03f));
        b[i] = key * (sine(p) + 0.1f * sine(3.0f * p)) + 0.05f * staticBand.run(n, 1800, 0.6f, c.sr).band +
               burst * squelch.run(n, 2000, 0.8f, c.sr).band;
    }
    return finish(std::move(b), 0.4f, c);  // steady beeps: loud at a low peak
}

struct Note {
    float start, length, midi, gain;
};

struct Timbre {
    std::array<float, 7> harmonics;
    float vibrato;  // depth as a fraction of the pitch
    float droop;    // semitones the pitch sags over a note
};

// Notes of an additive instrument: a quick attack, a short settle, a held sustain with vibrato
// creeping in, and a release after the note's length.
Buffer jingle(Cue& c, const std::vector<Note>& notes, float dur, const Timbre& tb) {
    Buffer b(c.frames(dur));
    std::vector<Osc> osc(notes.size());
    auto level = [](float u) { return std::min(u / 0.012f, 0.75f + 0.25f * decay(u - 0.012f, 0.1f)); };
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.at(i);
        float x = 0;
        for (size_t k = 0; k < notes.size(); ++k) {
            const Note& nt = notes[k];
            const float u = t - nt.start;
            if (u < 0 || u > nt.length + 0.6f) continue;  // not begun, or released to silence
            const float vib = tb.vibrato * smooth01((u - 0.15f) / 0.2f) * sine(5.2f * u);
            const float f = midiHz(nt.midi + tb.droop * smooth01(u / nt.length)) * (1.0f + vib);
            const float env = u < nt.length ? level(u) : level(nt.length) * decay(u - nt.length, 0.08f);
            // sin(h x) by the recurrence sin(h x) = 2 cos(x) sin((h - 1) x) - sin((h - 2) x).
            const float angle = kTwoPi * osc[k].tick(f, c.sr), twoCos = 2.0f * std::cos(angle);
            float prev = 0, cur = std::sin(angle), y = 0;
            for (size_t h = 0; h < tb.harmonics.size() && static_cast<float>(h + 1) * f < 0.45f * c.sr; ++h) {
                y += tb.harmonics[h] * cur;
                const float next = twoCos * cur - prev;
                prev = cur;
                cur = next;
            }
            x += nt.gain * env * y;
        }
        b[i] = x;
    }
    return finish(std::move(b), 0.75f, c);
}

// Victory: a bright brass run up C major into a held chord.
Buffer win(Cue& c) {
    const std::vector<Note> notes = {{0.0f, 0.12f, 72, 1},  {0.13f, 0.12f, 76, 1},  {0.26f, 0.12f, 79, 1},
                                     {0.39f, 1.3f, 84, 1},  {0.39f, 1.3f, 79, 0.5f}, {0.39f, 1.3f, 76, 0.5f},
                                     {0.39f, 1.3f, 60, 0.4f}};
    return jingle(c, notes, 2.2f, {{1, 0.6f, 0.45f, 0.3f, 0.2f, 0.12f, 0.08f}, 0.004f, 0});
}

// Defeat: a soft reed stepping down C minor, ending on a sagging low chord.
Buffer lose(Cue& c) {
    const std::vector<Note> notes = {{0.0f, 0.3f, 67, 1},  {0.34f, 0.3f, 63, 1},    {0.68f, 0.3f, 60, 1},
                                     {1.02f, 1.1f, 55, 1}, {1.02f, 1.1f, 48, 0.5f}, {1.02f, 1.1f, 63, 0.35f}};
    return jingle(c, notes, 2.6f, {{1, 0, 0.3f, 0, 0.12f, 0, 0.05f}, 0.006f, -0.5f});
}

// --- the menu --------------------------------------------------------------------------------

// A blip: a sine gliding from f0 to f1 with a quick attack and a decay, with a touch of its octave.
Buffer blip(const Cue& c, float dur, float f0, float f1, float tau) {
    Buffer b(c.frames(dur));
    Osc o;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.at(i);
        const float p = o.tick(f0 + (f1 - f0) * smooth01(t / dur), c.sr);
        b[i] = hit(t, 0.002f, tau) * (sine(p) + 0.25f * sine(2.0f * p));
    }
    return b;
}

// A buzzy note for the refusals: two detuned saws through a low-pass, held, then released.
Buffer buzz(Cue& c, float dur, float freq, float held) {
    Buffer b(c.frames(dur));
    Osc a, z;
    OnePole lp;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = c.at(i);
        const float env = std::min(t / 0.008f, 1.0f) * (t < held ? 1.0f : decay(t - held, 0.03f));
        b[i] = env * lp.low(0.5f * (saw(a, freq, c.sr) + saw(z, freq * 1.012f, c.sr)), 1100, c.sr);
    }
    return b;
}

enum class MenuSound { Click, MainClick, Swipe, Close, AhAh, Error, Add, Remove };

// Short and soft, each its own gesture: a tick, a pop (two pitches), a swish, a falling pair, an
// "uh-uh", a low buzz, and a rising or falling blip for adding and removing.
Buffer menuSound(Cue& c, MenuSound m) {
    switch (m) {
        case MenuSound::Click: {
            Buffer b = blip(c, 0.06f, 2300, 1900, 0.012f);
            for (size_t i = 0; i < b.size(); ++i) b[i] += 0.4f * c.noise.white() * decay(c.at(i), 0.002f);
            return finish(std::move(b), 0.45f, c);
        }
        case MenuSound::MainClick:
            return finish(c.variant == 0 ? blip(c, 0.12f, 720, 520, 0.03f) : blip(c, 0.12f, 900, 660, 0.03f), 0.5f, c);
        case MenuSound::Swipe: {
            Buffer b(c.frames(0.22f));
            Svf f;
            for (size_t i = 0; i < b.size(); ++i) {
                const float u = c.at(i) / 0.22f;
                b[i] = std::sin(kPi * u) * f.run(c.noise.white(), 600 + 3200 * u, 2.0f, c.sr).band;
            }
            return finish(std::move(b), 0.35f, c);
        }
        case MenuSound::Close: {
            Buffer b(c.frames(0.18f));
            addAt(b, blip(c, 0.08f, 880, 880, 0.025f), 0, 1);
            addAt(b, blip(c, 0.1f, 587, 587, 0.03f), c.frames(0.07f), 1);
            return finish(std::move(b), 0.45f, c);
        }
        case MenuSound::AhAh: {
            Buffer b(c.frames(0.45f));
            addAt(b, buzz(c, 0.2f, 233, 0.14f), 0, 1);
            addAt(b, buzz(c, 0.24f, 196, 0.18f), c.frames(0.2f), 1);
            return finish(std::move(b), 0.45f, c);
        }
        case MenuSound::Error: return finish(buzz(c, 0.32f, 140, 0.22f), 0.45f, c);
        case MenuSound::Add: return finish(blip(c, 0.1f, 620, 930, 0.035f), 0.45f, c);
        case MenuSound::Remove: return finish(blip(c, 0.1f, 930, 620, 0.035f), 0.45f, c);
    }
    return {};
}

// --- names -----------------------------------------------------------------------------------

enum class Family {
    Punch, Kick, Pain, Death, Rifle, Ak47, Nuke, Explosion, Grenade, VortexVictim, Vortex, Gas,
    Cough, Frost, Mage, Morse, Lose, Win, Electric, UiClick, UiMainClick, UiSwipe, UiClose, UiAhAh, UiError,
    UiAdd, UiRemove
};

struct Prefix {
    std::string_view text;
    Family family;
};

// Longer prefixes before the shorter ones they start with.
constexpr Prefix kPrefixes[] = {
    {"vortex_victim", Family::VortexVictim}, {"vortexvictim", Family::VortexVictim}, {"vortex", Family::Vortex},
    {"punch", Family::Punch}, {"kick", Family::Kick}, {"pain", Family::Pain}, {"death", Family::Death},
    {"rifle", Family::Rifle}, {"ak47", Family::Ak47}, {"nuke", Family::Nuke}, {"explosion", Family::Explosion},
    {"landmine", Family::Explosion}, {"mine", Family::Explosion}, {"grenade", Family::Grenade},
    {"gas", Family::Gas}, {"cough", Family::Cough}, {"caugh", Family::Cough}, {"frost", Family::Frost},
    {"mage", Family::Mage}, {"morse", Family::Morse}, {"lose", Family::Lose}, {"win", Family::Win},
    {"electric", Family::Electric}, {"zap", Family::Electric}, {"thunder", Family::Electric},
    {"ui_click", Family::UiClick}, {"ui_main_click", Family::UiMainClick}, {"ui_swipe", Family::UiSwipe},
    {"ui_close", Family::UiClose}, {"ui_ahah", Family::UiAhAh}, {"ui_error", Family::UiError},
    {"ui_add", Family::UiAdd}, {"ui_remove", Family::UiRemove},
};

bool familyOf(const std::string& lower, Family& out) {
    for (const Prefix& p : kPrefixes)
        if (lower.compare(0, p.text.size(), p.text) == 0) {
            out = p.family;
            return true;
        }
    return false;
}

// The trailing number, 1-based ("cough_2" -> 2); 1 without one.
int trailingNumber(const std::string& s) {
    size_t i = s.size();
    while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))) --i;
    if (i == s.size() || s.size() - i > 6) return 1;
    return std::max(1, std::stoi(s.substr(i)));
}

// How many different sounds a family has; a higher number wraps round.
int variantsOf(Family f) {
    switch (f) {
        case Family::Punch:
        case Family::Kick:
        case Family::Death:
        case Family::UiMainClick: return 2;
        case Family::Pain:
        case Family::Cough:
        case Family::Electric: return 3;
        default: return 1;
    }
}

Buffer render(Family f, Cue& c) {
    switch (f) {
        case Family::Punch: return punch(c);
        case Family::Kick: c.variant += 2; return punch(c);
        case Family::Pain: return cry(c, false);
        case Family::Death: return cry(c, true);
        case Family::Rifle: return rifle(c);
        case Family::Ak47: return ak47(c);
        case Family::Nuke: return nuke(c);
        case Family::Explosion: return landMine(c);
        case Family::Grenade: return grenade(c);
        case Family::VortexVictim: return vortexVictim(c);
        case Family::Vortex: return vortex(c);
        case Family::Gas: return gasHiss(c);
        case Family::Cough: return cough(c);
        case Family::Frost: return frost(c);
        case Family::Mage: return mage(c);
        case Family::Morse: return morse(c);
        case Family::Lose: return lose(c);
        case Family::Win: return win(c);
        case Family::Electric: return zap(c);
        case Family::UiClick: return menuSound(c, MenuSound::Click);
        case Family::UiMainClick: return menuSound(c, MenuSound::MainClick);
        case Family::UiSwipe: return menuSound(c, MenuSound::Swipe);
        case Family::UiClose: return menuSound(c, MenuSound::Close);
        case Family::UiAhAh: return menuSound(c, MenuSound::AhAh);
        case Family::UiError: return menuSound(c, MenuSound::Error);
        case Family::UiAdd: return menuSound(c, MenuSound::Add);
        case Family::UiRemove: return menuSound(c, MenuSound::Remove);
    }
    return {};
}

// Each family's level in the battle's mix, as a share of its own peak. The cues that many units
// play at once (hits and cries of a melee, the coughs of a gas cloud's victims, the shots of a
// firing line, the zaps of a thunder caller's chain) add up on the eight voices, so they sit lower:
// a busy battle then peaks under -3 dBFS before the output limiter, which only guards (the mixer
// also staggers copies of one clip started together, SdlAudioDevice::kStaggerSeconds).
// Rare, single cues (blasts, the nuke, spells, the end jingles) and the menu keep their peak.
float mixLevel(Family f) {
    switch (f) {
        case Family::Punch:
        case Family::Kick: return 0.7f;
        case Family::Pain:
        case Family::Death: return 0.75f;
        case Family::Cough: return 0.56f;
        case Family::Rifle:
        case Family::Ak47: return 0.75f;
        case Family::Electric: return 0.7f;
        case Family::Gas: return 0.8f;
        default: return 1.0f;
    }
}

Buffer leveled(Family f, Buffer b) {
    const float k = mixLevel(f);
    if (k != 1.0f)
        for (float& s : b) s *= k;
    return b;
}

void putLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

}  // namespace

std::shared_ptr<const std::vector<float>> synthesizeCue(std::string_view clipName, int sampleRate) {
    if (sampleRate < 8000 || sampleRate > 192000)
        throw std::invalid_argument("client::synthesizeCue(\"" + std::string(clipName) + "\"): sample rate " +
                                    std::to_string(sampleRate) + " Hz outside 8000..192000");
    std::string lower(clipName);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    Family family{};
    if (!familyOf(lower, family)) return nullptr;
    const int variant = (trailingNumber(lower) - 1) % variantsOf(family);
    // Each family and variant has its own noise, so variants differ and repeat exactly.
    const auto seed = static_cast<uint32_t>(static_cast<uint32_t>(family) * 2654435761u ^
                                            (static_cast<uint32_t>(variant) * 40503u + 12345u));
    Cue cue{static_cast<float>(sampleRate), variant, Noise(seed)};
    return std::make_shared<const std::vector<float>>(leveled(family, render(family, cue)));
}

bool writeWav(const std::filesystem::path& path, const std::vector<float>& samples, int sampleRate) {
    if (sampleRate <= 0) return false;
    std::string out;
    const auto rate = static_cast<uint32_t>(sampleRate);
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.reserve(44 + samples.size() * 2);
    out += "RIFF";
    putLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4);        // format chunk size
    putLe(out, 1, 2);         // PCM
    putLe(out, 1, 2);         // mono
    putLe(out, rate, 4);
    putLe(out, rate * 2, 4);  // bytes per second
    putLe(out, 2, 2);         // bytes per frame
    putLe(out, 16, 2);        // bits per sample
    out += "data";
    putLe(out, dataBytes, 4);
    for (float s : samples) {
        const float clamped = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        const auto v = static_cast<int16_t>(std::lround(clamped * 32767.0f));
        putLe(out, static_cast<uint16_t>(v), 2);
    }
    return !engine::replaceFileAtomically(path, out);
}

}  // namespace client
