/*
 * Draws a unit as a flat puppet of triangles, ellipses and thick lines, from its kind, pose and
 * colours. An animator's state and time become a Pose; rigFor turns that into joint angles,
 * bodyFor into joint positions, and the part functions lay shapes over each other from back to
 * front through Draw, which places them with Pen and colours them with Paint. The spider has its
 * own shape and skips the joints. The tables are constant and no state is kept between calls.
 * quantized and frameIndex cut poses down to numbered frames.
 */
#include "client/Figures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "battle/BattleView.h"
#include "platform/Animation.h"

namespace client {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// A name's place in this list is its kind number, which also indexes kSpecs and kKindColors. The
// three tables must keep one order: a kind put into the middle of one alone would shift the looks
// of the kinds after it.
constexpr const char* kKindNames[kKindCount] = {
    "karate", "heavy", "spear",      "hammer", "twoHanded", "knight",   "brute",    "hunter",
    "ak47",   "grenade", "gas",      "freezer", "thunder",  "mage",     "disruption", "vortex",
    "kamikazi", "landmine", "spider", "skeleton", "medik",  "airstrike"};

// --- kinds ------------------------------------------------------------------------------------

enum class Hat { Headband, NoseHelmet, Conical, Bald, Bandana, Plume, BruteBrow, WideBrim, Helmet, GasMask, Parka,
                 Pointed, Wizard, Jester, Hood, SunBand, Cap, Skull, NurseCap, Headset };
// Each weapon belongs to one drawing group: drawBlade, drawGun, the staffs of isStaff, or drawHeld
// for the rest. A value that no group knows ends in drawHeld's default and shows as a bare hand.
enum class Weapon { Fists, Mace, Spear, Warhammer, Greatsword, Sword, Club, Rifle, Assault, Grenade, Canister,
                    IceStaff, BoltStaff, OrbStaff, RingStaff, SwirlStaff, Dynamite, Shovel, RustySword, Medkit, Pistol };
enum class Style { Melee, Thrust, Kick, Gun, Throw, Cast };
// Bits to be joined with | in KindSpec::extras, so a new one must be a power of two not yet taken,
// the next being 8192.
enum Extra : unsigned {
    kShield = 1, kKiteShield = 2, kBelt = 4, kTank = 8, kCross = 16, kBandolier = 32, kVest = 64,
    kMinePack = 128, kRadio = 256, kRibs = 512, kBeard = 1024, kRobe = 2048, kLoincloth = 4096,
};

constexpr Rgba kSkin{238, 196, 156, 255};
constexpr Rgba kGreenSkin{118, 158, 84, 255};
constexpr Rgba kBone{236, 230, 210, 255};
constexpr Rgba kSteel{176, 182, 192, 255};
constexpr Rgba kWood{128, 86, 46, 255};
constexpr Rgba kDark{34, 32, 36, 255};
constexpr Rgba kIce{172, 222, 255, 255};

// What sets one kind's figure apart; the clothing colour comes with the FigureStyle instead. The
// build changes widths, not heights: torso and robe widen by it, arms and legs by its square root,
// so a brute at 1.50 has limbs about 1.22 times as thick.
struct KindSpec {
    float build;  // width relative to an average fighter
    Rgba skin;
    Hat hat;
    Weapon weapon;
    Style style;
    unsigned extras;
    Rgba accent;  // headgear and trim
};

constexpr KindSpec kSpecs[kKindCount] = {
    {1.00f, kSkin, Hat::Headband, Weapon::Fists, Style::Kick, kBelt, {214, 36, 36, 255}},                 // karate
    {1.35f, kSkin, Hat::NoseHelmet, Weapon::Mace, Style::Melee, kShield, kSteel},                         // heavy
    {1.00f, kSkin, Hat::Conical, Weapon::Spear, Style::Thrust, 0, {226, 200, 116, 255}},                  // spear
    {1.20f, kSkin, Hat::Bald, Weapon::Warhammer, Style::Melee, kBeard, {120, 74, 36, 255}},               // hammer
    {1.10f, kSkin, Hat::Bandana, Weapon::Greatsword, Style::Melee, kBelt, {160, 40, 44, 255}},            // twoHanded
    {1.15f, kSteel, Hat::Plume, Weapon::Sword, Style::Melee, kKiteShield, {206, 30, 34, 255}},            // knight
    {1.50f, kGreenSkin, Hat::BruteBrow, Weapon::Club, Style::Melee, kLoincloth, {112, 80, 50, 255}},      // brute
    {1.00f, kSkin, Hat::WideBrim, Weapon::Rifle, Style::Gun, 0, {112, 76, 40, 255}},                      // hunter
    {1.00f, kSkin, Hat::Helmet, Weapon::Assault, Style::Gun, kBandolier, {78, 94, 54, 255}},              // ak47
    {1.05f, kSkin, Hat::Helmet, Weapon::Grenade, Style::Throw, kBandolier, {96, 108, 60, 255}},           // grenade
    {1.10f, kSkin, Hat::GasMask, Weapon::Canister, Style::Throw, kTank, {232, 200, 40, 255}},             // gas
    {1.05f, kSkin, Hat::Parka, Weapon::IceStaff, Style::Cast, 0, {246, 250, 255, 255}},                   // freezer
    {1.00f, kSkin, Hat::Pointed, Weapon::BoltStaff, Style::Cast, kRobe, {40, 52, 150, 255}},              // thunder
    {1.00f, kSkin, Hat::Wizard, Weapon::OrbStaff, Style::Cast, kRobe | kBeard, {92, 40, 146, 255}},        // mage
    {1.00f, kSkin, Hat::Jester, Weapon::RingStaff, Style::Cast, kRobe, {250, 214, 70, 255}},              // disruption
    {1.10f, kDark, Hat::Hood, Weapon::SwirlStaff, Style::Cast, kRobe, {120, 226, 255, 255}},              // vortex
    {1.00f, kSkin, Hat::SunBand, Weapon::Dynamite, Style::Melee, kVest, {244, 244, 240, 255}},            // kamikazi
    {1.00f, kSkin, Hat::Cap, Weapon::Shovel, Style::Melee, kMinePack, {92, 82, 60, 255}},                 // landmine
    {1.00f, kDark, Hat::Skull, Weapon::Fists, Style::Melee, 0, {200, 30, 30, 255}},                       // spider
    {0.80f, kBone, Hat::Skull, Weapon::RustySword, Style::Melee, kRibs, {140, 92, 58, 255}},              // skeleton
    {1.00f, kSkin, Hat::NurseCap, Weapon::Medkit, Style::Melee, kCross, {222, 30, 30, 255}},              // medik
    {1.00f, kSkin, Hat::Headset, Weapon::Pistol, Style::Gun, kRadio, {62, 72, 52, 255}},                  // airstrike
};
// Must stay the place of "spider" in kKindNames, counted from 0: drawFigure, drawFrozenShell and
// drawKindIcon branch on it.
constexpr int kSpider = 18;

// Clothing colours, one hue or lightness per kind, so that two kinds never share one.
constexpr Rgba kKindColors[kKindCount] = {
    {244, 146, 44, 255},   // karate: orange gi
    {170, 70, 110, 255},   // heavy: plum armour
    {222, 196, 100, 255},  // spear: sand tunic
    {74, 84, 108, 255},    // hammer: smith's slate blue
    {184, 28, 56, 255},    // twoHanded: crimson
    {160, 176, 200, 255},  // knight: steel
    {150, 172, 58, 255},   // brute: lime hide
    {58, 160, 62, 255},    // hunter: forest green
    {46, 46, 52, 255},     // ak47: charcoal
    {96, 104, 40, 255},    // grenade: olive drab
    {238, 218, 30, 255},   // gas: hazmat yellow
    {110, 214, 246, 255},  // freezer: ice cyan
    {42, 70, 196, 255},    // thunder: royal blue
    {130, 50, 176, 255},   // mage: purple
    {234, 96, 176, 255},   // disruption: pink
    {26, 36, 58, 255},     // vortex: midnight
    {224, 56, 20, 255},    // kamikazi: flame red
    {118, 108, 150, 255},  // landmine: slate violet
    {40, 28, 30, 255},     // spider: black
    {232, 226, 206, 255},  // skeleton: bone
    {252, 252, 252, 255},  // medik: white
    {30, 138, 140, 255},   // airstrike: teal flight suit
};

// --- geometry in figure units -------------------------------------------------------------------

struct P {
    float x = 0, y = 0;  // x forward, y up; 1 = the standing height
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, float k) { return {a.x * k, a.y * k}; }
// Angle 0 gives (0, -1), straight down, and a quarter turn gives (1, 0), forward; small negative
// angles point behind the figure.
P dirOf(float angleFromDown) { return {std::sin(angleFromDown), -std::cos(angleFromDown)}; }
P rot90(P d) { return {-d.y, d.x}; }
float len(P a) { return std::sqrt(a.x * a.x + a.y * a.y); }

// Maps figure units onto pixels: mirrored for facing, turned about the feet for a fall.
struct Pen {
    // The pixel of the figure's origin on the ground. `s` is pixels per figure unit, `dir` is 1
    // facing right and -1 facing left, and `c` and `sn` are the cosine and sine of the fall angle.
    Vec2 feet;
    float s = 1, dir = 1, c = 1, sn = 0;
    Vec2 at(P p) const {
        // The turn comes before the mirroring, so a figure falls on its back whichever way it
        // faces. Screen y grows downward, hence the minus below. At 100 pixels a unit, facing left
        // with the feet at (200, 300), the point (0.1, 0.5) of a standing figure lands on (190,
        // 250).
        float x = p.x * c - p.y * sn, y = p.x * sn + p.y * c;
        return {feet.x + x * dir * s, feet.y - y * s};
    }
    float px(float units) const { return units * s; }
};

// Colour treatment shared by every part: frost on a frozen unit, a tint on icons, a hit's flash,
// or one solid colour (the outline pass).
struct Paint {
    bool frozen = false;
    Rgba tint{255, 255, 255, 255};
    float flash = 0;
    Rgba solid{0, 0, 0, 0};
    // Frost goes on first, the flash over it and the tint last, so the tint also colours what the
    // first two made. A tint channel of 255 leaves its channel as it is, since c * 255 / 255 is c
    // in int arithmetic.
    Rgba operator()(Rgba c) const {
        // An alpha above 0 in `solid` replaces the part's colour and skips the steps below, but
        // the part's own alpha still scales it, so a see-through part stays see-through in the
        // outline pass.
        if (solid.a) return {solid.r, solid.g, solid.b, static_cast<uint8_t>(solid.a * c.a / 255)};
        if (frozen) c = mix(c, kIce, 0.55f);
        if (flash > 0) c = mix(c, {255, 255, 255, c.a}, flash);
        return {static_cast<uint8_t>(c.r * tint.r / 255), static_cast<uint8_t>(c.g * tint.g / 255),
                static_cast<uint8_t>(c.b * tint.b / 255), static_cast<uint8_t>(c.a * tint.a / 255)};
    }
};

// Joins a batch, a pen and a paint so that the part functions can work in figure units and plain
// colours. It holds references, so the three must outlive it.
struct Draw {
    TriangleBatch& b;
    const Pen& pen;
    const Paint& paint;
    void limb(P a, P z, float w, Rgba col) const { b.segment(pen.at(a), pen.at(z), pen.px(w), paint(col)); }
    void taper(P a, P z, float wa, float wz, Rgba col) const {
        b.taper(pen.at(a), pen.at(z), pen.px(wa), pen.px(wz), paint(col));
    }
    void disc(P c, float r, Rgba col, int seg = 8) const { b.ellipse(pen.at(c), pen.px(r), pen.px(r), paint(col), seg); }
    // Only the centre follows the pen's turn. The radii stay along the screen's axes, so an oval
    // keeps its upright proportions on a fallen figure.
    void oval(P c, float rx, float ry, Rgba col, int seg = 8) const {
        b.ellipse(pen.at(c), pen.px(rx), pen.px(ry), paint(col), seg);
    }
    void tri(P a, P q, P r, Rgba col) const { b.triangle(pen.at(a), pen.at(q), pen.at(r), paint(col)); }
    void quad(P a, P q, P r, P s, Rgba col) const { b.quad(pen.at(a), pen.at(q), pen.at(r), pen.at(s), paint(col)); }
};

// --- poses ------------------------------------------------------------------------------------------

float ease(float t) {
    // The clamp lets callers divide by a part of the play and hold the end: ease(progress / 0.45f)
    // stays 1 from 0.45 on. The curve starts and ends slowly; 0.25 gives 0.156.
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
float lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
// `cycle` counts whole turns: 0.25 gives 1, 0.5 gives 0, 0.75 gives -1.
float wave(float cycle) { return std::sin(2 * kPi * cycle); }

// Joint angles and offsets of one frame; angles are from straight down, positive forward.
struct Rig {
    // The defaults are a fighter standing: the hip height equals the leg length in bodyFor. `fall`
    // is in radians and is not applied to the joints: drawFigure hands it to the Pen, which turns
    // the finished body.
    float lean = 0, hipY = 0.47f, jump = 0, fall = 0;
    float leg[2] = {-0.06f, 0.06f};   // back, front
    float lift[2] = {0, 0};           // foot raised off the ground
    float arm[2] = {-0.15f, 0.35f};   // back, front
    float push = 0;                   // weapon thrust along the facing
    float glow = 0;                   // caster's charge, 0..1
    bool flash = false;               // muzzle flash this frame
    bool thrown = false;              // the throwing item has left the hand
};

// One swing over `p` from 0 to 1: wind up behind until 0.35, strike to the front until 0.55, then
// settle. Neighbouring pieces share their end angles, -2.6 and 1.7, so the arm does not jump;
// halfway through the strike, at 0.45, it is at -0.45.
float swingAngle(float p) {
    if (p < 0.35f) return lerp(0.3f, -2.6f, ease(p / 0.35f));
    if (p < 0.55f) return lerp(-2.6f, 1.7f, (p - 0.35f) / 0.2f);
    return lerp(1.7f, 0.5f, (p - 0.55f) / 0.45f);
}

void attackRig(Rig& r, Style style, float p) {
    // This wide stance stays for the styles that do not set their own legs; Kick and Gun replace
    // it below.
    r.leg[0] = -0.32f;
    r.leg[1] = 0.32f;
    switch (style) {
        case Style::Melee:
        case Style::Throw:
            r.arm[1] = swingAngle(p);
            r.arm[0] = 0.5f;
            r.lean = p < 0.35f ? -0.1f : lerp(0.25f, 0.05f, (p - 0.35f) / 0.65f);
            // The item leaves the hand at 0.45, in the middle of the strike, and is back for the
            // last twentieth of the play.
            r.thrown = style == Style::Throw && p > 0.45f && p < 0.95f;
            break;
        case Style::Thrust:
            r.arm[1] = 1.45f;
            r.arm[0] = 1.2f;
            // Draws the weapon back by 0.12, drives it to 0.26 ahead by 0.55 and returns it to 0,
            // so the end joins the start. The lean is taken from this value, back with the pull
            // and forward with the lunge.
            r.push = p < 0.35f ? -0.12f * ease(p / 0.35f) : p < 0.55f ? lerp(-0.12f, 0.26f, (p - 0.35f) / 0.2f)
                                                                       : lerp(0.26f, 0.0f, (p - 0.55f) / 0.45f);
            r.lean = r.push * 0.8f;
            break;
        case Style::Kick: {
            // The share of the kick: up by 0.25, held until 0.6, down by 1. Fully raised the leg
            // is at 1.55, past the 1.0 at which bodyFor takes the foot off the ground; it passes
            // that once `k` is above 0.62.
            float k = p < 0.25f ? ease(p / 0.25f) : p < 0.6f ? 1.0f : 1.0f - ease((p - 0.6f) / 0.4f);
            r.leg[1] = lerp(0.1f, 1.55f, k);
            r.leg[0] = -0.1f;
            r.lean = -0.25f * k;
            r.arm[0] = 1.1f;
            r.arm[1] = 1.4f;
            break;
        }
        case Style::Gun: {
            // Recoil: strongest just after the shot at 0.3, gone by 0.45. The muzzle flash lasts
            // until 0.4, wide enough for two of the sixteenths that quantized rounds to, 5/16 and
            // 6/16.
            float kick = (p > 0.3f && p < 0.45f) ? 1.0f - (p - 0.3f) / 0.15f : 0.0f;
            r.arm[1] = 1.5f + 0.2f * kick;
            r.arm[0] = 1.3f + 0.2f * kick;
            r.lean = -0.06f * kick;
            r.flash = p > 0.3f && p < 0.4f;
            r.leg[0] = -0.2f;
            r.leg[1] = 0.2f;
            break;
        }
        case Style::Cast:
            // The arm rises within the first 0.3 and stays up, while the glow swells and fades
            // over the whole play, brightest at 0.5.
            r.arm[1] = lerp(0.4f, 2.5f, ease(p / 0.3f));
            r.arm[0] = 0.6f;
            r.glow = std::sin(kPi * std::clamp(p, 0.0f, 1.0f));
            r.lean = -0.05f;
            break;
    }
}

Rig rigFor(const Pose& pose, Style style) {
    // Attack and Die are driven by the progress, Idle, Run, Walk and Win by the cycle, and Block
    // and Crouch hold one still pose. Whatever a case leaves unset keeps the standing default.
    Rig r;
    const float s = wave(pose.cycle);
    switch (pose.action) {
        case Pose::Action::Idle: r.hipY += 0.008f * s; break;
        case Pose::Action::Run:
            // Legs and arms swing against each other: at a cycle of 0.25 the front leg is at 0.6
            // and the front arm at -0.4. A foot lifts while its leg is on the backward side, and
            // the absolute value in the jump makes the body bob twice a cycle.
            r.lean = 0.22f;
            r.leg[0] = -0.6f * s;
            r.leg[1] = 0.6f * s;
            r.lift[0] = std::max(0.0f, s) * 0.08f;
            r.lift[1] = std::max(0.0f, -s) * 0.08f;
            r.arm[0] = 0.7f * s;
            r.arm[1] = -0.7f * s + 0.3f;
            r.jump = 0.025f * std::fabs(s);
            break;
        case Pose::Action::Walk:
            r.lean = 0.05f;
            r.leg[0] = -0.32f * s;
            r.leg[1] = 0.32f * s;
            r.arm[0] = 0.35f * s;
            r.arm[1] = -0.35f * s + 0.2f;
            break;
        case Pose::Action::Attack: attackRig(r, style, pose.progress); break;
        case Pose::Action::Block:
            r.hipY = 0.41f;
            r.lean = -0.06f;
            r.leg[0] = -0.3f;
            r.leg[1] = 0.3f;
            r.arm[0] = 1.0f;
            r.arm[1] = 1.25f;
            break;
        case Pose::Action::Die:
            // The fall ends at a progress of 0.45, at 0.47 of a half turn or about 85 degrees, and
            // the body then lies still. The cap on Die in quantized relies on this.
            r.fall = ease(pose.progress / 0.45f) * kPi * 0.47f;
            r.arm[0] = 2.2f;
            r.arm[1] = 1.8f;
            r.leg[0] = -0.1f;
            r.leg[1] = 0.25f;
            break;
        case Pose::Action::Win:
            // The halved cycle under the absolute value gives one hop per cycle, with the peak of
            // 0.2 in its middle.
            r.jump = 0.2f * std::fabs(wave(pose.cycle * 0.5f));
            r.arm[0] = 2.7f + 0.25f * s;
            r.arm[1] = 2.9f - 0.25f * s;
            r.leg[0] = -0.15f;
            r.leg[1] = 0.15f;
            break;
        case Pose::Action::Crouch:
            r.hipY = 0.32f;
            r.lean = 0.3f;
            r.leg[0] = -0.35f;
            r.leg[1] = 0.45f;
            r.arm[0] = 0.9f;
            r.arm[1] = 1.1f;
            break;
    }
    return r;
}

// --- the humanoid -----------------------------------------------------------------------------------

// The body's joints for a rig (figure units, before the pen's fall turn).
struct Body {
    // Index 0 is the back limb and 1 the front one, as in Rig. `up` and `fwd` are unit vectors
    // along the leaning torso and across it; parts built from them tilt with the body.
    P hip, neck, head, shoulder, hands[2], feet[2], knees[2], up, fwd;
    float headR = 0.115f;
};

Body bodyFor(const Rig& r) {
    Body b;
    b.hip = {0, r.hipY + r.jump};
    b.up = {std::sin(r.lean), std::cos(r.lean)};
    b.fwd = {b.up.y, -b.up.x};
    b.neck = b.hip + b.up * 0.31f;
    b.head = b.neck + b.up * 0.125f;
    b.shoulder = b.neck - b.up * 0.035f;
    for (int i = 0; i < 2; ++i) {
        b.hands[i] = b.shoulder + dirOf(r.arm[i] + r.lean) * 0.29f;
        const float legLen = 0.47f;
        // The foot is put at ground level, raised just by the hop and its own lift, instead of at
        // the leg's true length below the hip, so a foot on the ground does not sink or float as
        // the hip moves.
        P foot{b.hip.x + std::sin(r.leg[i]) * legLen, r.jump + r.lift[i]};
        if (std::fabs(r.leg[i]) > 1.0f) foot = b.hip + dirOf(r.leg[i]) * legLen;  // a kick leaves the ground
        b.feet[i] = foot;
        P mid = (b.hip + foot) * 0.5f;
        float half = len(foot - b.hip) * 0.5f;
        // The knee is the corner of two half legs of 0.235 that must span hip to foot. Crouching,
        // the back foot is 0.358 from the hip, which gives a bend of 0.15. In a wide stance the
        // foot can be farther off than 0.47, and the max keeps the root from becoming NaN: the leg
        // is then drawn straight and a little longer.
        float bend = std::sqrt(std::max(0.0f, legLen * legLen * 0.25f - half * half));
        b.knees[i] = mid + P{bend, 0};
    }
    // The thrust moves the front hand along the facing, after both arms are placed, so the
    // shoulder and the back hand stay where they are.
    b.hands[1] = b.hands[1] + P{r.push, 0};
    return b;
}

struct Colors {
    Rgba body, legs, skin, accent, arm;
};

void drawLegs(const Draw& d, const KindSpec& k, const Body& b, const Colors& c, int i) {
    float w = 0.1f * std::sqrt(k.build);
    Rgba col = i == 0 ? shade(c.legs, 0.82f) : c.legs;
    if (k.extras & kRibs) w *= 0.6f;
    d.limb(b.hip, b.knees[i], w, col);
    d.limb(b.knees[i], b.feet[i], w * 0.9f, col);
    d.limb(b.feet[i], b.feet[i] + P{0.06f, 0}, w * 0.8f, shade(col, 0.6f));
}

void drawRobe(const Draw& d, const KindSpec& k, const Body& b, const Colors& c) {
    // The robe stands in for the legs. Its hem hangs midway between the feet and swings with the
    // stride: at full run the feet are 0.53 apart and the hem shifts by 0.16. The feet are drawn
    // last so that they show at the hem.
    float hw = 0.11f * k.build, bw = 0.17f * k.build;
    P footMid = (b.feet[0] + b.feet[1]) * 0.5f;
    float swing = (b.feet[1].x - b.feet[0].x) * 0.3f;
    d.quad(b.hip + P{-hw, 0.02f}, b.hip + P{hw, 0.02f}, P{footMid.x + bw + swing, footMid.y + 0.02f},
           P{footMid.x - bw + swing, footMid.y + 0.02f}, c.body);
    d.limb(P{footMid.x - bw + swing, footMid.y + 0.03f}, P{footMid.x + bw + swing, footMid.y + 0.03f}, 0.03f,
           c.accent);
    for (int i = 0; i < 2; ++i) d.oval(b.feet[i] + P{0.03f, 0.005f}, 0.045f, 0.02f, kDark, 6);
}

void drawTorso(const Draw& d, const KindSpec& k, const Body& b, const Colors& c) {
    float hw = 0.115f * k.build, sw = 0.145f * k.build;
    P hipL = b.hip - b.fwd * hw, hipR = b.hip + b.fwd * hw;
    P shL = b.neck - b.fwd * sw, shR = b.neck + b.fwd * sw;
    // Bare ribs replace the torso's surface and return early, so the belt, cross and other extras
    // below do not appear on such a kind. The ribs sit 0.155, 0.22 and 0.285 along the 0.31 from
    // hip to neck.
    if (k.extras & kRibs) {
        d.limb(b.hip, b.neck, 0.035f, c.body);
        for (int i = 1; i <= 3; ++i) {
            P at = b.hip + b.up * (0.09f + 0.065f * static_cast<float>(i));
            d.limb(at - b.fwd * 0.075f, at + b.fwd * 0.075f, 0.022f, c.body);
        }
        return;
    }
    d.quad(hipL, hipR, shR, shL, c.body);
    if (k.extras & kBelt) d.limb(hipL + b.up * 0.04f, hipR + b.up * 0.04f, 0.035f, kDark);
    if (k.extras & kLoincloth) d.quad(hipL, hipR, hipR - b.up * 0.1f + b.fwd * 0.02f, hipL - b.up * 0.12f, c.accent);
    if (k.extras & kBandolier) d.limb(shL + b.up * 0.01f, hipR + b.up * 0.06f, 0.035f, {90, 62, 32, 255});
    if (k.extras & kCross) {
        P m = b.hip + b.up * 0.19f + b.fwd * 0.02f;
        d.limb(m - b.up * 0.055f, m + b.up * 0.055f, 0.03f, c.accent);
        d.limb(m - b.fwd * 0.055f, m + b.fwd * 0.055f, 0.03f, c.accent);
    }
    if (k.extras & kVest)
        for (int i = -1; i <= 1; ++i) {
            P m = b.hip + b.up * 0.16f + b.fwd * (0.05f * static_cast<float>(i));
            d.limb(m - b.up * 0.07f, m + b.up * 0.07f, 0.035f, {200, 34, 30, 255});
        }
}

void drawBack(const Draw& d, const KindSpec& k, const Body& b, float time) {
    // The gear moves farther out for a wider build. drawHumanoid draws it first, so the body
    // covers its inner edge.
    P back = b.hip + b.up * 0.2f - b.fwd * (0.12f * k.build);
    if (k.extras & kTank) {
        d.oval(back - b.fwd * 0.04f, 0.06f, 0.13f, k.accent);
        d.limb(back + b.up * 0.13f, back + b.up * 0.17f, 0.03f, kDark);
    }
    if (k.extras & kMinePack) {
        d.oval(back - b.fwd * 0.05f, 0.03f, 0.1f, {58, 58, 52, 255});
        d.disc(back - b.fwd * 0.06f, 0.025f, {210, 40, 30, 255}, 6);
    }
    if (k.extras & kRadio) {
        d.quad(back - b.fwd * 0.1f - b.up * 0.1f, back - b.up * 0.1f, back + b.up * 0.1f,
               back - b.fwd * 0.1f + b.up * 0.1f, {70, 78, 60, 255});
        P tip = back - b.fwd * 0.08f + P{-0.05f, 0.55f};
        d.limb(back - b.fwd * 0.08f + b.up * 0.1f, tip, 0.015f, kDark);
        // `time` counts animation cycles, not seconds: the lamp is lit for the first half of each
        // cycle, and so in an icon, where the time is 0.
        if (std::fmod(time, 1.0f) < 0.5f) d.disc(tip, 0.025f, {255, 70, 40, 255}, 6);
    }
}

// A point on the head: `f` head radii forward, `u` up, turned with the body's lean.
struct Head {
    const Draw& d;
    P centre, fwd, up;
    float r;
    P at(float f, float u) const { return centre + fwd * (f * r) + up * (u * r); }
};

// Fighters' headgear; false for a hat of another group.
bool fighterHat(const Head& h, const KindSpec& k, const Colors& c, float time) {
    // A true return tells drawHead to stop trying the groups. Positions and widths are in head
    // radii, so headgear shrinks with a smaller head.
    switch (k.hat) {
        case Hat::Headband:
            h.d.limb(h.at(-1, 0.35f), h.at(1, 0.35f), h.r * 0.45f, k.accent);
            h.d.limb(h.at(-1, 0.35f), h.at(-1.9f, -0.2f + 0.15f * wave(time)), h.r * 0.3f, k.accent);
            return true;
        case Hat::NoseHelmet:
            h.d.oval(h.at(0, 0.35f), h.r * 1.1f, h.r * 0.8f, kSteel, 10);
            h.d.limb(h.at(0.7f, 0.3f), h.at(0.9f, -0.4f), h.r * 0.25f, shade(kSteel, 0.7f));
            return true;
        case Hat::Conical:
            h.d.tri(h.at(-2.0f, 0.45f), h.at(2.0f, 0.45f), h.at(0, 1.9f), k.accent);
            h.d.limb(h.at(-2.0f, 0.45f), h.at(2.0f, 0.45f), h.r * 0.2f, shade(k.accent, 0.7f));
            return true;
        case Hat::Bald:
            h.d.oval(h.at(0.35f, 0.55f), h.r * 0.35f, h.r * 0.12f, {255, 235, 210, 255}, 6);
            return true;
        case Hat::Bandana:
            h.d.oval(h.at(0, 0.45f), h.r * 1.02f, h.r * 0.6f, k.accent, 10);
            h.d.tri(h.at(-0.9f, 0.4f), h.at(-1.7f, 0.1f), h.at(-1.5f, -0.4f), k.accent);
            return true;
        case Hat::Plume:
            h.d.oval(h.at(0, 0.1f), h.r * 1.08f, h.r * 1.15f, kSteel, 10);
            h.d.limb(h.at(0.2f, 0.05f), h.at(1.05f, 0.05f), h.r * 0.22f, kDark);
            h.d.taper(h.at(0, 1.0f), h.at(-1.4f, 1.9f), h.r * 0.55f, h.r * 0.2f, k.accent);
            return true;
        case Hat::BruteBrow:
            h.d.limb(h.at(0.1f, 0.35f), h.at(1.05f, 0.3f), h.r * 0.35f, shade(c.skin, 0.6f));
            h.d.tri(h.at(0.85f, -0.1f), h.at(1.1f, -0.6f), h.at(0.55f, -0.5f), {250, 250, 235, 255});  // tusk
            return true;
        case Hat::SunBand:
            h.d.limb(h.at(-1, 0.35f), h.at(1, 0.35f), h.r * 0.45f, k.accent);
            h.d.disc(h.at(0.55f, 0.35f), h.r * 0.2f, {220, 30, 30, 255}, 6);
            return true;
        case Hat::Skull:
            h.d.disc(h.at(0.35f, 0.05f), h.r * 0.3f, kDark, 6);
            h.d.limb(h.at(0.35f, -0.65f), h.at(1.0f, -0.65f), h.r * 0.22f, kDark);
            return true;
        default: return false;
    }
}

// Gunners', throwers' and helpers' headgear; false for a hat of another group.
bool soldierHat(const Head& h, const KindSpec& k) {
    switch (k.hat) {
        case Hat::WideBrim:
            h.d.oval(h.at(0, 0.55f), h.r * 2.0f, h.r * 0.28f, k.accent, 10);
            h.d.oval(h.at(0, 0.9f), h.r * 0.85f, h.r * 0.5f, k.accent, 8);
            h.d.limb(h.at(-0.8f, 0.62f), h.at(0.8f, 0.62f), h.r * 0.18f, kDark);
            return true;
        case Hat::Helmet:
            h.d.oval(h.at(0, 0.45f), h.r * 1.2f, h.r * 0.85f, k.accent, 10);
            h.d.limb(h.at(-1.2f, 0.3f), h.at(1.3f, 0.3f), h.r * 0.25f, shade(k.accent, 0.7f));
            return true;
        case Hat::GasMask:
            h.d.disc(h.at(0.55f, 0.05f), h.r * 0.5f, {150, 200, 220, 255}, 8);
            h.d.disc(h.at(0.9f, -0.6f), h.r * 0.35f, kDark, 6);
            return true;
        case Hat::Parka:
            // Draw has no ring, so this goes to the batch directly and must apply the pen and the
            // paint itself; without them the rim would miss the outline colour and the frost. The
            // hood and two of the staffs do the same.
            h.d.b.ring(h.d.pen.at(h.centre), h.d.pen.px(h.r * 0.95f), h.d.pen.px(h.r * 1.35f), 1.0f, h.d.paint(k.accent), 10);
            return true;
        case Hat::Cap:
            h.d.oval(h.at(0, 0.5f), h.r * 1.05f, h.r * 0.6f, k.accent, 10);
            h.d.limb(h.at(0.6f, 0.35f), h.at(1.6f, 0.3f), h.r * 0.28f, shade(k.accent, 0.75f));
            return true;
        case Hat::NurseCap:
            h.d.quad(h.at(-0.8f, 0.55f), h.at(0.8f, 0.55f), h.at(0.6f, 1.25f), h.at(-0.6f, 1.25f), {250, 250, 250, 255});
            h.d.limb(h.at(0, 0.68f), h.at(0, 1.12f), h.r * 0.16f, k.accent);
            h.d.limb(h.at(-0.22f, 0.9f), h.at(0.22f, 0.9f), h.r * 0.16f, k.accent);
            return true;
        case Hat::Headset:
            h.d.oval(h.at(0, 0.4f), h.r * 1.05f, h.r * 0.65f, k.accent, 10);
            h.d.disc(h.at(-0.2f, -0.05f), h.r * 0.35f, kDark, 6);
            h.d.limb(h.at(-0.1f, -0.3f), h.at(0.9f, -0.5f), h.r * 0.12f, kDark);
            return true;
        default: return false;
    }
}

// Casters' hats and hoods.
void casterHat(const Head& h, const KindSpec& k, const Colors& c) {
    switch (k.hat) {
        case Hat::Pointed:
            // The tip is 3.2 head radii above the head's centre: for a standing figure 0.905 + 3.2
            // * 0.115 is about 1.27 standing heights, so the room given to a figure has to reach
            // well above its nominal height.
            h.d.tri(h.at(-1.1f, 0.4f), h.at(1.1f, 0.4f), h.at(-0.6f, 3.2f), k.accent);
            h.d.disc(h.at(-0.4f, 1.8f), h.r * 0.22f, {255, 236, 90, 255}, 5);
            return;
        case Hat::Wizard:
            h.d.oval(h.at(0, 0.5f), h.r * 1.8f, h.r * 0.28f, k.accent, 10);
            h.d.tri(h.at(-0.9f, 0.5f), h.at(0.9f, 0.5f), h.at(-0.9f, 2.9f), k.accent);
            return;
        case Hat::Jester:
            h.d.tri(h.at(-0.9f, 0.4f), h.at(0.1f, 0.5f), h.at(-1.9f, 1.7f), k.accent);
            h.d.tri(h.at(-0.1f, 0.5f), h.at(0.95f, 0.4f), h.at(1.6f, 1.8f), {200, 60, 160, 255});
            h.d.disc(h.at(-1.9f, 1.7f), h.r * 0.25f, {255, 255, 255, 255}, 5);
            h.d.disc(h.at(1.6f, 1.8f), h.r * 0.25f, {255, 255, 255, 255}, 5);
            return;
        case Hat::Hood:
            h.d.b.ring(h.d.pen.at(h.centre + h.up * (h.r * 0.15f)), h.d.pen.px(h.r * 0.9f), h.d.pen.px(h.r * 1.4f),
                       1.05f, h.d.paint(shade(c.body, 0.85f)), 10);
            h.d.tri(h.at(-0.9f, 1.0f), h.at(0.6f, 1.2f), h.at(-0.6f, 2.1f), shade(c.body, 0.85f));
            return;
        default: return;
    }
}

// The face looks forward: an eye on the facing side, none under a visor, a mask or in a skull,
// a glow inside a hood.
Rgba eyeOf(const KindSpec& k) {
    if (k.hat == Hat::Plume || k.hat == Hat::GasMask || k.hat == Hat::Skull) return {0, 0, 0, 0};
    return k.hat == Hat::Hood ? k.accent : kDark;
}

void drawHead(const Draw& d, const KindSpec& k, const Body& b, const Colors& c, float time) {
    const Head h{d, b.head, b.fwd, b.up, b.headR * (k.hat == Hat::BruteBrow ? 0.85f : 1.0f)};
    Rgba skin = k.hat == Hat::Hood ? kDark : (k.hat == Hat::GasMask || k.hat == Hat::Plume) ? c.body : c.skin;
    d.disc(h.centre, h.r, skin, 10);
    // The groups are tried in turn and the first that knows the hat draws it. casterHat comes last
    // and draws nothing for a hat that it does not list.
    if (!fighterHat(h, k, c, time) && !soldierHat(h, k)) casterHat(h, k, c);
    if (Rgba eye = eyeOf(k); eye.a) d.disc(h.at(0.55f, 0.05f), h.r * 0.2f, eye, 5);
    if (k.extras & kBeard) d.tri(h.at(0.1f, -0.2f), h.at(1.0f, -0.3f), h.at(0.45f, -1.7f), {236, 236, 230, 255});
}

void drawShield(const Draw& d, const KindSpec& k, const Body& b, const Colors& c, Rgba team) {
    // The shield hangs on the front hand, the weapon's own, at offsets that ignore the lean. It is
    // drawn before the front arm and the weapon, which therefore lie over it.
    P hand = b.hands[1];
    if (k.extras & kShield) {
        d.oval(hand + P{0.06f, 0.02f}, 0.12f, 0.17f, kWood, 10);
        d.disc(hand + P{0.06f, 0.02f}, 0.045f, kSteel, 6);
    }
    if (k.extras & kKiteShield) {
        P top = hand + P{0.06f, 0.14f};
        d.quad(top + P{-0.08f, 0}, top + P{0.08f, 0}, top + P{0.05f, -0.16f}, top + P{-0.05f, -0.16f}, c.body);
        d.tri(top + P{-0.05f, -0.16f}, top + P{0.05f, -0.16f}, top + P{0, -0.28f}, c.body);
        d.limb(top + P{0, -0.02f}, top + P{0, -0.24f}, 0.03f, team);
        d.limb(top + P{-0.06f, -0.08f}, top + P{0.06f, -0.08f}, 0.03f, team);
    }
}

// How a weapon sits in the front hand: the hand, the arm's direction (shoulder to hand), the
// direction a held blade stands in (across the forearm) and the facing.
struct Grip {
    P hand, arm, blade, fwd{1, 0};
    explicit Grip(const Body& b) : hand(b.hands[1]) {
        // Scaled to length 1; the max avoids a division by 0 if hand and shoulder meet.
        arm = (hand - b.shoulder) * (1.0f / std::max(0.01f, len(hand - b.shoulder)));
        // An arm hanging straight down holds the blade forward, and an arm stretched forward holds
        // it upright.
        blade = rot90(arm);
    }
};

// Swung and thrust weapons; false for a weapon of another group.
bool drawBlade(const Draw& d, const KindSpec& k, const Grip& g) {
    const P hand = g.hand, arm = g.arm, blade = g.blade;
    switch (k.weapon) {
        case Weapon::Mace:
            d.limb(hand - blade * 0.04f, hand + blade * 0.26f, 0.03f, kWood);
            d.disc(hand + blade * 0.28f, 0.06f, kSteel, 8);
            return true;
        case Weapon::Spear:
            // The spear follows the facing instead of the arm, so it stays level while the thrust
            // slides it.
            d.limb(hand - g.fwd * 0.42f, hand + g.fwd * 0.5f, 0.025f, kWood);
            d.tri(hand + g.fwd * 0.48f + P{0, 0.035f}, hand + g.fwd * 0.48f - P{0, 0.035f}, hand + g.fwd * 0.62f, kSteel);
            return true;
        case Weapon::Warhammer:
            d.limb(hand - blade * 0.08f, hand + blade * 0.4f, 0.03f, kWood);
            d.limb(hand + blade * 0.4f - arm * 0.09f, hand + blade * 0.4f + arm * 0.09f, 0.11f, shade(kSteel, 0.8f));
            return true;
        case Weapon::Greatsword:
            d.taper(hand + blade * 0.05f, hand + blade * 0.62f, 0.055f, 0.02f, {220, 226, 236, 255});
            d.limb(hand + blade * 0.05f - arm * 0.08f, hand + blade * 0.05f + arm * 0.08f, 0.03f, {190, 150, 60, 255});
            return true;
        case Weapon::Sword:
        case Weapon::RustySword: {
            Rgba steel = k.weapon == Weapon::Sword ? Rgba{222, 228, 238, 255} : Rgba{150, 110, 80, 255};
            d.taper(hand + blade * 0.04f, hand + blade * 0.38f, 0.04f, 0.015f, steel);
            d.limb(hand + blade * 0.04f - arm * 0.06f, hand + blade * 0.04f + arm * 0.06f, 0.025f, kDark);
            return true;
        }
        case Weapon::Club:
            d.taper(hand - blade * 0.04f, hand + blade * 0.45f, 0.04f, 0.1f, kWood);
            d.disc(hand + blade * 0.38f + arm * 0.05f, 0.02f, kBone, 4);
            return true;
        case Weapon::Shovel:
            d.limb(hand - blade * 0.05f, hand + blade * 0.36f, 0.025f, kWood);
            d.quad(hand + blade * 0.34f - arm * 0.05f, hand + blade * 0.34f + arm * 0.05f,
                   hand + blade * 0.48f + arm * 0.035f, hand + blade * 0.48f - arm * 0.035f, kSteel);
            return true;
        default: return false;
    }
}

// Guns, with the flash at the muzzle in the frame of a shot; false for a weapon of another group.
bool drawGun(const Draw& d, const KindSpec& k, const Grip& g, bool flash) {
    const P hand = g.hand, fwd = g.fwd;
    // The flash sits 0.04 past the end of the barrel: 0.36 suits the assault gun's 0.32, and the
    // other two set their own.
    float muzzle = 0.36f;
    switch (k.weapon) {
        case Weapon::Rifle:
            d.limb(hand - fwd * 0.2f, hand + fwd * 0.42f, 0.028f, kDark);
            d.limb(hand - fwd * 0.22f, hand + fwd * 0.05f, 0.05f, kWood);
            muzzle = 0.46f;
            break;
        case Weapon::Assault:
            d.limb(hand - fwd * 0.15f, hand + fwd * 0.32f, 0.05f, kDark);
            d.taper(hand + fwd * 0.06f, hand + fwd * 0.1f + P{0.04f, -0.13f}, 0.045f, 0.035f, kDark);
            break;
        case Weapon::Pistol:
            d.limb(hand - fwd * 0.02f, hand + fwd * 0.14f, 0.04f, kDark);
            muzzle = 0.18f;
            break;
        default: return false;
    }
    if (flash) {
        P m = hand + fwd * muzzle;
        d.tri(m + P{0, 0.05f}, m + P{0.14f, 0}, m + P{0, -0.05f}, {255, 236, 120, 255});
        d.disc(m, 0.035f, {255, 250, 210, 255}, 6);
    }
    return true;
}

// A caster's staff, its head glowing while it casts.
void drawStaff(const Draw& d, const KindSpec& k, const Grip& g, float glow) {
    // The staff keeps one nearly upright slant whatever the arm's angle, reaching 0.3 above and
    // below the hand, so it rises with the hand without tilting.
    const P top = g.hand + P{0.02f, 0.3f}, orb = top + P{0, 0.05f};
    d.limb(g.hand - P{0.02f, 0.3f}, top, 0.028f, kWood);
    switch (k.weapon) {
        case Weapon::IceStaff:
            d.quad(top + P{0, -0.06f}, top + P{0.05f, 0.04f}, top + P{0, 0.14f}, top + P{-0.05f, 0.04f},
                   {150, 230, 255, 255});
            break;
        case Weapon::BoltStaff:
            d.tri(top + P{-0.03f, 0.14f}, top + P{0.05f, 0.05f}, top + P{-0.01f, 0.03f}, {255, 230, 60, 255});
            d.tri(top + P{0.02f, 0.05f}, top + P{-0.05f, -0.06f}, top + P{0.04f, 0.0f}, {255, 230, 60, 255});
            break;
        case Weapon::OrbStaff: d.disc(top + P{0, 0.04f}, 0.05f, {214, 120, 255, 255}, 8); break;
        case Weapon::RingStaff:
            d.b.ring(d.pen.at(orb), d.pen.px(0.035f), d.pen.px(0.06f), 1.0f, d.paint({255, 120, 200, 255}), 8);
            break;
        default: d.b.ring(d.pen.at(orb), d.pen.px(0.02f), d.pen.px(0.06f), 0.6f, d.paint(k.accent), 8); break;
    }
    // The halo goes over the staff's head and grows to a radius of 0.095 at full charge; a glow of
    // 0.05 or less is left out.
    if (glow > 0.05f)
        d.disc(orb, 0.045f + 0.05f * glow, fade(k.weapon == Weapon::IceStaff ? kIce : k.accent, 0.45f), 10);
}

// What else a hand holds: fists, something to throw (gone once thrown), the medic's bag.
void drawHeld(const Draw& d, const KindSpec& k, const Grip& g, bool thrown, float time) {
    const P hand = g.hand;
    switch (k.weapon) {
        case Weapon::Grenade:
            if (!thrown) d.disc(hand, 0.05f, {70, 96, 50, 255}, 8);
            break;
        case Weapon::Canister:
            if (!thrown) d.oval(hand, 0.045f, 0.07f, {150, 170, 40, 255}, 8);
            break;
        case Weapon::Dynamite:
            if (thrown) break;
            d.limb(hand - g.blade * 0.05f, hand + g.blade * 0.12f, 0.05f, {200, 34, 30, 255});
            // Seven flickers a cycle, the spark lit for 60 percent of each.
            if (std::fmod(time * 7.0f, 1.0f) < 0.6f) d.disc(hand + g.blade * 0.16f, 0.03f, {255, 220, 60, 255}, 5);
            break;
        case Weapon::Medkit:
            d.quad(hand + P{-0.07f, -0.02f}, hand + P{0.07f, -0.02f}, hand + P{0.07f, -0.12f},
                   hand + P{-0.07f, -0.12f}, {250, 250, 250, 255});
            d.limb(hand + P{0, -0.035f}, hand + P{0, -0.105f}, 0.02f, k.accent);
            d.limb(hand + P{-0.035f, -0.07f}, hand + P{0.035f, -0.07f}, 0.02f, k.accent);
            break;
        default: d.disc(hand, 0.035f, k.skin, 6); break;
    }
}

bool isStaff(Weapon w) {
    // Must list the weapons drawStaff has heads for; one left out would go to drawHeld and show as
    // an empty hand.
    return w == Weapon::IceStaff || w == Weapon::BoltStaff || w == Weapon::OrbStaff || w == Weapon::RingStaff ||
           w == Weapon::SwirlStaff;
}

// The weapon in the front hand.
void drawWeapon(const Draw& d, const KindSpec& k, const Body& b, const Rig& r, float time) {
    const Grip g(b);
    // A group returns false, with nothing drawn, for a weapon it does not know, so at most one of
    // them draws and the rest goes to a staff or the hand.
    if (drawBlade(d, k, g) || drawGun(d, k, g, r.flash)) return;
    if (isStaff(k.weapon))
        drawStaff(d, k, g, r.glow);
    else
        drawHeld(d, k, g, r.thrown, time);
}

void drawMarkers(const Draw& d, const Body& b, const FigureStyle& st) {
    if (st.markerCount <= 0) return;
    // Marker 0 floats over the head; the others sit on the shoulders.
    P top = b.head + b.up * (b.headR + 0.16f);
    d.quad(top + P{0, -0.08f}, top + P{0.075f, 0}, top + P{0, 0.08f}, top + P{-0.075f, 0}, kDark);
    d.quad(top + P{0, -0.055f}, top + P{0.05f, 0}, top + P{0, 0.055f}, top + P{-0.05f, 0}, st.markers[0]);
    // The second bound holds the index to 2 whatever `markerCount` says, so two shoulder marks are
    // the most drawn.
    for (int i = 1; i < st.markerCount && i < 3; ++i) {
        P sh = b.shoulder + b.fwd * (i == 1 ? 0.07f : -0.07f);
        d.oval(sh, 0.055f, 0.035f, st.markers[i], 6);
    }
}

void drawHumanoid(const Draw& d, const KindSpec& k, const Rig& r, const FigureStyle& st, float time) {
    Body b = bodyFor(r);
    Colors c{st.body, shade(st.body, 0.72f), k.skin, k.accent, shade(st.body, 0.9f)};
    if (k.hat == Hat::Plume) c.skin = st.body;  // a knight shows no skin
    float armW = 0.08f * std::sqrt(k.build) * ((k.extras & kRibs) ? 0.6f : 1.0f);
    Rgba handCol = (k.extras & kRibs) ? kBone : k.skin;

    // Later shapes cover earlier ones, so the order of these calls is the depth of the parts. The
    // back gear and back arm go first, then legs or robe, torso and head, then the shield, the
    // front arm and its weapon, with the markers over everything.
    drawBack(d, k, b, time);
    d.limb(b.shoulder, b.hands[0], armW, shade(c.arm, 0.8f));
    d.disc(b.hands[0], armW * 0.6f, shade(handCol, 0.85f), 5);
    if (k.extras & kRobe) {
        drawRobe(d, k, b, c);
    } else {
        drawLegs(d, k, b, c, 0);
        drawLegs(d, k, b, c, 1);
    }
    drawTorso(d, k, b, c);
    drawHead(d, k, b, c, time);
    bool twoHanded = k.style == Style::Gun || k.weapon == Weapon::Warhammer || k.weapon == Weapon::Greatsword;
    if (k.extras & (kShield | kKiteShield)) drawShield(d, k, b, c, st.markerCount ? st.markers[0] : c.accent);
    d.limb(b.shoulder, b.hands[1], armW, c.arm);
    drawWeapon(d, k, b, r, time);
    // The weapon lies over the end of the arm, so the hand is drawn round the grip here. It is
    // left out once the body has turned 0.3 radians in its fall.
    if (twoHanded && r.fall < 0.3f) d.disc(b.hands[1], armW * 0.6f, handCol, 5);
    drawMarkers(d, b, st);
}

// --- the spider ----------------------------------------------------------------------------------------

void drawSpider(const Draw& d, const Pose& pose, const FigureStyle& st, const Rgba eyes) {
    // The spider is posed from the Pose directly, without a Body; of the Rig just the fall reaches
    // it, through the pen.
    const bool dead = pose.action == Pose::Action::Die;
    const bool moving = pose.action == Pose::Action::Run || pose.action == Pose::Action::Walk;
    const float s = moving ? wave(pose.cycle) : 0.0f;
    const bool guard = pose.action == Pose::Action::Block, low = guard || pose.action == Pose::Action::Crouch;
    // Rises and falls once over an attack, with the peak in its middle; a guarding spider holds it
    // at 0.7. It lifts the head by up to 0.15 and the front feet by up to 0.35.
    const float strike = pose.action == Pose::Action::Attack ? std::sin(kPi * pose.progress) : guard ? 0.7f : 0.0f;
    // Crouching (and guarding) presses the body down between the knees.
    const float jump = pose.action == Pose::Action::Win ? 0.2f * std::fabs(wave(pose.cycle * 0.5f)) : low ? -0.14f : 0.0f;
    const P body{-0.12f, 0.42f + jump}, head{0.28f, 0.36f + jump + 0.15f * strike};
    const Rgba legCol = shade(st.body, 1.25f);
    for (int side = 0; side < 2; ++side) {
        Rgba col = side == 0 ? shade(legCol, 0.7f) : legCol;
        for (int i = 0; i < 4; ++i) {
            float fi = static_cast<float>(i);
            // Neighbouring legs move in opposite phase, and so do the two legs of a pair: legs 1
            // and 3 of one side step with 0 and 2 of the other, so four feet stay down while four
            // are lifted.
            float phase = (i % 2 == side ? 1.0f : -1.0f) * s;
            P hipP = body + P{0.14f - 0.1f * fi, 0};
            P knee = hipP + P{(0.3f - 0.2f * fi) + 0.05f * phase, 0.22f};
            // A pressed-down body has a negative `jump`; the max keeps the feet on the ground
            // while the body sinks, and a hop lifts them with it.
            P foot = P{hipP.x + (0.4f - 0.27f * fi) + 0.1f * phase + (low ? 0.08f : 0.0f),
                       std::max(0.0f, jump) + std::max(0.0f, phase) * 0.05f};
            if (i == 0) foot = foot + P{0.1f, 0.35f * strike};
            // A dead spider's legs fold up over the body instead of reaching for the ground; the
            // pen's fall turn comes on top of that.
            if (dead) {
                knee = hipP + P{0.05f * (fi - 1.5f), 0.3f};
                foot = knee + P{0.05f * (fi - 1.5f), 0.12f};
            }
            d.limb(hipP, knee, 0.045f, col);
            d.limb(knee, foot, 0.035f, col);
        }
    }
    d.oval(body, 0.3f, 0.22f, st.body, 12);
    d.oval(body + P{-0.05f, 0.08f}, 0.12f, 0.06f, shade(st.body, 1.6f), 8);  // the mark on its back
    d.oval(head, 0.16f, 0.13f, shade(st.body, 1.15f), 10);
    d.disc(head + P{0.08f, 0.04f}, 0.035f, eyes, 5);
    d.disc(head + P{0.13f, 0.0f}, 0.03f, eyes, 5);
    d.limb(head + P{0.14f, -0.07f}, head + P{0.2f, -0.14f}, 0.03f, kBone);  // fangs
    if (st.markerCount > 0) {
        // Just the first marker is shown, 0.42 over the body's middle.
        P top = body + P{0, 0.42f};
        d.quad(top + P{0, -0.07f}, top + P{0.065f, 0}, top + P{0, 0.07f}, top + P{-0.065f, 0}, kDark);
        d.quad(top + P{0, -0.045f}, top + P{0.042f, 0}, top + P{0, 0.045f}, top + P{-0.042f, 0}, st.markers[0]);
    }
}

void drawIceBlock(TriangleBatch& batch, const Pen& pen, float widthUnits) {
    // An uneven four-sided block: `widthUnits` is half its width at the base, and its top reaches
    // 1.12. The low alpha of `ice` lets what was drawn before it show through.
    Rgba ice{190, 235, 255, 90}, edge{235, 250, 255, 150};
    Vec2 a = pen.at({-widthUnits, 0}), b = pen.at({widthUnits, 0}), c = pen.at({widthUnits * 0.8f, 1.12f}),
         d = pen.at({-widthUnits * 0.9f, 1.05f});
    batch.quad(a, b, c, d, ice);
    batch.segment(d, c, pen.px(0.03f), edge);
    batch.segment(pen.at({-widthUnits * 0.5f, 0.3f}), pen.at({-widthUnits * 0.2f, 0.85f}), pen.px(0.025f), edge);
}

}  // namespace

int kindOfMesh(std::string_view mesh) {
    // The name must match exactly. The -1 for an unknown one can be passed on: drawFigure,
    // drawFrozenShell and drawKindIcon then draw nothing and kindColor gives grey.
    for (int i = 0; i < kKindCount; ++i)
        if (mesh == kKindNames[i]) return i;
    return -1;
}

Pose poseFor(game::UnitPose state, float stateTime, float clipLength) {
    using A = Pose::Action;
    using U = game::UnitPose;
    Pose p;
    // A clip of 0.05 s or less counts as 1 s, which avoids dividing by 0 or racing through the
    // pose.
    float length = clipLength > 0.05f ? clipLength : 1.0f;
    // `cycle` has no upper limit, so looping movements go on, while `progress` stops at 1, so an
    // attack or a death holds its end: 1.5 s into a 0.6 s clip gives a cycle of 2.5 and a progress
    // of 1.
    p.cycle = stateTime / length;
    p.progress = std::clamp(stateTime / length, 0.0f, 1.0f);
    switch (state) {
        case U::running: p.action = A::Run; break;
        case U::walk: p.action = A::Walk; break;
        case U::attacking: p.action = A::Attack; break;
        case U::block: p.action = A::Block; break;
        case U::die: p.action = A::Die; break;
        case U::win: p.action = A::Win; break;
        case U::crouch: p.action = A::Crouch; break;
        case U::none:
        case U::idle: p.action = A::Idle; break;
    }
    return p;
}

Pose poseFor(std::string_view state, float stateTime, float clipLength) {
    return poseFor(game::unitPoseOf(state), stateTime, clipLength);
}

Pose poseOf(const engine::Animator* animator) {
    // Without an animator the unit gets the default Pose; an animator with no current clip is
    // timed as if the clip lasted 1 s.
    if (!animator) return {};
    const engine::AnimationClip* clip = animator->currentClip();
    return poseFor(animator->currentStateName(), animator->stateTime(), clip ? clip->length : 1.0f);
}

Rgba kindColor(int kind) { return kind >= 0 && kind < kKindCount ? kKindColors[kind] : Rgba{190, 190, 190, 255}; }

void drawFigure(TriangleBatch& batch, int kind, Vec2 feet, float height, bool facingRight, const Pose& pose,
                const FigureStyle& style) {
    if (kind < 0 || kind >= kKindCount || height <= 0) return;
    const KindSpec& k = kSpecs[kind];
    Rig r = rigFor(pose, k.style);
    const FigureStyle& st = style;
    // Animations run on game time, so a frozen battle holds every pose; the cycle is the clock.
    const float time = pose.cycle;
    auto figure = [&](Vec2 at, const Paint& paint) {
        Pen pen{at, height, facingRight ? 1.0f : -1.0f, std::cos(r.fall), std::sin(r.fall)};
        Draw d{batch, pen, paint};
        if (kind == kSpider)
            drawSpider(d, pose, st, k.accent);
        else
            drawHumanoid(d, k, r, st, time);
    };
    if (st.outline.a) {  // the side's colour all round: the figure in one colour, a little wider
        // The outline is 3 percent of the height but at least 1.5 pixels: 3 at a height of 100,
        // still 1.5 at 40.
        const float o = std::max(1.5f, height * 0.03f);
        Paint solid;
        solid.solid = st.outline;
        // Four copies in the one colour, shifted left, right, up and down, go under the figure,
        // and what sticks out past it is the outline. An outlined figure therefore costs five
        // drawings, not one.
        for (Vec2 off : {Vec2{-o, 0}, Vec2{o, 0}, Vec2{0, -o}, Vec2{0, o}}) figure({feet.x + off.x, feet.y + off.y}, solid);
    }
    Paint paint{style.frozen, {255, 255, 255, 255}, style.flash};
    figure(feet, paint);
}

void drawFrozenShell(TriangleBatch& batch, int kind, Vec2 feet, float height, bool facingRight) {
    if (kind < 0 || kind >= kKindCount || height <= 0) return;
    // The shell takes no pose, so its pen has no fall. Half its width is 0.28 for a karate, 0.38
    // for a brute and 0.5 for the wide spider.
    Pen pen{feet, height, facingRight ? 1.0f : -1.0f, 1.0f, 0.0f};
    drawIceBlock(batch, pen, kind == kSpider ? 0.5f : 0.2f * kSpecs[kind].build + 0.08f);
}

Pose quantized(const Pose& pose) {
    // Rounds the pose to one of a few frames, so that poses close to each other come out alike;
    // frameIndex then numbers the result.
    Pose q = pose;
    auto step = [](float v, float n) { return std::round(v * n) / n; };
    auto frac = [](float v) { return v - std::floor(v); };
    switch (pose.action) {
        case Pose::Action::Idle:
        case Pose::Action::Block:
        case Pose::Action::Crouch:
            q.cycle = 0;
            q.progress = 0;
            break;
        // A cycle of 0.97 rounds up to 1.0, which is the same frame as 0; fmod folds it back so
        // that the steps stay within 0.0 to 0.9.
        case Pose::Action::Run: q.cycle = std::fmod(step(frac(pose.cycle), 10), 1.0f); break;
        case Pose::Action::Walk: q.cycle = std::fmod(step(frac(pose.cycle), 8), 1.0f); break;
        // Win is cut into 12 steps over two cycles: a cycle of 3.5 halves to 1.75, whose fraction
        // 0.75 is step 9, and comes out as 1.5.
        case Pose::Action::Win: q.cycle = 2.0f * std::fmod(step(frac(pose.cycle * 0.5f), 12), 1.0f); break;
        case Pose::Action::Attack: q.progress = step(pose.progress, 16); break;
        // 11/24 is 0.458, the first step past the 0.45 at which the fall ends; the body no longer
        // moves after it, so later moments share this frame.
        case Pose::Action::Die: q.progress = std::min(step(pose.progress, 24), 11.0f / 24.0f); break;
    }
    return q;
}

int frameIndex(const Pose& q) {
    // Expects a pose from quantized; rounding absorbs a product that falls just short of a whole
    // number. The result is unique within an action, not across them: Run gives 0 to 9, Walk 0 to
    // 7, Win 0 to 11, Attack 0 to 16, Die 0 to 11 and the still actions 0.
    switch (q.action) {
        case Pose::Action::Run: return static_cast<int>(std::lround(q.cycle * 10)) % 10;
        case Pose::Action::Walk: return static_cast<int>(std::lround(q.cycle * 8)) % 8;
        case Pose::Action::Win: return static_cast<int>(std::lround(q.cycle * 6)) % 12;
        case Pose::Action::Attack: return static_cast<int>(std::lround(q.progress * 16));
        case Pose::Action::Die: return static_cast<int>(std::lround(q.progress * 24));
        default: return 0;
    }
}

void drawKindIcon(TriangleBatch& batch, int kind, const engine::Rect& rect, Rgba body, Rgba tint) {
    if (kind < 0 || kind >= kKindCount || rect.width <= 0 || rect.height <= 0) return;
    Vec2 centre{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
    // The disc takes 0.46 of the shorter side as its radius: 27.6 in a 100 x 60 rectangle, with a
    // humanoid 42.8 high on it.
    float r = std::min(rect.width, rect.height) * 0.46f;
    Paint paint{false, tint};
    batch.ellipse(centre, r, r, paint({226, 222, 206, 255}), 20);
    batch.ring(centre, r * 0.9f, r, 1.0f, paint({150, 140, 120, 255}), 20);
    const KindSpec& k = kSpecs[kind];
    // The spider is about 1.1 units wide and 0.64 high, so it is drawn at a smaller scale, with
    // its feet nearer the disc's middle.
    float h = kind == kSpider ? r * 1.1f : r * 1.55f;
    Vec2 feet{centre.x - (kind == kSpider ? r * 0.05f : r * 0.08f), centre.y + r * (kind == kSpider ? 0.5f : 0.78f)};
    Pen pen{feet, h, 1.0f, 1.0f, 0.0f};
    Draw d{batch, pen, paint};
    FigureStyle st;
    st.body = body;
    Rig rig = rigFor({}, k.style);
    if (kind == kSpider)
        drawSpider(d, {}, st, k.accent);
    else
        drawHumanoid(d, k, rig, st, 0.0f);
}

}  // namespace client
