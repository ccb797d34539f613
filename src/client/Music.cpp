#include "client/Music.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "client/SoundMath.h"

namespace client {

namespace {

using namespace sound;
using Rng = sound::Xorshift;

// --- sound sources --------------------------------------------------------------------------

// A sine table with linear interpolation: a minute of several voices costs seconds with
// std::sin and a fraction of one with this.
class SineTable {
public:
    static constexpr int kSize = 4096;
    SineTable() {
        for (int i = 0; i <= kSize; ++i) table_[static_cast<size_t>(i)] = std::sin(kTwoPi * static_cast<float>(i) / kSize);
    }
    /// sin(2 pi cycles) for any cycles.
    float operator()(float cycles) const {
        // Taking off the floor leaves the fraction of a cycle, also for negative input: -0.75
        // becomes 0.25, p is 1024 and the result is table_[1024], the top of the sine.
        float p = (cycles - std::floor(cycles)) * kSize;
        auto i = static_cast<size_t>(p);
        // A tiny negative input can round to a whole cycle, making p 4096. The clamp then gives i
        // 4095 and f 1, which reads the extra last entry and stays inside the table.
        if (i >= static_cast<size_t>(kSize)) i = kSize - 1;
        const float f = p - static_cast<float>(i);
        return table_[i] + f * (table_[i + 1] - table_[i]);
    }

private:
    std::array<float, kSize + 1> table_{};
};
const SineTable& sineTable() {
    // Built on first use. C++ lets one thread build it while others wait, which matters because
    // tracks render in parallel; after that it is just read.
    static const SineTable t;
    return t;
}

// --- the score -------------------------------------------------------------------------------

enum class Instrument { Pad, Pluck, Bass, SynthBass, Flute, Lead, Bell, Kick, Snare, Hat, Crash };

struct Note {
    double start;  // seconds into the loop
    float length;  // seconds the key is held
    float pitch;   // MIDI note (drums ignore it)
    float velocity;
    Instrument instrument;
};

struct Style {
    const char* name;
    float bpm;
    int bars;
    int root;                 // MIDI note of the key's tonic, octave 3
    bool minor;
    std::array<int, 8> chords;  // scale degree of each bar's chord, cycling
    uint32_t seed;
    bool attack;
};

constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor{0, 2, 3, 5, 7, 8, 10};

// Pairs share key and chords: the attack track is the calm one's battle version.
constexpr Style kStyles[] = {
    {"calm0", 88, 28, 53, false, {0, 4, 5, 3, 0, 4, 3, 4}, 11u, false},    // F major, I V vi IV
    {"attack0", 138, 40, 53, true, {0, 5, 6, 4, 0, 5, 3, 4}, 12u, true},   // F minor, i VI VII v
    {"calm1", 80, 24, 57, true, {0, 5, 2, 6, 0, 3, 5, 4}, 21u, false},     // A minor, i VI III VII
    {"attack1", 146, 40, 57, true, {0, 3, 5, 4, 0, 5, 6, 4}, 22u, true},   // A minor, i iv VI v
};

class Composer {
public:
    explicit Composer(const Style& s) : s_(s), rng_(s.seed) {
        // calm0 at 88 bpm has beats of 0.682 s and bars of 2.727 s, so its 28 bars last 76.4 s.
        beat_ = 60.0 / s.bpm;
        bar_ = 4 * beat_;
    }
    // Good for one call, since the notes are moved out; loopSeconds still works afterwards. The
    // list isn't in time order, as the melody follows the last bar's drums. The renderer draws its
    // noise in list order, so reordering the notes changes the samples.
    std::vector<Note> compose() {
        for (int bar = 0; bar < s_.bars; ++bar) {
            const Section sec = sectionOf(bar);
            harmony(bar, sec);
            bass(bar, sec);
            drums(bar, sec);
        }
        melody();
        return std::move(notes_);
    }
    double loopSeconds() const { return bar_ * s_.bars; }

private:
    // Intro, two verses, a lifted middle, the closing verse; the last bar leads back to the first.
    enum class Section { Intro, Verse, Lift, Outro };
    // With 28 bars the body is 20 bars long and its third quarter, bars 14 to 18, is the lift;
    // bars 24 to 27 are the outro.
    Section sectionOf(int bar) const {
        if (bar < 4) return Section::Intro;
        if (bar >= s_.bars - 4) return Section::Outro;
        const int body = bar - 4, len = s_.bars - 8;
        return body >= len / 2 && body < len / 2 + len / 4 ? Section::Lift : Section::Verse;
    }
    const std::array<int, 7>& scale() const { return s_.minor ? kMinor : kMajor; }
    // The pitch of scale step `degree` above the tonic (any integer, octaves included).
    float pitchOf(int degree) const {
        // Plain division rounds toward zero, so negative degrees are rounded down by hand: -1
        // gives octave -1 and step 6, which in calm0 is 53 - 12 + 11 = 52, a semitone below the
        // tonic.
        const int oct = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
        const int idx = degree - oct * 7;
        return static_cast<float>(s_.root + 12 * oct + scale()[static_cast<size_t>(idx)]);
    }
    int chordOf(int bar) const { return s_.chords[static_cast<size_t>(bar % 8)]; }
    double at(int bar, double beats) const { return bar * bar_ + beats * beat_; }
    // Mind the units: start is in seconds, from at(), while beats is a length still to be
    // converted.
    void add(double start, double beats, float pitch, float vel, Instrument in) {
        notes_.push_back({start, static_cast<float>(beats * beat_), pitch, vel, in});
    }

    void harmony(int bar, Section sec) {
        const int c = chordOf(bar);
        // The pad holds the triad in the middle register for the whole bar.
        for (int k = 0; k < 3; ++k) add(at(bar, 0), 4, pitchOf(c + 2 * k) + 12, s_.attack ? 0.22f : 0.3f, Instrument::Pad);
        // Arpeggio over the chord: eighths in calm, sixteenths in battle.
        const int steps = s_.attack ? 16 : 8;
        const double len = 4.0 / steps;
        static constexpr int kUpDown[] = {0, 1, 2, 3, 4, 3, 2, 1};
        for (int i = 0; i < steps; ++i) {
            if (sec == Section::Intro && !s_.attack && i % 2 == 1 && bar < 2) continue;
            const int tone = kUpDown[i % 8];
            // Tones 0 to 4 become 0, 2, 4, 7 and 9 steps above the chord root: the triad, then its
            // root and third an octave up.
            const int deg = c + 2 * (tone % 3) + 7 * (tone / 3);
            const float accent = i % 4 == 0 ? 1.0f : 0.75f;
            add(at(bar, i * len), len * 1.5, pitchOf(deg) + 12, (s_.attack ? 0.16f : 0.2f) * accent,
                s_.attack ? Instrument::Pluck : Instrument::Bell);
        }
    }

    void bass(int bar, Section sec) {
        const float root = pitchOf(chordOf(bar)) - 12;
        const float fifth = pitchOf(chordOf(bar) + 4) - 12;
        if (!s_.attack) {
            if (sec == Section::Intro && bar < 2) return;
            add(at(bar, 0), 2.5, root, 0.55f, Instrument::Bass);
            add(at(bar, 2.5), 1, fifth, 0.4f, Instrument::Bass);
            add(at(bar, 3.5), 0.5, root, 0.35f, Instrument::Bass);
            return;
        }
        // Driving eighths, octave jumps on the off-beats.
        for (int i = 0; i < 8; ++i) {
            // One bar reads root, octave, root, octave, root, octave, root, fifth.
            const float p = (i % 2 == 1 && i != 7) ? root + 12 : (i == 7 ? fifth : root);
            add(at(bar, i * 0.5), 0.45, p, i % 2 == 0 ? 0.6f : 0.45f, Instrument::SynthBass);
        }
    }

    void drums(int bar, Section sec) {
        if (!s_.attack) {
            if (sec == Section::Intro && bar < 2) return;
            add(at(bar, 0), 0.5, 0, 0.7f, Instrument::Kick);
            add(at(bar, 2.5), 0.5, 0, 0.45f, Instrument::Kick);
            add(at(bar, 1), 0.5, 0, 0.3f, Instrument::Snare);
            add(at(bar, 3), 0.5, 0, 0.3f, Instrument::Snare);
            for (int i = 0; i < 8; ++i) add(at(bar, i * 0.5), 0.25, 0, i % 2 ? 0.12f : 0.2f, Instrument::Hat);
            return;
        }
        for (int i = 0; i < 4; ++i) add(at(bar, i), 0.5, 0, 0.9f, Instrument::Kick);
        if (bar % 2 == 1) add(at(bar, 3.75), 0.25, 0, 0.5f, Instrument::Kick);
        add(at(bar, 1), 0.5, 0, 0.75f, Instrument::Snare);
        add(at(bar, 3), 0.5, 0, 0.75f, Instrument::Snare);
        if (bar % 4 == 3) {  // a fill into the next phrase
            add(at(bar, 3.5), 0.25, 0, 0.5f, Instrument::Snare);
            add(at(bar, 3.75), 0.25, 0, 0.6f, Instrument::Snare);
        }
        for (int i = 0; i < 16; ++i) add(at(bar, i * 0.25), 0.2, 0, i % 4 == 2 ? 0.3f : 0.15f, Instrument::Hat);
        // With 40 bars, crashes fall on bars 0, 8, 16, 24 and 32, plus bar 20 inside the lift.
        if (bar % 8 == 0 || sec == Section::Lift) {
            if (bar % 8 == 0 || bar % 4 == 0) add(at(bar, 0), 2, 0, 0.45f, Instrument::Crash);
        }
    }

    // A two-bar motif per phrase, answered and varied: strong beats land on chord tones, the
    // line moves mostly by step, and each phrase ends on a long note.
    struct MotifNote {
        double beat;  // within the two bars
        double len;
        int step;     // scale steps above the chord root for the first bar's chord
    };
    std::vector<MotifNote> makeMotif() {
        // Each row adds up to four beats, one bar, and the zeros are padding that ends the row
        // early. A new row must keep that sum to fill its bar exactly.
        static constexpr std::array<std::array<double, 8>, 6> kRhythms{{
            {1, 0.5, 0.5, 1, 1, 0, 0, 0},
            {1.5, 0.5, 1, 1, 0, 0, 0, 0},
            {0.5, 0.5, 1, 0.5, 0.5, 1, 0, 0},
            {2, 1, 1, 0, 0, 0, 0, 0},
            {1, 1, 0.5, 0.5, 1, 0, 0, 0},
            {0.75, 0.25, 1, 1, 1, 0, 0, 0},
        }};
        std::vector<MotifNote> m;
        int step = 2 * rng_.below(3);  // start on a chord tone
        for (int half = 0; half < 2; ++half) {
            const auto& r = kRhythms[static_cast<size_t>(rng_.below(static_cast<int>(kRhythms.size())))];
            double beat = half * 4.0;
            for (double len : r) {
                if (len <= 0) break;
                if (half == 1 && beat + len >= 7.99) len = 8.0 - beat;
                m.push_back({beat, len, step});
                beat += len;
                // Leaving before the move means the second half starts on the step where the first
                // ended, and no random draw is spent. The small tolerance absorbs rounding in the
                // summed lengths.
                if (beat >= half * 4.0 + 4 - 1e-9) break;
                const int move = std::array<int, 7>{-2, -1, -1, 1, 1, 2, 0}[static_cast<size_t>(rng_.below(7))];
                step = std::clamp(step + move, -2, 9);
            }
        }
        return m;
    }

    void playMotif(const std::vector<MotifNote>& motif, int bar, int lift, float vel, bool vary) {
        for (size_t i = 0; i < motif.size(); ++i) {
            const MotifNote& n = motif[i];
            // Notes from beat 4 on belong to the second bar and are measured from that bar's
            // chord, so one motif follows the harmony wherever it is placed.
            const int b = bar + (n.beat >= 4 ? 1 : 0);
            const double beatInBar = n.beat - (n.beat >= 4 ? 4 : 0);
            int deg = chordOf(b) + n.step + lift;
            // On the beat, settle on the nearest chord tone of this bar's chord.
            const bool strong = std::fmod(beatInBar, 1.0) < 1e-6 && (beatInBar == 0 || beatInBar == 2 || n.len >= 1);
            if (strong) {
                // Distance above the chord root within an octave; adding 7 before the second %
                // turns negatives round, so -2 gives 5. Steps 1 and 3 move to a neighbouring chord
                // tone by coin toss, 0, 2 and 4 are chord tones already, and 5 and 6 are left as
                // they are.
                const int rel = ((deg - chordOf(b)) % 7 + 7) % 7;
                if (rel % 2 == 1 && rel != 5) deg += (rng_.chance(0.5f) ? 1 : -1);
            }
            // Replaces the pitch chosen above, lift included, with the chord root, or its octave
            // when the line was already high.
            if (vary && i + 1 == motif.size()) deg = chordOf(b) + (n.step > 3 ? 7 : 0);  // the answer comes home
            add(at(bar, n.beat), n.len * 0.92, pitchOf(deg) + 12, vel, s_.attack ? Instrument::Lead : Instrument::Flute);
        }
    }

    void melody() {
        // Drawn in this order from one generator, so swapping the motifs or adding one before them
        // changes the tune.
        const std::vector<MotifNote> a = makeMotif(), b = makeMotif(), c = makeMotif();
        // Phrases take two bars and stop before the final two, kept for the closing note: with 28
        // bars the last phrase starts at bar 24.
        for (int bar = 4; bar + 1 < s_.bars - 2; bar += 2) {
            const Section sec = sectionOf(bar);
            const int phrase = (bar - 4) / 2;
            const float vel = s_.attack ? 0.42f : 0.5f;
            // The phrase's first bar decides for both bars. In the lift, odd phrases sit two steps
            // higher; elsewhere the motifs run a, a varied, b, a varied.
            if (sec == Section::Lift)
                playMotif(c, bar, phrase % 2 ? 2 : 0, vel * 1.1f, phrase % 2 == 1);
            else
                playMotif(phrase % 4 == 2 ? b : a, bar, 0, vel, phrase % 2 == 1);
        }
        // The closing bars hold the tonic over the last chords, which lead back to the top.
        add(at(s_.bars - 2, 0), 6, pitchOf(7) + 12, 0.35f, s_.attack ? Instrument::Lead : Instrument::Flute);
    }

    // Held by reference, so the Style must outlive the Composer; those in kStyles do.
    const Style& s_;
    Rng rng_;
    double beat_ = 0.5, bar_ = 2;
    std::vector<Note> notes_;
};

// --- rendering ----------------------------------------------------------------------------------

class Renderer {
public:
    Renderer(size_t frames, float sr, uint32_t seed) : out_(frames, 0.0f), sr_(sr), noise_(seed) {}

    void play(const Note& n) {
        switch (n.instrument) {
            case Instrument::Kick: kick(n); break;
            case Instrument::Snare: snare(n); break;
            case Instrument::Hat: hat(n, 0.035f, 7000); break;
            case Instrument::Crash: hat(n, 0.6f, 5000); break;
            default: tone(n); break;
        }
    }
    Buffer& out() { return out_; }

private:
    // Tails wrap round the loop (no note is longer than the loop, so one subtraction does).
    void put(size_t i, float v) { out_[i < out_.size() ? i : i - out_.size()] += v; }
    // Rounds down to a frame. put takes off one loop length at most, so start plus tail must stay
    // under two loops.
    size_t startOf(const Note& n) const { return static_cast<size_t>(n.start * sr_); }

    void tone(const Note& n) {
        const SineTable& sin = sineTable();
        const float f = midiHz(n.pitch);
        // With sustain 1 the decay has no effect, so the pad and the flute, which set neither,
        // hold their level until the release.
        float attack = 0.005f, release = 0.08f, decayTau = 10.0f, sustain = 1.0f;
        switch (n.instrument) {
            case Instrument::Pad: attack = 0.5f, release = 0.6f; break;
            case Instrument::Pluck: decayTau = 0.18f, sustain = 0.0f, release = 0.05f; break;
            case Instrument::Bell: decayTau = 0.6f, sustain = 0.0f, release = 0.3f; break;
            case Instrument::Bass: attack = 0.01f, decayTau = 0.8f, sustain = 0.6f, release = 0.12f; break;
            case Instrument::SynthBass: attack = 0.004f, decayTau = 0.15f, sustain = 0.5f, release = 0.04f; break;
            case Instrument::Flute: attack = 0.06f, release = 0.18f; break;
            case Instrument::Lead: attack = 0.01f, decayTau = 0.5f, sustain = 0.7f, release = 0.08f; break;
            default: break;
        }
        // A note shorter than its attack is held until the attack is done, so the release starts
        // from a finished rise. Four release times then let the level fall to about 2% before the
        // cut.
        const float held = std::max(n.length, attack);
        const float total = held + 4 * release;
        const auto frames = static_cast<size_t>(total * sr_);
        const size_t start = startOf(n);
        // One draw sets the starting phases, so notes struck together don't line up. It comes from
        // the same noise sequence that snare and hat use.
        float p1 = noise_.white() * 0.5f + 0.5f, p2 = p1 * 0.7f, p3 = p1 * 0.3f, lp = 0;
        const float dt = 1.0f / sr_;
        // Envelopes and fades by running products: exp() once per note, not once per sample.
        const float decayStep = std::exp(-dt / decayTau), releaseStep = std::exp(-dt / release);
        const float brightStep = std::exp(-dt / 0.08f), cutStep = std::exp(-dt / 0.05f), bassCutStep = std::exp(-dt / 0.06f);
        float decayed = 1, released = 1, bright = 1, cutEnv = 1;
        for (size_t i = 0; i < frames; ++i) {
            const float t = static_cast<float>(i) * dt;
            float env;
            if (t < attack) {
                env = t / attack;
            } else {
                env = sustain + (1 - sustain) * decayed;
                decayed *= decayStep;
            }
            if (t > held) {
                env *= released;
                released *= releaseStep;
            }
            bright *= brightStep;
            float x = 0;
            switch (n.instrument) {
                case Instrument::Pad: {  // two detuned saws and a sine under them, darkened
                    // saw moves its own phase on, while sin just reads one, hence the separate
                    // advance for p3. Detuning by 0.4% either way makes a 440 Hz note beat about
                    // 3.5 times a second.
                    x = saw(p1, f * 0.996f) + saw(p2, f * 1.004f) + 0.8f * sin(p3);
                    advance(p3, f);
                    // A one-pole low-pass. Its share per sample is fixed, so the sound gets
                    // brighter at a higher sample rate.
                    lp += 0.06f * (x - lp);
                    x = 0.4f * lp;
                    break;
                }
                case Instrument::Bell:  // soft electric piano: a fundamental and a fading bright partial
                    // Whole multiples of p1 stay continuous when p1 wraps from 1 to 0; a
                    // fractional one would click.
                    x = sin(p1) + 0.35f * bright * sin(p1 * 3.0f) + 0.15f * sin(p1 * 2.0f);
                    advance(p1, f);
                    break;
                case Instrument::Pluck: {
                    x = saw(p1, f) * 0.5f + 0.5f * sin(p2);
                    advance(p2, f * 2);
                    cutEnv *= cutStep;
                    // The filter's share starts near 0.34 and falls towards 0.04, giving a bright
                    // start and a dull tail.
                    lp += (0.04f + 0.3f * cutEnv) * (x - lp);
                    x = lp;
                    break;
                }
                case Instrument::Bass: x = sin(p1) + 0.25f * sin(2 * p1), advance(p1, f); break;
                case Instrument::SynthBass: {
                    x = saw(p1, f);
                    cutEnv *= bassCutStep;
                    lp += (0.02f + 0.15f * cutEnv) * (x - lp);
                    x = 1.4f * lp + 0.5f * sin(p2);
                    advance(p2, f);
                    break;
                }
                case Instrument::Flute: {  // breathy sine with a delayed vibrato
                    // The table takes cycles, so 5.2f * t is a vibrato of 5.2 Hz; its depth grows
                    // to 0.6% of the pitch over 0.4 s.
                    const float vib = 1 + 0.006f * std::min(1.0f, t / 0.4f) * sin(5.2f * t);
                    x = sin(p1) + 0.12f * sin(2 * p1) + 0.03f * noise_.white();
                    advance(p1, f * vib);
                    break;
                }
                case Instrument::Lead: {  // a square-ish lead, filtered
                    const float vib = 1 + 0.004f * std::min(1.0f, t / 0.3f) * sin(6 * t);
                    x = square(p1, f * vib) + 0.6f * saw(p2, f * 1.003f);
                    lp += 0.18f * (x - lp);
                    x = 0.5f * lp;
                    break;
                }
                default: break;
            }
            put(start + i, n.velocity * env * x);
        }
    }
    void advance(float& phase, float f) const {
        // Wrapping keeps the phase small, since a growing float would lose the precision the pitch
        // depends on.
        phase += f / sr_;
        phase -= std::floor(phase);
    }
    float saw(float& phase, float f) const {
        // Gives the sample at the phase before moving on. polyBlep smooths the jump at the wrap,
        // which would otherwise alias.
        const float t = phase, dt = f / sr_;
        advance(phase, f);
        return 2 * t - 1 - polyBlep(t, dt);
    }
    float square(float& phase, float f) const {
        const float t = phase, dt = f / sr_;
        advance(phase, f);
        // The square jumps up at phase 0 and down at 0.5. Shifted by half, t2 is 0 at the second
        // jump, so the same correction serves it with the sign reversed.
        float t2 = t + 0.5f;
        t2 -= std::floor(t2);
        return (t < 0.5f ? 1.0f : -1.0f) + polyBlep(t, dt) - polyBlep(t2, dt);
    }

    void kick(const Note& n) {
        const SineTable& sin = sineTable();
        const auto frames = static_cast<size_t>(0.45f * sr_);
        const size_t start = startOf(n);
        float ph = 0;
        for (size_t i = 0; i < frames; ++i) {
            const float t = static_cast<float>(i) / sr_;
            // The pitch drops from 155 Hz towards 45, passing about 85 after 0.03 s.
            const float f = 45 + 110 * std::exp(-t / 0.03f);
            const float x = sin(ph) * std::exp(-t / 0.16f) * std::min(1.0f, t / 0.002f);
            advance(ph, f);
            put(start + i, n.velocity * 0.9f * x);
        }
    }
    void snare(const Note& n) {
        const SineTable& sin = sineTable();
        const auto frames = static_cast<size_t>(0.3f * sr_);
        const size_t start = startOf(n);
        float ph = 0, lp = 0, hp = 0;
        for (size_t i = 0; i < frames; ++i) {
            const float t = static_cast<float>(i) / sr_;
            const float w = noise_.white();
            lp += 0.5f * (w - lp);
            hp = w - lp;  // bright rattle
            const float x = 0.5f * (0.6f * lp + 0.7f * hp) * std::exp(-t / 0.07f) + 0.4f * sin(ph) * std::exp(-t / 0.04f);
            advance(ph, 190);
            put(start + i, n.velocity * x);
        }
    }
    void hat(const Note& n, float tau, float cutoff) {
        // The hat runs 6 x 0.035 = 0.21 s; the crash would take 3.6 s and is cut at 2.5, when
        // about 1.5% is left.
        const auto frames = static_cast<size_t>(std::min(6 * tau, 2.5f) * sr_);
        const size_t start = startOf(n);
        // Low-pass coefficient for the cutoff, about 0.25 for 7000 Hz at 32000; w - lp below keeps
        // what lies above it.
        const float a = std::exp(-kTwoPi * cutoff / sr_);
        float lp = 0;
        for (size_t i = 0; i < frames; ++i) {
            const float t = static_cast<float>(i) / sr_;
            const float w = noise_.white();
            lp = a * lp + (1 - a) * w;
            put(start + i, n.velocity * 0.35f * (w - lp) * std::exp(-t / tau));
        }
    }

    Buffer out_;
    float sr_;
    Rng noise_;
};

// What finishes a track once its notes are played, a slice of samples at a time (a page makes
// its tracks between frames): a feedback echo, run twice round the loop so the tail entering at
// the top is the one leaving at the end, mixed in; then the DC removed (around the loop), the
// peaks softened and the whole scaled to `peak`. The same sums in the same order as in one go.
class Mastering {
public:
    Mastering(Buffer& out, double delaySeconds, float sr, float feedback, float mix, float peak)
        : out_(out), n_(out.size()), d_(static_cast<size_t>(delaySeconds * sr)), feedback_(feedback), mix_(mix), peak_(peak) {
        if (d_ == 0 || d_ >= n_)
            phase_ = Phase::Mean;  // no echo
        else
            wet_.assign(n_, 0.0f);
    }

    /// Works through up to `samples` more samples (at least one); true once the track is done.
    bool advance(size_t samples) {
        size_t budget = std::max<size_t>(samples, 1);
        while (budget > 0 && phase_ != Phase::Done) {
            const size_t end = std::min(n_, i_ + budget);
            budget -= end - i_;
            switch (phase_) {
                case Phase::Echo:
                    for (; i_ < end; ++i_) {
                        const float back = wet_[i_ >= d_ ? i_ - d_ : i_ + n_ - d_];
                        lp_ += 0.35f * (back - lp_);  // each repeat a little darker
                        wet_[i_] = out_[i_] + feedback_ * lp_;
                    }
                    break;
                case Phase::Mix:
                    for (; i_ < end; ++i_) out_[i_] = (1 - mix_) * out_[i_] + mix_ * wet_[i_];
                    break;
                case Phase::Mean:
                    for (; i_ < end; ++i_) mean_ += out_[i_];
                    break;
                case Phase::Centre:
                    for (; i_ < end; ++i_) {
                        out_[i_] -= static_cast<float>(mean_);
                        pre_ = std::max(pre_, std::abs(out_[i_]));
                    }
                    break;
                case Phase::Soften:
                    for (; i_ < end; ++i_) {
                        out_[i_] = std::tanh(drive_ * out_[i_]);
                        m_ = std::max(m_, std::abs(out_[i_]));
                    }
                    break;
                case Phase::Scale:
                    for (; i_ < end; ++i_) out_[i_] *= peak_ / m_;
                    break;
                case Phase::Done: break;
            }
            if (i_ == n_) next();
        }
        return phase_ == Phase::Done;
    }

private:
    enum class Phase { Echo, Mix, Mean, Centre, Soften, Scale, Done };

    void next() {
        i_ = 0;
        switch (phase_) {
            case Phase::Echo:
                if (++pass_ == 2) phase_ = Phase::Mix;
                break;
            case Phase::Mix:
                wet_ = {};
                phase_ = Phase::Mean;
                break;
            case Phase::Mean:
                mean_ /= static_cast<double>(std::max<size_t>(1, n_));
                phase_ = Phase::Centre;
                break;
            case Phase::Centre:
                // Into the soft knee only at the loudest peaks: the mix keeps its dynamics.
                drive_ = pre_ > 0 ? 1.1f / pre_ : 1.0f;
                phase_ = Phase::Soften;
                break;
            case Phase::Soften: phase_ = m_ > 0 ? Phase::Scale : Phase::Done; break;
            case Phase::Scale:
            case Phase::Done: phase_ = Phase::Done; break;
        }
    }

    Buffer& out_;
    Buffer wet_;
    const size_t n_, d_;
    const float feedback_, mix_, peak_;
    Phase phase_ = Phase::Echo;
    size_t i_ = 0, pass_ = 0;
    float lp_ = 0, pre_ = 0, drive_ = 1, m_ = 0;
    double mean_ = 0;
};

const Style* styleOf(std::string_view name) {
    for (const Style& s : kStyles)
        if (name == s.name) return &s;
    return nullptr;
}

}  // namespace

std::vector<std::string> musicTrackNames() {
    std::vector<std::string> out;
    for (const Style& s : kStyles) out.emplace_back(s.name);
    return out;
}

struct MusicSynthesis::State {
    const Style& style;
    std::vector<Note> notes;
    Renderer renderer;
    float sampleRate;
    size_t next = 0;
    std::optional<Mastering> mastering;  // once the notes are played
};

namespace {
constexpr size_t kSamplesPerNote = 4096;  // the mastering's samples a note's share of advance() stands for
}  // namespace

MusicSynthesis::MusicSynthesis(std::string_view name, int sampleRate) {
    if (sampleRate < 8000 || sampleRate > 192000)
        throw std::invalid_argument("client::synthesizeMusic(\"" + std::string(name) + "\"): sample rate " +
                                    std::to_string(sampleRate) + " Hz outside 8000..192000");
    const Style* style = styleOf(name);
    if (!style) return;
    Composer composer(*style);
    std::vector<Note> notes = composer.compose();
    const auto sr = static_cast<float>(sampleRate);
    state_ = std::make_unique<State>(State{*style, std::move(notes),
                                           Renderer(static_cast<size_t>(composer.loopSeconds() * sr), sr, style->seed * 7919u), sr});
}

MusicSynthesis::~MusicSynthesis() = default;

bool MusicSynthesis::advance(size_t notes) {
    if (!state_) return true;
    State& s = *state_;
    notes = std::max<size_t>(notes, 1);
    for (; notes > 0 && s.next < s.notes.size(); --notes) s.renderer.play(s.notes[s.next++]);
    if (s.next < s.notes.size()) return false;
    if (!s.mastering) {
        if (notes == 0) return false;  // the mastering starts in the next call
        const double beat = 60.0 / s.style.bpm;
        s.mastering.emplace(s.renderer.out(), s.style.attack ? beat * 0.75 : beat * 1.5, s.sampleRate,
                            s.style.attack ? 0.25f : 0.4f, s.style.attack ? 0.2f : 0.3f, 0.75f);
    }
    if (!s.mastering->advance(notes * kSamplesPerNote)) return false;
    samples_ = std::make_shared<const std::vector<float>>(std::move(s.renderer.out()));
    state_.reset();
    return true;
}

std::shared_ptr<const std::vector<float>> synthesizeMusic(std::string_view name, int sampleRate,
                                                          const std::atomic<bool>* abandon) {
    MusicSynthesis track(name, sampleRate);
    while (!track.done()) {
        if (abandon && abandon->load(std::memory_order_relaxed)) return nullptr;
        track.advance(1);
    }
    return track.samples();
}

bool isMusicTrack(std::string_view name) { return styleOf(name) != nullptr; }

}  // namespace client
