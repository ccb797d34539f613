/*
 * Draws one-shot effects and area hazards as flat coloured shapes added to a TriangleBatch, with
 * world points turned into pixels by an ObliqueView. drawEffect and drawHazard switch on a kind
 * and hand over to a helper, and the helpers share building blocks for ground discs, stars,
 * sprays, puffs and bolts. Nothing is kept between frames: a shape follows from its position, its
 * progress or age and a seed, so equal arguments give an equal picture. Within a helper the order
 * of the calls decides which shape covers which.
 */
#include "client/Effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace client {

using engine::Vec3;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A stateless hash of seed and index into the range from 0 up to, but not including, 1. Unsigned
// arithmetic wraps, so any seed will do, and the low 16 bits over 65536 reach at most 65535/65536.
// Callers add a different offset to the index for each property of a particle, so that its angle,
// speed and size vary apart. An offset smaller than the particle count makes particles reuse each
// other's numbers, which shows only as a likeness between them.
float rnd(uint32_t seed, uint32_t i) {
    uint32_t h = seed * 0x9E3779B1u + i * 0x7F4A7C15u;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFF) / 65536.0f;
}

// Progress shaped for fading out over the last part of a play.
float tail(float t, float from) { return t < from ? 1.0f : std::max(0.0f, 1.0f - (t - from) / (1.0f - from)); }

// Drops a point to y = 0, so that marks and shadows stay on the ground while the thing itself is
// in the air.
Vec3 ground(const Vec3& p) { return {p.x, 0, p.z}; }

// `r` is in world units. The vertical radius is squashed by the view's depth factor, which makes
// the circle look as if it lies flat, and the height of `p` is ignored.
void groundDisc(TriangleBatch& b, const ObliqueView& v, const Vec3& p, float r, Rgba c, int seg = 12) {
    const float px = v.pixelsPerUnit();
    b.ellipse(v.toScreen(ground(p)), px * r, px * r * ObliqueView::kDepthSquash, c, seg);
}

// Takes pixels, not world units. Each point is two triangles that share the edge from the centre
// to the tip at a0 and end in the valleys half a step to either side. Neighbouring points meet in
// the same valley, so no gap opens: with 4 points the tips are 90 degrees apart and the valleys 45
// degrees from them.
void star(TriangleBatch& b, Vec2 c, float outer, float inner, int points, float turn, Rgba col) {
    for (int i = 0; i < points; ++i) {
        float a0 = turn + 2 * kPi * static_cast<float>(i) / static_cast<float>(points);
        float a1 = a0 + kPi / static_cast<float>(points), am = a0 - kPi / static_cast<float>(points);
        b.triangle(c, {c.x + std::cos(am) * inner, c.y + std::sin(am) * inner},
                   {c.x + std::cos(a0) * outer, c.y + std::sin(a0) * outer}, col);
        b.triangle(c, {c.x + std::cos(a0) * outer, c.y + std::sin(a0) * outer},
                   {c.x + std::cos(a1) * inner, c.y + std::sin(a1) * inner}, col);
    }
}

// Bits thrown out from `from`, falling back under gravity, over the effect's play.
void spray(TriangleBatch& b, const ObliqueView& v, const Vec3& from, float t, int n, float speed, float size, Rgba c,
           uint32_t seed) {
    const float px = v.pixelsPerUnit();
    for (int i = 0; i < n; ++i) {
        auto k = static_cast<uint32_t>(i);
        // Each bit flies at 0.5 to 1.5 times `speed`.
        float a = 2 * kPi * rnd(seed, k), s = speed * (0.5f + rnd(seed, k + 40));
        // `t` is progress, not seconds, so the arc fits the play whatever its length. With s = 2.4
        // the height gained is (6 - 6t)t: 1.5 units at t = 0.5, and back to the starting height at
        // t = 1.
        Vec3 p = from + Vec3{std::cos(a) * s * t, (2.5f * s - 6.0f * t) * t, std::sin(a) * s * t * 0.6f};
        // A bit that has come down lies on the ground for the rest of the play instead of sinking
        // through it.
        if (p.y < 0) p.y = 0;
        float r = px * size * (0.6f + 0.6f * rnd(seed, k + 80));
        b.ellipse(v.toScreen(p), r, r, c, 6);
    }
}

// Puffs that drift outward, rise and swell as `t` runs. The distance grows from 40% to 100% of
// each puff's own reach, the radius from 0.5 to 1.5 times `size` before its random factor. Nothing
// fades here: callers pass a colour that is already faded.
void puffs(TriangleBatch& b, const ObliqueView& v, const Vec3& at, float t, int n, float spread, float size, Rgba c,
           uint32_t seed) {
    const float px = v.pixelsPerUnit();
    for (int i = 0; i < n; ++i) {
        auto k = static_cast<uint32_t>(i);
        float a = 2 * kPi * rnd(seed, k);
        float d = spread * (0.3f + 0.7f * rnd(seed, k + 9)) * (0.4f + 0.6f * t);
        Vec3 p = at + Vec3{std::cos(a) * d, 0.6f * t * rnd(seed, k + 17), std::sin(a) * d * 0.6f};
        float r = px * size * (0.5f + t) * (0.7f + 0.5f * rnd(seed, k + 23));
        b.ellipse(v.toScreen(p), r, r * 0.9f, c, 10);
    }
}

// A jagged line between two screen points, its joints evenly spaced and shifted only sideways. The
// shift grows with `width`, so two bolts with one seed and different widths bend to the same sides
// at the same joints, the wider one further.
void bolt(TriangleBatch& b, Vec2 top, Vec2 bottom, float width, int steps, uint32_t seed, Rgba c) {
    Vec2 prev = top;
    for (int i = 1; i <= steps; ++i) {
        float f = static_cast<float>(i) / static_cast<float>(steps);
        Vec2 p{top.x + (bottom.x - top.x) * f, top.y + (bottom.y - top.y) * f};
        // Up to three widths either way. The last joint is left alone so that the bolt ends
        // exactly at `bottom`.
        if (i < steps) p.x += (rnd(seed, static_cast<uint32_t>(i)) - 0.5f) * width * 6.0f;
        b.segment(prev, p, width, c);
        prev = p;
    }
}

void fireball(TriangleBatch& b, const ObliqueView& v, const Vec3& at, float t, float size, uint32_t seed) {
    const float px = v.pixelsPerUnit();
    // Full size is reached at 30% of the play, just before the fading starts at 35%. From there
    // `alive` falls evenly to 0: at t = 0.675 half of it is left.
    float grow = std::min(1.0f, t / 0.3f);
    float alive = tail(t, 0.35f);
    groundDisc(b, v, at, size * 1.1f * grow, fade({40, 30, 24, 255}, 0.6f * alive), 16);
    puffs(b, v, at + Vec3{0, 0.4f * size, 0}, t, 7, size * 0.9f, size * 0.45f, fade({90, 86, 80, 255}, 0.7f * alive), seed);
    Vec2 c = v.toScreen(at + Vec3{0, 0.4f * size * grow, 0});
    float r = px * size * (0.4f + 0.6f * grow);
    // Three ellipses on one centre, from orange to nearly white. Each is smaller than the one
    // before and must come after it, or it would be covered.
    b.ellipse(c, r, r * 0.85f, fade({255, 120, 30, 255}, alive), 16);
    b.ellipse(c, r * 0.65f, r * 0.55f, fade({255, 210, 80, 255}, alive), 14);
    b.ellipse(c, r * 0.3f, r * 0.26f, fade({255, 250, 220, 255}, alive), 10);
}

void skull(TriangleBatch& b, Vec2 c, float r, Rgba bone) {
    b.ellipse(c, r, r * 0.9f, bone, 12);
    b.rect(c.x - r * 0.5f, c.y + r * 0.55f, r, r * 0.55f, bone);
    // The holes take the bone's alpha, so that sockets and skull fade together.
    Rgba hole{20, 16, 16, bone.a};
    b.ellipse({c.x - r * 0.38f, c.y}, r * 0.26f, r * 0.3f, hole, 8);
    b.ellipse({c.x + r * 0.38f, c.y}, r * 0.26f, r * 0.3f, hole, 8);
    b.triangle({c.x, c.y + r * 0.25f}, {c.x - r * 0.12f, c.y + r * 0.5f}, {c.x + r * 0.12f, c.y + r * 0.5f}, hole);
}

void deathBurst(TriangleBatch& b, const ObliqueView& v, const Vec3& at, float t, Rgba second, uint32_t seed) {
    const float px = v.pixelsPerUnit();
    // The white flash lasts for the first quarter: at t = 0.125 it has half its strength. As it
    // weakens it widens, from 0.55 to 1.1 units.
    float flash = t < 0.25f ? 1.0f - t / 0.25f : 0.0f;
    groundDisc(b, v, at, 0.5f + 0.6f * std::min(1.0f, t * 3), fade(shade(second, 0.7f), 0.8f * tail(t, 0.5f)), 14);
    puffs(b, v, at + Vec3{0, 0.6f, 0}, t, 6, 1.1f, 0.35f, fade({150, 150, 150, 255}, 0.6f * tail(t, 0.3f)), seed);
    // The shifted seed gives the bits a scatter of their own, apart from the smoke's. They keep
    // the alpha of `second` to the end of the play, while the smoke and the ground mark fade.
    spray(b, v, at + Vec3{0, 0.9f, 0}, t, 10, 2.4f, 0.1f, second, seed + 7);
    if (flash > 0) b.ellipse(v.toScreen(at + Vec3{0, 0.9f, 0}), px * 1.1f * (1 - flash * 0.5f), px * 1.0f,
                             fade({255, 255, 255, 255}, flash), 14);
}

// A mushroom on top of a large fireball. Stem and cap rise to 4.5 units and widen over the first
// 35% of the play, hold until half of it has passed and then fade; the fireball keeps its own,
// earlier fade.
void nuke(TriangleBatch& b, const ObliqueView& v, const Vec3& at, float t, uint32_t seed) {
    const float px = v.pixelsPerUnit();
    float alive = tail(t, 0.5f), grow = std::min(1.0f, t / 0.35f);
    fireball(b, v, at, t, 2.2f, seed);
    Vec2 foot = v.toScreen(at), top = v.toScreen(at + Vec3{0, 4.5f * grow, 0});
    b.taper(foot, top, px * 1.2f, px * 0.7f, fade({230, 120, 50, 255}, alive * 0.9f));
    b.ellipse(top, px * 2.0f * grow, px * 1.1f * grow, fade({250, 150, 60, 255}, alive), 16);
    b.ellipse({top.x, top.y - px * 0.3f}, px * 1.4f * grow, px * 0.7f * grow, fade({255, 220, 130, 255}, alive), 14);
}

// The frost burst over a unit that freezes: a star of shards and a ring on the ground.
void frostBurst(TriangleBatch& b, const ObliqueView& v, const Vec3& at, float t, Rgba color) {
    const float px = v.pixelsPerUnit();
    // The shards reach from 0.3 units at the start to 1.2 at the end.
    float r = px * (0.3f + 0.9f * t);
    star(b, v.toScreen(at + Vec3{0, 1.0f, 0}), r, r * 0.25f, 6, t * 0.8f, fade(color, tail(t, 0.4f)));
    // The outer edge grows a little faster than the inner one, so the ring thickens from 0.1 to
    // 0.2 units as it spreads.
    b.ring(v.toScreen(ground(at)), px * (0.4f + t), px * (0.5f + t * 1.1f), ObliqueView::kDepthSquash,
           fade({240, 250, 255, 255}, tail(t, 0.3f)));
}

// Bubbles rising from a poisoned unit.
void bubbles(TriangleBatch& b, const ObliqueView& v, const Vec3& at, float t, Rgba color, uint32_t seed) {
    const float px = v.pixelsPerUnit();
    for (int i = 0; i < 6; ++i) {
        auto k = static_cast<uint32_t>(i);
        // Each bubble has its own pace, between 60% and 100% of a rise of 1.8 units, so a group
        // that starts level at 0.4 strings out as it climbs.
        Vec3 p = at + Vec3{(rnd(seed, k) - 0.5f) * 0.9f, 0.4f + 1.8f * t * (0.6f + 0.4f * rnd(seed, k + 5)),
                           (rnd(seed, k + 11) - 0.5f) * 0.5f};
        float r = px * 0.12f * (0.6f + rnd(seed, k + 3));
        b.ring(v.toScreen(p), r * 0.6f, r, 1.0f, fade(color, tail(t, 0.5f)), 8);
    }
}

// A blow's flash at chest height, shrinking.
void hitFlash(TriangleBatch& b, const ObliqueView& v, const Vec3& at, float t, Rgba color, uint32_t seed) {
    const Vec2 c = v.toScreen(at + Vec3{0, 1.0f, 0});
    // From 0.5 units down to 0.2 at the end.
    float r = v.pixelsPerUnit() * 0.5f * (1.0f - 0.6f * t);
    star(b, c, r, r * 0.35f, 7, rnd(seed, 1) * kPi, fade(color, tail(t, 0.3f)));
    b.ellipse(c, r * 0.3f, r * 0.3f, fade({255, 255, 255, 255}, tail(t, 0.2f)), 8);
}

// Sparks of a lightning hit: three flickering bolts around the spot.
void electro(TriangleBatch& b, const ObliqueView& v, const Vec3& at, float t, Rgba color, uint32_t seed) {
    const float px = v.pixelsPerUnit();
    // Changes with each twelfth of the play. In between the seeds stay the same and the bolts hold
    // their shape; at a change all three jump to new angles. Because it follows progress and no
    // clock, a halted battle shows still bolts.
    uint32_t flicker = static_cast<uint32_t>(t * 12.0f);
    for (int i = 0; i < 3; ++i) {
        float a = 2 * kPi * (static_cast<float>(i) / 3.0f + rnd(seed + flicker, 50 + static_cast<uint32_t>(i)));
        Vec2 top = v.toScreen(at + Vec3{std::cos(a) * 0.6f, 1.8f, std::sin(a) * 0.4f});
        bolt(b, top, v.toScreen(at), px * 0.08f, 5, seed + flicker * 3 + static_cast<uint32_t>(i),
             fade(color, tail(t, 0.5f)));
    }
    b.ellipse(v.toScreen(at + Vec3{0, 0.2f, 0}), px * 0.5f, px * 0.35f, fade({230, 240, 255, 255}, tail(t, 0.2f)), 10);
}

void shadowUnder(TriangleBatch& b, const ObliqueView& v, const Vec3& at, float r) {
    groundDisc(b, v, at, r, {0, 0, 0, 70}, 10);
}

void shell(TriangleBatch& b, const ObliqueView& v, const Vec3& at, float age) {
    const float px = v.pixelsPerUnit();
    shadowUnder(b, v, at, 0.25f);
    b.ellipse(v.toScreen(at), px * 0.22f, px * 0.22f, {46, 46, 50, 255}, 10);
    b.ellipse(v.toScreen(at + Vec3{-0.06f, 0.08f, 0}), px * 0.07f, px * 0.07f, {150, 150, 160, 255}, 6);
    // Lit for the first 60% of each eighth of a second of age.
    if (std::fmod(age * 8.0f, 1.0f) < 0.6f)  // the fuse sparks
        b.ellipse(v.toScreen(at + Vec3{0.12f, 0.25f, 0}), px * 0.08f, px * 0.08f, {255, 210, 60, 255}, 6);
}

// A falling bomb, nose down; its shadow grows as it comes down.
void bomb(TriangleBatch& b, const ObliqueView& v, const Vec3& at) {
    const float px = v.pixelsPerUnit();
    // Where it lands: a red target on the ground, closing in as the bomb falls.
    const float close = std::clamp(at.y / 20.0f, 0.0f, 1.0f);
    const Vec2 g = v.toScreen(ground(at));
    // `close` is 1 at a height of 20 or more and 0 on the ground, so the target's radius shrinks
    // from 3.2 units to 1.6: a bomb at height 10 shows 2.4. The floor of 2.5 pixels keeps the
    // lines visible at a small scale.
    const float tr = px * (1.6f + 1.6f * close), tw = std::max(2.5f, px * 0.16f);
    b.ring(g, tr - tw, tr, ObliqueView::kDepthSquash, {255, 50, 40, 230}, 28);
    b.ring(g, tr * 0.45f - tw, tr * 0.45f, ObliqueView::kDepthSquash, {255, 50, 40, 230}, 18);
    b.segment({g.x - tr * 1.2f, g.y}, {g.x + tr * 1.2f, g.y}, tw * 0.8f, {255, 50, 40, 230});
    b.segment({g.x, g.y - tr * 1.2f * ObliqueView::kDepthSquash}, {g.x, g.y + tr * 1.2f * ObliqueView::kDepthSquash},
              tw * 0.8f, {255, 50, 40, 230});
    // The shadow's radius goes from 0.3 at a height of 20 to 0.7 at the ground.
    shadowUnder(b, v, at, 0.3f + 0.02f * std::max(0.0f, 20.0f - at.y));
    Vec2 c = v.toScreen(at);
    b.ellipse(c, px * 0.25f, px * 0.5f, {52, 54, 58, 255}, 12);
    // Screen y runs downward, so the wide edge at c.y - 0.75 lies above the body: this is the
    // tail, and the nose points down.
    b.triangle({c.x, c.y - px * 0.3f}, {c.x - px * 0.3f, c.y - px * 0.75f}, {c.x + px * 0.3f, c.y - px * 0.75f},
               {80, 84, 90, 255});
    b.ellipse({c.x - px * 0.08f, c.y - px * 0.1f}, px * 0.06f, px * 0.2f, {130, 134, 140, 255}, 6);
}

void gasBall(TriangleBatch& b, const ObliqueView& v, const Vec3& at) {
    const float px = v.pixelsPerUnit();
    shadowUnder(b, v, at, 0.22f);
    Vec2 c = v.toScreen(at);
    b.ellipse(c, px * 0.2f, px * 0.2f, {150, 170, 60, 255}, 10);
    b.rect(c.x - px * 0.05f, c.y - px * 0.3f, px * 0.1f, px * 0.12f, {60, 60, 60, 255});
}

// Slowly turning puffs filling the cloud's volume, swelling in over half a second.
void gasCloud(TriangleBatch& b, const ObliqueView& v, const Vec3& at, float radius, float age, uint32_t seed) {
    const float px = v.pixelsPerUnit(), in = std::min(1.0f, age / 0.5f);
    groundDisc(b, v, at, radius * 1.05f * in, {90, 120, 20, 90}, 20);
    // The cloud takes two passes, all dark puffs and then all light ones, so that no rim darkens a
    // light puff drawn before it. Both passes must use the same angle, distance and height
    // formulas, or the rims would part from their puffs.
    for (int i = 0; i < 9; ++i) {
        auto k = static_cast<uint32_t>(i);
        float a = 2 * kPi * rnd(seed, k) + age * 0.3f;
        // The square root spreads the puffs evenly over the area of the disc; the plain random
        // number would crowd them in the middle.
        float d = radius * 0.75f * std::sqrt(rnd(seed, k + 3));
        Vec3 p = at + Vec3{std::cos(a) * d, 0.3f + 0.9f * rnd(seed, k + 7), std::sin(a) * d};
        float r = px * radius * (0.4f + 0.2f * rnd(seed, k + 5));
        b.ellipse(v.toScreen(p), r * in, r * 0.8f * in, {70, 100, 10, 110}, 12);  // a darker rim under each puff
    }
    for (int i = 0; i < 9; ++i) {
        auto k = static_cast<uint32_t>(i);
        float a = 2 * kPi * rnd(seed, k) + age * 0.3f;
        float d = radius * 0.75f * std::sqrt(rnd(seed, k + 3));
        Vec3 p = at + Vec3{std::cos(a) * d, 0.3f + 0.9f * rnd(seed, k + 7), std::sin(a) * d};
        // Each light puff pulses between 60% and 100% of its size, out of step with the others
        // through its index.
        float r = px * radius * (0.35f + 0.2f * rnd(seed, k + 5)) * (0.8f + 0.2f * std::sin(age * 2 + static_cast<float>(i)));
        b.ellipse(v.toScreen(p), r * in, r * 0.8f * in, {196, 236, 40, 120}, 12);
    }
}

void lightning(TriangleBatch& b, const ObliqueView& v, const Vec3& at, float radius, float age, uint32_t seed) {
    const float px = v.pixelsPerUnit();
    // A new seed, and so a new path, twenty times in a second of age.
    uint32_t flicker = static_cast<uint32_t>(age * 20.0f);
    Vec2 top = v.toScreen(at + Vec3{0.3f, 14.0f, 0}), bottom = v.toScreen(at);
    // The wide, half-clear bolt comes first as a halo for the thin bright one, which bends the
    // same way because it shares the seed.
    bolt(b, top, bottom, px * 0.25f, 9, seed + flicker, {120, 160, 255, 160});
    bolt(b, top, bottom, px * 0.1f, 9, seed + flicker, {250, 250, 255, 255});
    groundDisc(b, v, at, radius * 0.7f, {200, 220, 255, 120}, 14);
}

void iceBall(TriangleBatch& b, const ObliqueView& v, const Vec3& at, float age) {
    const float px = v.pixelsPerUnit();
    shadowUnder(b, v, at, 0.25f);
    b.ellipse(v.toScreen(at), px * 0.26f, px * 0.26f, {170, 225, 255, 235}, 12);
    b.ellipse(v.toScreen(at + Vec3{-0.08f, 0.08f, 0}), px * 0.09f, px * 0.09f, {255, 255, 255, 255}, 6);
    star(b, v.toScreen(at), px * 0.42f, px * 0.1f, 4, age * 3.0f, {230, 250, 255, 180});
}

// Frost spreading over the ground with spikes round its edge; it thaws away at two seconds.
void freezeField(TriangleBatch& b, const ObliqueView& v, const Vec3& at, float radius, float age, uint32_t seed) {
    const float px = v.pixelsPerUnit();
    // `in` spreads the frost over 0.3 s. `out` stays at 1 until an age of 1.6 s and reaches 0 at 2
    // s, with half left at 1.8 s; a field that lives longer is drawn fully clear.
    float in = std::min(1.0f, age / 0.3f), out = std::max(0.0f, std::min(1.0f, (2.0f - age) / 0.4f));
    float r = radius * in;
    groundDisc(b, v, at, r, fade({170, 225, 255, 255}, 0.55f * out), 20);
    for (int i = 0; i < 10; ++i) {
        // The spikes are about 0.63 radians apart and shifted by less than 0.3, so they look
        // uneven but keep their order.
        float a = 2 * kPi * static_cast<float>(i) / 10.0f + rnd(seed, static_cast<uint32_t>(i)) * 0.3f;
        Vec2 p = v.toScreen({at.x + std::cos(a) * r * 0.85f, 0, at.z + std::sin(a) * r * 0.85f});
        float h = px * (0.3f + 0.3f * rnd(seed, static_cast<uint32_t>(i) + 20)) * in;
        b.triangle({p.x - px * 0.1f, p.y}, {p.x + px * 0.1f, p.y}, {p.x, p.y - h}, fade({235, 250, 255, 255}, out));
    }
}

// A dark hole with three arms turning into it.
void vortex(TriangleBatch& b, const ObliqueView& v, const Vec3& at, float radius, float age) {
    // Drawn well beyond a unit's footprint so the victim standing on it does not hide it.
    const float px = v.pixelsPerUnit(), r = std::max(radius, 0.8f) * 1.9f * std::min(1.0f, age / 0.25f);
    // A radius below 0.8 counts as 0.8, which gives r = 1.52 units once the hole has opened, after
    // a quarter of a second. The halo reaches 1.2 times further than r.
    groundDisc(b, v, at, r * 1.2f, {150, 90, 255, 90}, 24);
    b.ring(v.toScreen(ground(at)), px * r * 1.05f, px * r * 1.2f, ObliqueView::kDepthSquash, {210, 170, 255, 220}, 28);
    groundDisc(b, v, at, r * 0.8f, {30, 8, 56, 240}, 20);
    // Five arms, each a chain of eight segments from the centre outward. The f * 2.6 term bends an
    // arm by 2.6 radians from centre to rim, age turns them all by 6 radians a second, and the
    // segments get thinner toward the rim.
    for (int arm = 0; arm < 5; ++arm) {
        Vec2 prev = v.toScreen(ground(at));
        for (int s = 1; s <= 8; ++s) {
            float f = static_cast<float>(s) / 8.0f;
            float a = age * 6.0f + 2 * kPi * static_cast<float>(arm) / 5.0f + f * 2.6f;
            Vec2 p = v.toScreen({at.x + std::cos(a) * r * f, 0, at.z + std::sin(a) * r * f});
            b.segment(prev, p, px * 0.12f * (1.2f - f), {190, 150, 255, 255});
            prev = p;
        }
    }
}

// A mine in its side's colour with a blinking light.
void mine(TriangleBatch& b, const ObliqueView& v, const Vec3& at, float age, Rgba team) {
    // A squat metal dome with four prongs and a band in the layer's colour, a light blinking on top.
    const float px = v.pixelsPerUnit();
    // Slightly wider than the team disc painted over it, so a dark rim shows around the side's
    // colour.
    groundDisc(b, v, at, 0.42f, {0, 0, 0, 80}, 12);
    groundDisc(b, v, at, 0.36f, team, 14);
    const Vec2 c = v.toScreen(ground(at));
    for (int i = 0; i < 4; ++i) {
        float a = kPi / 4 + kPi / 2 * static_cast<float>(i);
        Vec2 tip = v.toScreen({at.x + std::cos(a) * 0.34f, 0.16f, at.z + std::sin(a) * 0.34f});
        b.segment({c.x, c.y - px * 0.08f}, tip, std::max(1.5f, px * 0.06f), {90, 92, 96, 255});
    }
    b.ellipse({c.x, c.y - px * 0.06f}, px * 0.26f, px * 0.16f, {64, 66, 70, 255}, 12);
    b.ellipse({c.x - px * 0.07f, c.y - px * 0.1f}, px * 0.08f, px * 0.05f, {130, 134, 140, 255}, 8);
    // Lit for the first half of each second of age.
    bool blink = std::fmod(age, 1.0f) < 0.5f;
    b.ellipse({c.x, c.y - px * 0.2f}, px * 0.06f, px * 0.06f, blink ? Rgba{255, 60, 40, 255} : Rgba{120, 30, 20, 255}, 6);
}

}  // namespace

// Matches by prefix and by case, so "HitEffect3" is still a Hit. None of the prefixes begins
// another, so the order of the tests does not matter, and a name shorter than a prefix simply
// fails to match it.
EffectKind effectKindOf(std::string_view n) {
    auto starts = [&](std::string_view p) { return n.substr(0, p.size()) == p; };
    if (starts("BloodEffect")) return EffectKind::Blood;
    if (starts("FrostEffect")) return EffectKind::Frost;
    if (starts("VirusEffect")) return EffectKind::Virus;
    if (starts("HitEffect")) return EffectKind::Hit;
    if (starts("SkullEffect")) return EffectKind::Skull;
    if (starts("MagicPoofEffect")) return EffectKind::MagicPoof;
    if (starts("DeathEffect")) return EffectKind::Death;
    if (starts("ElectroEffect")) return EffectKind::Electro;
    if (starts("GrenadeEffect")) return EffectKind::Grenade;
    if (starts("BoomEffect")) return EffectKind::Boom;
    if (starts("NukeEffect")) return EffectKind::Nuke;
    return EffectKind::Other;
}

void drawEffect(TriangleBatch& b, const ObliqueView& v, EffectKind kind, const Vec3& at, float t, Rgba color,
                Rgba second, uint32_t seed) {
    // Keeps alphas and sizes in range: a caller that is past the end gets the last frame of the
    // play.
    t = std::clamp(t, 0.0f, 1.0f);
    const float px = v.pixelsPerUnit();
    const Vec3 chest = at + Vec3{0, 1.0f, 0};
    // `color` and `second` are not used by every kind. Death takes only `second`, and the three
    // blasts have fixed colours and take neither.
    switch (kind) {
        case EffectKind::Blood:
            groundDisc(b, v, at, 0.15f + 0.3f * std::min(1.0f, t * 2), fade(shade(color, 0.8f), tail(t, 0.6f)), 10);
            spray(b, v, chest, t, 8, 1.6f, 0.07f, fade(color, tail(t, 0.7f)), seed);
            break;
        case EffectKind::Frost: frostBurst(b, v, at, t, color); break;
        case EffectKind::Virus: bubbles(b, v, at, t, color, seed); break;
        case EffectKind::Hit: hitFlash(b, v, at, t, color, seed); break;
        case EffectKind::Skull:
            skull(b, v.toScreen(at + Vec3{0, 1.4f + 1.2f * t, 0}), px * 0.32f, fade(color, tail(t, 0.5f)));
            break;
        case EffectKind::MagicPoof:
            puffs(b, v, chest, t, 7, 0.9f, 0.3f, fade(color, 0.8f * tail(t, 0.3f)), seed);
            star(b, v.toScreen(chest + Vec3{0, 0.3f * t, 0}), px * 0.25f, px * 0.08f, 4, t * 2,
                 fade({255, 255, 255, 255}, tail(t, 0.4f)));
            break;
        case EffectKind::Death: deathBurst(b, v, at, t, second, seed); break;
        case EffectKind::Electro: electro(b, v, at, t, color, seed); break;
        // Grenade and Boom are the same fireball at two sizes.
        case EffectKind::Grenade: fireball(b, v, at, t, 1.1f, seed); break;
        case EffectKind::Boom: fireball(b, v, at, t, 1.6f, seed); break;
        case EffectKind::Nuke: nuke(b, v, at, t, seed); break;
        case EffectKind::Other: puffs(b, v, at, t, 4, 0.5f, 0.25f, fade(color, tail(t, 0.4f)), seed); break;
    }
}

// Lists the flat kinds one by one, so a kind added to HazardKind counts as standing until it is
// named here.
bool isGroundHazard(HazardKind k) {
    return k == HazardKind::Scorch || k == HazardKind::FreezeField || k == HazardKind::Vortex || k == HazardKind::Mine;
}

void drawHazard(TriangleBatch& b, const ObliqueView& v, HazardKind kind, const Vec3& at, float radius, float age,
                Rgba team, uint32_t seed) {
    // Shell, Bomb, GasBall, IceBall and Mine have fixed sizes and ignore `radius`; `team` matters
    // only to the mine.
    switch (kind) {
        case HazardKind::Shell: shell(b, v, at, age); break;
        case HazardKind::Bomb: bomb(b, v, at); break;
        case HazardKind::Scorch:
            // Fades evenly from half strength to nothing at 1.5 s: at 0.75 s a quarter is left.
            groundDisc(b, v, at, radius * 0.8f, fade({30, 24, 20, 255}, 0.5f * std::max(0.0f, 1.0f - age / 1.5f)), 14);
            break;
        case HazardKind::GasBall: gasBall(b, v, at); break;
        case HazardKind::GasCloud: gasCloud(b, v, at, radius, age, seed); break;
        case HazardKind::Lightning: lightning(b, v, at, radius, age, seed); break;
        case HazardKind::IceBall: iceBall(b, v, at, age); break;
        case HazardKind::FreezeField: freezeField(b, v, at, radius, age, seed); break;
        case HazardKind::Vortex: vortex(b, v, at, radius, age); break;
        case HazardKind::Mine: mine(b, v, at, age, team); break;
    }
}

}  // namespace client
