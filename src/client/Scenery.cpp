/*
 * Turns game objects into flat coloured shapes appended to a TriangleBatch, with the look picked
 * by a theme word cut from the material's name. The draw functions at the end measure an object in
 * world units, then hand over to a helper for its theme, which projects points through the
 * ObliqueView. Nothing here tests depth: later shapes are meant to cover earlier ones, so the
 * backdrop goes first, then the ground, then what stands on it, and inside each helper the order
 * of calls matters too. No state is kept between frames; scattered marks get their places from a
 * hash of their index, and movement comes from `time` alone.
 */
#include "client/Scenery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace client {

using engine::Vec3;

namespace {

// A repeatable pseudo-random value in [0, 1) for mark `i` of a surface; the same every frame.
float hash01(uint32_t i, uint32_t salt) {
    // Different salts give unrelated values for the same mark, so place, size and shade can each
    // be drawn from one index.
    uint32_t h = i * 0x9E3779B1u ^ salt * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // The low 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and 1 is
    // not reached.
    return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

// A box standing on the ground: its four bottom corners in order around it, and its height.
struct Box {
    // Kept at y = 0; the helpers lift them to the height they need with at(). Edge 0-1 runs along
    // the width and edge 1-2 along the depth, and the helpers that lay marks between opposite
    // edges rely on that order.
    std::array<Vec3, 4> c;
    float bottom = 0, top = 1;
    Vec3 centre;
    float sx = 1, sz = 1;  // full width and depth before the turn
};

// Scales the four corners, turns them by the object's rotation and drops their height, so a turned
// object keeps its true footprint but a tilted one still gets level faces.
Box boxOf(const engine::GameObject& g) {
    Box b;
    b.centre = g.position();
    Vec3 s = g.lossyScale();
    engine::Quat q = g.rotation();
    const float hx = s.x * 0.5f, hz = s.z * 0.5f;
    const Vec3 local[4] = {{-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}, {-hx, 0, hz}};
    for (int i = 0; i < 4; ++i) {
        Vec3 p = q * local[i];
        b.c[static_cast<size_t>(i)] = {b.centre.x + p.x, 0, b.centre.z + p.z};
    }
    // The part below ground is cut off: a centre at y = 1 with a height of 3 gives bottom 0, not
    // -0.5, and top 2.5.
    b.bottom = std::max(0.0f, b.centre.y - s.y * 0.5f);
    b.top = b.centre.y + s.y * 0.5f;
    b.sx = s.x;
    b.sz = s.z;
    return b;
}

// Moves a point to height `y`, keeping its place on the ground.
Vec3 at(const Vec3& p, float y) { return {p.x, y, p.z}; }
Vec3 lerp3(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

// The footprint shrunk toward its centre by `k` (1 = as is).
std::array<Vec3, 4> inset(const Box& b, float k) {
    // A `k` above 1 grows the footprint instead, which the pools use for their banks: 1.06 puts
    // each corner 6% further from the centre.
    std::array<Vec3, 4> out;
    for (size_t i = 0; i < 4; ++i) out[i] = lerp3({b.centre.x, 0, b.centre.z}, b.c[i], k);
    return out;
}

// Draws a level four-cornered patch at height `y`; the corners must go round the outline in order.
void flat(TriangleBatch& batch, const ObliqueView& v, const std::array<Vec3, 4>& c, float y, Rgba col) {
    batch.quad(v.toScreen(at(c[0], y)), v.toScreen(at(c[1], y)), v.toScreen(at(c[2], y)), v.toScreen(at(c[3], y)), col);
}

// The faces of a box turned toward the viewer, then its top. Faces turned away or edge-on are skipped.
void solid(TriangleBatch& batch, const ObliqueView& v, const std::array<Vec3, 4>& c, float y0, float y1, Rgba top,
           Rgba side) {
    // The centre tells inside from outside, so the corners may run either way round, as long as
    // they follow the outline and the shape is convex.
    Vec3 mid = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
    for (size_t i = 0; i < 4; ++i) {
        const Vec3& a = c[i];
        const Vec3& b = c[(i + 1) % 4];
        Vec3 edge = b - a;
        Vec3 n{edge.z, 0, -edge.x};
        // The perpendicular of an edge can point either way; it is flipped when it points in
        // toward the centre, so the test below sees the outward side.
        if (n.dot(a - mid) < 0) n = -n;
        float len = n.magnitude();
        const float away = v.depthOf(n) / std::max(len, 1e-5f);  // -1 = straight at the viewer
        // An edge of almost no length has no usable direction, and a face within 0.02 of edge-on
        // would be only a sliver.
        if (len < 1e-5f || away > -0.02f) continue;
        float facing = -away;
        // A face straight at the viewer is shaded 0.8 and one turned half away (facing 0.5) 0.875,
        // which keeps two visible sides apart at their shared corner.
        batch.quad(v.toScreen(at(a, y0)), v.toScreen(at(b, y0)), v.toScreen(at(b, y1)), v.toScreen(at(a, y1)),
                   shade(side, 0.8f + 0.15f * (1 - facing)));
    }
    flat(batch, v, c, y1, top);
}

// The front face's corners (the edge facing the viewer most), for painting marks on it.
std::pair<Vec3, Vec3> frontEdge(const ObliqueView& v, const Box& b) {
    // Takes the edge whose midpoint has the smallest depth, the nearest one; on a tie the first
    // wins. The two corners come back in footprint order, so which is left on screen depends on
    // the turn.
    size_t best = 0;
    float bestZ = 1e9f;
    for (size_t i = 0; i < 4; ++i) {
        float z = v.depthOf((b.c[i] + b.c[(i + 1) % 4]) * 0.5f);
        if (z < bestZ) {
            bestZ = z;
            best = i;
        }
    }
    return {b.c[best], b.c[(best + 1) % 4]};
}

// --- ground marks ------------------------------------------------------------------------------------

struct Field {
    // The ground's extent along the world axes.
    float x0, x1, z0, z1;
    Vec3 point(uint32_t i, uint32_t salt) const {
        // Uses up `salt` and `salt + 1`, so layers on one field need salts at least two apart or
        // their marks would line up.
        return {x0 + (x1 - x0) * hash01(i, salt), 0, z0 + (z1 - z0) * hash01(i, salt + 1)};
    }
};

void tufts(TriangleBatch& b, const ObliqueView& v, const Field& f, int n, Rgba base, uint32_t salt) {
    const float px = v.pixelsPerUnit();
    for (int i = 0; i < n; ++i) {
        Vec2 p = v.toScreen(f.point(static_cast<uint32_t>(i), salt));
        float h = px * (0.18f + 0.12f * hash01(static_cast<uint32_t>(i), salt + 7));
        Rgba c = shade(base, hash01(static_cast<uint32_t>(i), salt + 3) < 0.5f ? 0.78f : 1.22f);
        for (int k = -1; k <= 1; ++k) {
            float dx = static_cast<float>(k) * px * 0.07f;
            // The tip is moved 2.2 times as far sideways as the foot, so the outer blades lean
            // outward while the middle one stands straight.
            b.triangle({p.x + dx - px * 0.03f, p.y}, {p.x + dx + px * 0.03f, p.y}, {p.x + dx * 2.2f, p.y - h}, c);
        }
    }
}

// Scatters `n` dots with radii from 0.6 to 1.4 times `size`, squashed so that they lie on the
// ground.
void dots(TriangleBatch& b, const ObliqueView& v, const Field& f, int n, float size, Rgba c, uint32_t salt) {
    const float px = v.pixelsPerUnit();
    for (int i = 0; i < n; ++i) {
        Vec2 p = v.toScreen(f.point(static_cast<uint32_t>(i), salt));
        float r = px * size * (0.6f + 0.8f * hash01(static_cast<uint32_t>(i), salt + 5));
        b.ellipse(p, r, r * ObliqueView::kDepthSquash, c, r > 4 ? 14 : 6);
    }
}

// Paving: grout lines between staggered slabs, a few slabs a shade lighter.
void tiles(TriangleBatch& b, const ObliqueView& v, const Field& f, Rgba base) {
    // Works row by row from z0, each slab 1.3 units square. The light slabs of a row go down
    // before its joints, so the grout stays on top.
    const float step = 1.3f, px = v.pixelsPerUnit();
    const Rgba grout = shade(base, 0.78f), light = shade(base, 1.08f);
    int row = 0;
    // The 0.01 margin stops rounding in the repeated additions from starting a sliver of a row at
    // the far edge.
    for (float z = f.z0; z < f.z1 - 0.01f; z += step, ++row) {
        // Odd rows start half a slab (0.65) further along, so joints do not meet across rows.
        float shift = (row % 2) ? step * 0.5f : 0.0f;
        for (float x = f.x0 + shift; x < f.x1 - 0.01f; x += step) {
            // A number for each slab, 64 to a row: row 2, column 3 gives 131. Rows would begin to
            // share numbers on a field more than 64 slabs wide, about 83 units.
            auto k = static_cast<uint32_t>(row * 64) + static_cast<uint32_t>((x - f.x0) / step);
            if (hash01(k, 91) < 0.3f) {
                Vec2 tl = v.toScreen({x + 0.1f, 0, std::min(f.z1, z + step) - 0.1f});
                Vec2 br = v.toScreen({std::min(f.x1, x + step) - 0.1f, 0, z + 0.1f});
                // Which corner lands left or top depends on how the view is turned, so the
                // rectangle is built from the smaller coordinates and absolute sizes.
                b.rect(std::min(tl.x, br.x), std::min(tl.y, br.y), std::abs(br.x - tl.x), std::abs(br.y - tl.y), light);
            }
            // No joint is drawn on the field's own edge; the row line below skips the first row
            // for the same reason.
            if (x > f.x0 + 0.01f)
                b.segment(v.toScreen({x, 0, z}), v.toScreen({x, 0, std::min(f.z1, z + step)}), std::max(1.0f, px * 0.06f), grout);
        }
        if (z > f.z0) b.segment(v.toScreen({f.x0, 0, z}), v.toScreen({f.x1, 0, z}), std::max(1.0f, px * 0.06f), grout);
    }
}

// Draws 36 cracks of three joined pieces, each starting where the last ended. The path is fixed by
// the hash and only the glow moves, between 0.2 and 1, with every crack at its own phase.
void cracks(TriangleBatch& b, const ObliqueView& v, const Field& f, float time) {
    const float px = v.pixelsPerUnit();
    for (int i = 0; i < 36; ++i) {
        auto k = static_cast<uint32_t>(i);
        Vec3 p = f.point(k, 51);
        float glow = 0.6f + 0.4f * std::sin(time * 2.0f + static_cast<float>(i));
        for (int s = 0; s < 3; ++s) {
            // Four numbers are set aside per crack and three used, so no two pieces share a bend.
            Vec3 q = p + Vec3{(hash01(k * 4 + static_cast<uint32_t>(s), 53) - 0.5f) * 1.2f, 0,
                              (hash01(k * 4 + static_cast<uint32_t>(s), 57) - 0.5f) * 1.0f};
            // std::clamp needs its low bound no higher than its high one, so the field must be at
            // least 0.2 units wide and deep.
            q.x = std::clamp(q.x, f.x0 + 0.1f, f.x1 - 0.1f);  // cracks stay on the field
            q.z = std::clamp(q.z, f.z0 + 0.1f, f.z1 - 0.1f);
            // The wide dark line goes first, leaving a burnt rim round the narrow glowing one.
            b.segment(v.toScreen(p), v.toScreen(q), px * 0.16f, {40, 24, 20, 255});
            b.segment(v.toScreen(p), v.toScreen(q), px * 0.06f, fade({255, 120, 30, 255}, glow));
            p = q;
        }
    }
}

void planks(TriangleBatch& b, const ObliqueView& v, const Field& f, Rgba base) {
    const float px = v.pixelsPerUnit();
    Rgba line = shade(base, 0.7f);
    int row = 0;
    for (float z = f.z0 + 0.7f; z < f.z1; z += 0.7f, ++row) {
        b.segment(v.toScreen({f.x0, 0, z}), v.toScreen({f.x1, 0, z}), std::max(1.0f, px * 0.05f), line);
        // Board ends are 2.4 apart and start at 2.3 or 1.1 by turns, a shift of half a board, so
        // they are staggered from row to row.
        for (float x = f.x0 + ((row % 2) ? 1.1f : 2.3f); x < f.x1; x += 2.4f)
            b.segment(v.toScreen({x, 0, z}), v.toScreen({x, 0, z + 0.7f}), std::max(1.0f, px * 0.04f), line);
    }
}

// Each ripple is two strokes that meet in a low peak, one unit wide and 0.12 deep.
void ripples(TriangleBatch& b, const ObliqueView& v, const Field& f, Rgba c) {
    const float px = v.pixelsPerUnit();
    for (int i = 0; i < 45; ++i) {
        Vec3 p = f.point(static_cast<uint32_t>(i), 71);
        b.segment(v.toScreen(p + Vec3{-0.5f, 0, 0}), v.toScreen(p + Vec3{0, 0, 0.12f}), px * 0.06f, c);
        b.segment(v.toScreen(p + Vec3{0, 0, 0.12f}), v.toScreen(p + Vec3{0.5f, 0, 0}), px * 0.06f, c);
    }
}

// Picks the marks for a theme; a name that matches none leaves the ground plain. The salts are
// spaced so that layers of one theme fall in different places, and only lava uses `time`.
void groundMarks(TriangleBatch& b, const ObliqueView& v, std::string_view theme, const Field& f, Rgba g, float time) {
    if (theme == "meadow") {
        tufts(b, v, f, 110, g, 11);
        dots(b, v, f, 16, 0.07f, {250, 240, 120, 255}, 13);
        dots(b, v, f, 12, 0.07f, {250, 250, 250, 255}, 17);
    } else if (theme == "river") {
        tufts(b, v, f, 70, g, 21);
        dots(b, v, f, 30, 0.08f, {150, 150, 140, 255}, 23);
    } else if (theme == "desert") {
        ripples(b, v, f, shade(g, 1.12f));
        dots(b, v, f, 30, 0.07f, shade(g, 0.7f), 31);
    } else if (theme == "snow") {
        dots(b, v, f, 26, 0.5f, {255, 255, 255, 255}, 41);
        dots(b, v, f, 70, 0.05f, {150, 200, 240, 255}, 43);
    } else if (theme == "forest") {
        dots(b, v, f, 60, 0.14f, shade(g, 0.7f), 61);
        dots(b, v, f, 35, 0.1f, {120, 86, 40, 255}, 63);
        tufts(b, v, f, 60, g, 67);
    } else if (theme == "stone") {
        tiles(b, v, f, g);
    } else if (theme == "lava") {
        cracks(b, v, f, time);
        // The embers pulse together, since they share one colour for the frame.
        dots(b, v, f, 24, 0.05f, fade({255, 150, 40, 255}, 0.6f + 0.4f * std::sin(time * 3.0f)), 81);
    } else if (theme == "harbour") {
        planks(b, v, f, g);
    }
}

// --- obstacles by theme ---------------------------------------------------------------------------------

void rock(TriangleBatch& b, const ObliqueView& v, const Box& box, Rgba col) {
    solid(b, v, box.c, box.bottom, box.top, shade(col, 1.1f), col);
    // A green patch on the top, small enough to leave a rim of bare rock around it.
    auto top = inset(box, 0.55f);
    flat(b, v, top, box.top + 0.01f, {96, 140, 70, 255});
    auto [a, z] = frontEdge(v, box);
    b.segment(v.toScreen(lerp3(at(a, box.top), at(z, box.top), 0.3f)),
              v.toScreen(lerp3(at(a, box.bottom), at(z, box.bottom), 0.4f)), 1.5f, shade(col, 0.55f));
}

// Layers the pool from the outside in: a bank slightly larger than the box, the water, then a
// lighter middle. The box's height is ignored.
void water(TriangleBatch& b, const ObliqueView& v, const Box& box, Rgba col, float time) {
    flat(b, v, inset(box, 1.06f), 0.005f, {118, 96, 60, 255});  // the bank
    flat(b, v, box.c, 0.01f, col);
    flat(b, v, inset(box, 0.75f), 0.012f, shade(col, 1.15f));
    const float px = v.pixelsPerUnit();
    for (int i = 0; i < 6; ++i) {
        // Each streak drifts from edge 0-1 to edge 3-2 in four seconds and starts again, the six
        // spaced a sixth of the way apart. fmod keeps the sign of its input, so `time` must not be
        // negative.
        float t = std::fmod(time * 0.25f + static_cast<float>(i) / 6.0f, 1.0f);
        // Streaks start 0.2 to 0.4 of the way across and are a quarter of the width long, so they
        // end by 0.65 and stay on the water.
        Vec3 p = lerp3(lerp3(box.c[0], box.c[3], t), lerp3(box.c[1], box.c[2], t), 0.2f + 0.1f * static_cast<float>(i % 3));
        Vec3 q = p + (box.c[1] - box.c[0]) * 0.25f;
        b.segment(v.toScreen(at(p, 0.02f)), v.toScreen(at(q, 0.02f)), px * 0.06f, {220, 240, 255, 200});
    }
}

void adobe(TriangleBatch& b, const ObliqueView& v, const Box& box, Rgba col) {
    solid(b, v, box.c, box.bottom, box.top, shade(col, 1.15f), col);
    auto [a, z] = frontEdge(v, box);
    for (float f : {0.33f, 0.66f})
        b.segment(v.toScreen(at(a, box.top * f)), v.toScreen(at(z, box.top * f)), 1.5f, shade(col, 0.6f));
    Vec3 d0 = lerp3(a, z, 0.4f), d1 = lerp3(a, z, 0.6f);
    // The door goes on after the lines, since at 0.55 of the height it must cover the one at 0.33.
    b.quad(v.toScreen(at(d0, 0)), v.toScreen(at(d1, 0)), v.toScreen(at(d1, box.top * 0.55f)),
           v.toScreen(at(d0, box.top * 0.55f)), {60, 40, 26, 255});
}

void iceBlock(TriangleBatch& b, const ObliqueView& v, const Box& box, Rgba col) {
    solid(b, v, box.c, box.bottom, box.top, shade(col, 1.12f), fade(col, 0.92f));
    // Leaves a tenth of the width showing as a rim on each side.
    flat(b, v, inset(box, 0.8f), box.top + 0.01f, {250, 252, 255, 255});
    auto [a, z] = frontEdge(v, box);
    b.segment(v.toScreen(lerp3(at(a, box.top * 0.9f), at(z, box.top * 0.9f), 0.15f)),
              v.toScreen(lerp3(at(a, box.top * 0.2f), at(z, box.top * 0.2f), 0.35f)), 2.0f, {255, 255, 255, 170});
}

void tree(TriangleBatch& b, const ObliqueView& v, const Box& box, Rgba col) {
    const float px = v.pixelsPerUnit();
    Vec3 c{box.centre.x, 0, box.centre.z};
    // Half the wider side sizes the shadow and the leaves, so a box of 2 by 1 gets the same round
    // crown as one of 2 by 2.
    float r = std::max(box.sx, box.sz) * 0.5f;
    Vec2 g = v.toScreen(c);
    b.ellipse(g, px * r * 1.2f, px * r * 0.9f, {0, 0, 0, 60}, 14);
    // The trunk stops at half the height, where the lowest and widest leaf layer is centred, so
    // its end is hidden. The material's colour tints only the trunk.
    solid(b, v, inset(box, 0.3f), 0, box.top * 0.5f, shade(col, 1.2f), col);
    const Rgba leaves[3] = {{40, 82, 36, 255}, {52, 102, 44, 255}, {70, 124, 54, 255}};
    const float heights[3] = {0.5f, 0.72f, 0.9f}, sizes[3] = {1.15f, 0.9f, 0.6f};
    // Lowest layer first: the smaller, lighter ones above must lie over it.
    for (int i = 0; i < 3; ++i) {
        Vec2 p = v.toScreen(at(c, box.top * heights[i]));
        b.ellipse(p, px * r * sizes[i], px * r * sizes[i] * 0.85f, leaves[i], 14);
    }
}

void wall(TriangleBatch& b, const ObliqueView& v, const Box& box, Rgba col) {
    solid(b, v, box.c, box.bottom, box.top, shade(col, 1.2f), col);
    auto [a, z] = frontEdge(v, box);
    for (float f = 0.25f; f < 1.0f; f += 0.25f)
        b.segment(v.toScreen(at(a, box.top * f)), v.toScreen(at(z, box.top * f)), 1.2f, shade(col, 0.7f));
    // Merlons along the long side.
    bool alongX = box.sx >= box.sz;
    // The long side is cut into slots about one unit long and every other one is filled: a length
    // of 5 gives merlons in slots 0, 2 and 4. The minimum of 2 leaves a gap even on a short wall.
    int n = std::max(2, static_cast<int>((alongX ? box.sx : box.sz) / 1.0f));
    for (int i = 0; i < n; i += 2) {
        float t0 = static_cast<float>(i) / static_cast<float>(n), t1 = static_cast<float>(i + 1) / static_cast<float>(n);
        // The two long edges are walked in the same direction and the second pair is listed
        // backward, so the four corners still go round the merlon as solid() needs.
        std::array<Vec3, 4> m = alongX ? std::array<Vec3, 4>{lerp3(box.c[0], box.c[1], t0), lerp3(box.c[0], box.c[1], t1),
                                                              lerp3(box.c[3], box.c[2], t1), lerp3(box.c[3], box.c[2], t0)}
                                       : std::array<Vec3, 4>{lerp3(box.c[1], box.c[2], t0), lerp3(box.c[1], box.c[2], t1),
                                                              lerp3(box.c[0], box.c[3], t1), lerp3(box.c[0], box.c[3], t0)};
        solid(b, v, m, box.top, box.top + 0.35f, shade(col, 1.25f), shade(col, 0.95f));
    }
}

void lavaPool(TriangleBatch& b, const ObliqueView& v, const Box& box, Rgba col, float time) {
    flat(b, v, inset(box, 1.08f), 0.005f, {46, 30, 26, 255});
    flat(b, v, box.c, 0.01f, col);
    flat(b, v, inset(box, 0.65f), 0.012f, mix(col, {255, 220, 80, 255}, 0.5f + 0.2f * std::sin(time * 2.0f)));
    const float px = v.pixelsPerUnit();
    for (int i = 0; i < 5; ++i) {
        // The whole part of `cycle` counts a bubble's lives, 1.25 seconds each, and the fraction
        // is its age. The 0.37 keeps the five from swelling together.
        float cycle = time * 0.8f + static_cast<float>(i) * 0.37f;
        float t = cycle - std::floor(cycle);
        // A new life gives a new number and so a new place. With `time` 2, bubble 1 is at cycle
        // 1.97, so its number is 1 * 7 + 1 = 8; the step of 7 exceeds the five bubbles, so numbers
        // do not clash.
        auto k = static_cast<uint32_t>(std::floor(cycle)) * 7u + static_cast<uint32_t>(i);
        Vec3 p = lerp3(lerp3(box.c[0], box.c[1], 0.2f + 0.6f * hash01(k, 3)),
                       lerp3(box.c[3], box.c[2], 0.2f + 0.6f * hash01(k, 3)), 0.2f + 0.6f * hash01(k, 5));
        // The radius is zero at both ends of a life, so the jump to the next place is not seen.
        float r = px * 0.18f * std::sin(t * 3.14159f);
        b.ellipse(v.toScreen(at(p, 0.02f)), r, r * 0.7f, {255, 236, 120, 220}, 8);
    }
}

void crate(TriangleBatch& b, const ObliqueView& v, const Box& box, Rgba col) {
    solid(b, v, box.c, box.bottom, box.top, shade(col, 1.2f), col);
    auto [a, z] = frontEdge(v, box);
    Rgba dark = shade(col, 0.55f);
    // Two crossed braces and a top rail on the front face, then two seams across the lid.
    b.segment(v.toScreen(at(a, box.bottom)), v.toScreen(at(z, box.top)), 2.0f, dark);
    b.segment(v.toScreen(at(a, box.top)), v.toScreen(at(z, box.bottom)), 2.0f, dark);
    b.segment(v.toScreen(at(a, box.top)), v.toScreen(at(z, box.top)), 2.5f, dark);
    auto top = inset(box, 1.0f);
    for (float f : {0.33f, 0.66f})
        b.segment(v.toScreen(at(lerp3(top[0], top[3], f), box.top)), v.toScreen(at(lerp3(top[1], top[2], f), box.top)),
                  1.5f, dark);
}

}  // namespace

// Cuts at the last underscore, so "a_b_c" gives "a_b" and a name with none is returned whole. The
// result points into the caller's text and must not outlive it.
std::string_view themeOf(std::string_view materialName) {
    size_t cut = materialName.rfind('_');
    return cut == std::string_view::npos ? materialName : materialName.substr(0, cut);
}

bool isFlatObstacle(const engine::Renderer& look) {
    std::string_view theme = themeOf(look.material.name);
    // These are the themes whose obstacles drawObstacle paints level with the ground; keep the two
    // in step.
    return theme == "river" || theme == "lava";
}

// Covers the whole view, so it must come before anything else. The alpha is set to full whatever
// the ground's own is.
void drawBackdrop(TriangleBatch& batch, const ObliqueView& view, Rgba ground) {
    Rgba deep = shade(ground, 0.42f);
    batch.rect(0, 0, static_cast<float>(view.width()), static_cast<float>(view.height()), {deep.r, deep.g, deep.b, 255});
}

void drawGround(TriangleBatch& batch, const ObliqueView& view, const engine::GameObject& ground,
                const engine::Renderer& look, float time) {
    Vec3 c = ground.position();
    Vec3 s = ground.lossyScale();
    // Taken from position and scale only; the object's rotation plays no part.
    Field f{c.x - s.x * 0.5f, c.x + s.x * 0.5f, c.z - s.z * 0.5f, c.z + s.z * 0.5f};
    Rgba g = toRgba(look.material.color);
    g.a = 255;
    // The near edge shows the ground's thickness, so the field reads as a raised table.
    // The projection keeps the ground's edges upright on screen, whichever way it is turned: both
    // faces are plain rectangles.
    const Vec2 a = view.toScreen({f.x0, 0, f.z0}), b = view.toScreen({f.x1, 0, f.z1});
    const float left = std::min(a.x, b.x), right = std::max(a.x, b.x), far = std::min(a.y, b.y),
                near = std::max(a.y, b.y);
    // One unit of height as it measures on screen. Screen y grows downward, so the point below
    // ground has the larger y and the result is positive.
    const float thick = view.toScreen({c.x, -1.0f, c.z}).y - view.toScreen({c.x, 0, c.z}).y;
    batch.rect(left, near, right - left, thick, shade(g, 0.55f));
    batch.rect(left, far, right - left, near - far, g);
    groundMarks(batch, view, themeOf(look.material.name), f, g, time);
}

// Measures the box once and passes it to the helper for its theme; an unknown theme gets a plain
// shaded box, so it is still visible.
void drawObstacle(TriangleBatch& batch, const ObliqueView& view, const engine::GameObject& box,
                  const engine::Renderer& look, float time) {
    Box b = boxOf(box);
    Rgba col = toRgba(look.material.color);
    std::string_view theme = themeOf(look.material.name);
    if (theme == "meadow") rock(batch, view, b, col);
    else if (theme == "river") water(batch, view, b, col, time);
    else if (theme == "desert") adobe(batch, view, b, col);
    else if (theme == "snow") iceBlock(batch, view, b, col);
    else if (theme == "forest") tree(batch, view, b, col);
    else if (theme == "stone") wall(batch, view, b, col);
    else if (theme == "lava") lavaPool(batch, view, b, col, time);
    else if (theme == "harbour") crate(batch, view, b, col);
    else solid(batch, view, b.c, b.bottom, b.top, shade(col, 1.15f), col);
}

void drawBase(TriangleBatch& batch, const ObliqueView& view, const engine::GameObject& base, Rgba color, float time) {
    const Vec3 p = base.position();
    const float px = view.pixelsPerUnit();
    batch.ellipse(view.toScreen(p), px * 2.3f, px * 2.3f * ObliqueView::kDepthSquash, {70, 66, 60, 200}, 20);
    batch.ring(view.toScreen(p), px * 2.0f, px * 2.3f, ObliqueView::kDepthSquash, fade(color, 0.8f), 20);
    // The keep faces the viewer, whichever way the view is turned: `a` to the right, `n` toward
    // the viewer, `y` up.
    const Vec3 right = view.acrossDirection(), toward = view.nearDirection();
    // Heights are absolute from the ground, as the base's own y is replaced.
    auto pt = [&](float a, float y, float n) {
        Vec3 q = p + right * a + toward * n;
        q.y = y;
        return q;
    };
    const Rgba stone{196, 190, 178, 255};
    std::array<Vec3, 4> keep = {pt(-1.2f, 0, 0.8f), pt(1.2f, 0, 0.8f), pt(1.2f, 0, -0.8f), pt(-1.2f, 0, -0.8f)};
    solid(batch, view, keep, 0, 1.6f, shade(stone, 1.08f), stone);
    for (int i = 0; i < 4; ++i) {  // merlons on the front wall
        // Four merlons of 0.32, one every 0.6: the first covers -1.15 to -0.83 and the last 0.65
        // to 0.97, inside the wall's 1.2.
        float a = -1.2f + 0.6f * static_cast<float>(i) + 0.05f;
        std::array<Vec3, 4> m = {pt(a, 0, 0.8f), pt(a + 0.32f, 0, 0.8f), pt(a + 0.32f, 0, 0.5f), pt(a, 0, 0.5f)};
        solid(batch, view, m, 1.6f, 1.95f, shade(stone, 1.15f), shade(stone, 0.95f));
    }
    // A band of the side's colour and the gate.
    batch.quad(view.toScreen(pt(-1.2f, 1.1f, 0.8f)), view.toScreen(pt(1.2f, 1.1f, 0.8f)),
               view.toScreen(pt(1.2f, 1.35f, 0.8f)), view.toScreen(pt(-1.2f, 1.35f, 0.8f)), color);
    // The band and the gate lie in the plane of the front wall (n = 0.8), so they must be drawn
    // after the keep.
    batch.quad(view.toScreen(pt(-0.35f, 0, 0.8f)), view.toScreen(pt(0.35f, 0, 0.8f)), view.toScreen(pt(0.35f, 0.85f, 0.8f)),
               view.toScreen(pt(-0.35f, 0.85f, 0.8f)), {54, 40, 30, 255});
    // The flag flies from the middle of the roof.
    Vec2 foot = view.toScreen(pt(0, 1.6f, 0)), top = view.toScreen(pt(0, 4.0f, 0));
    batch.segment(foot, top, std::max(1.5f, px * 0.08f), {70, 60, 50, 255});
    // The flag is laid out in screen pixels, so it flies to the right whichever way the view is
    // turned.
    float w = px * 1.2f, h = px * 0.7f, flap = std::sin(time * 4.0f) * px * 0.12f;
    // The edge at the pole stays still, the middle moves by `flap` and the free end by half as
    // much the other way, which bends the cloth. Both halves use the same middle points, so no gap
    // opens between them.
    batch.quad(top, {top.x + w * 0.5f, top.y + flap}, {top.x + w * 0.5f, top.y + h + flap}, {top.x, top.y + h}, color);
    batch.quad({top.x + w * 0.5f, top.y + flap}, {top.x + w, top.y - flap * 0.5f},
               {top.x + w, top.y + h - flap * 0.5f}, {top.x + w * 0.5f, top.y + h + flap}, shade(color, 0.85f));
}

}  // namespace client
