/*
 * Collects coloured triangles and fills (rectangles and soft discs) and later draws them in the
 * order they were added. Triangles go into one vertex list and fills into another, where each fill
 * records how many vertices came before it; flush uses these marks to interleave the two. While a
 * probe is open on the renderer, flush folds the batch into it instead of drawing. Plain
 * rectangles may be written straight into the target surface's pixels, with SDL's own fill as the
 * fallback.
 */
#include "client/Geometry.h"

#include "client/FrameProbe.h"
#include "client/SpriteCache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace client {

namespace {

uint8_t byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

uint8_t scaled(uint8_t v, float k) {
    return static_cast<uint8_t>(std::clamp(static_cast<float>(v) * k + 0.5f, 0.0f, 255.0f));
}

// Radii in whole pixels up to 8, then in steps of about 6 %: growing and fading effects reuse a
// few sprites instead of making one per frame.
float radiusStep(float r) {
    if (r <= 8) return std::max(1.0f, std::round(r));
    // Rounds the exponent, then the radius: 30 and 31 both land on step 23, 8 * 1.06^23 = 30.6,
    // and so share radius 31.
    return std::round(8.0f * std::pow(1.06f, std::round(std::log(r / 8.0f) / std::log(1.06f))));
}

// Expects `t` within 0 to 1, which mix ensures by clamping; beyond that the sum could leave the
// byte's range.
uint8_t lerp(uint8_t a, uint8_t b, float t) {
    return static_cast<uint8_t>(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t + 0.5f);
}

// Unit circle points for the fan sizes the drawing code uses, computed once.
struct CircleTable {
    // Indexed by the segment count itself, so rows 0 to 2 stay unused. A row of n segments holds n
    // + 1 points, the last closing the circle, which lets callers read i + 1 without wrapping.
    std::array<std::array<Vec2, 33>, 33> points{};
    CircleTable() {
        for (int n = 3; n <= 32; ++n)
            for (int i = 0; i <= n; ++i) {
                float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
                points[static_cast<size_t>(n)][static_cast<size_t>(i)] = {std::cos(a), std::sin(a)};
            }
    }
};
const CircleTable& circle() {
    static const CircleTable table;
    return table;
}

}  // namespace

Rgba toRgba(const engine::Color& c) { return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)}; }

Rgba shade(Rgba c, float k) { return {scaled(c.r, k), scaled(c.g, k), scaled(c.b, k), c.a}; }

Rgba mix(Rgba a, Rgba b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// `k` is clamped, so fading can lower the alpha but not raise it.
Rgba fade(Rgba c, float k) { return {c.r, c.g, c.b, scaled(c.a, std::clamp(k, 0.0f, 1.0f))}; }

void TriangleBatch::triangle(Vec2 a, Vec2 b, Vec2 c, Rgba col) {
    // Dropped whole, so the vertex list stays a multiple of three, which triangles() relies on
    // when it steps through it.
    if (col.a == 0) return;
    vertex(a, col);
    vertex(b, col);
    vertex(c, col);
}

void TriangleBatch::quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Rgba col) {
    triangle(a, b, c, col);
    triangle(a, c, d, col);
}

void TriangleBatch::rect(float x, float y, float w, float h, Rgba col) {
    if (w <= 0 || h <= 0 || col.a == 0) return;
    // The current vertex count marks the fill's place in the drawing order: triangles added
    // earlier go under it, later ones over it.
    fills_.push_back({vertices_.size(), {x, y, w, h}, col, false});
}

// A fan from the first corner, so the shape should be convex. Fewer than three corners draw
// nothing.
void TriangleBatch::polygon(std::span<const Vec2> corners, Rgba col) {
    for (size_t i = 2; i < corners.size(); ++i) triangle(corners[0], corners[i - 1], corners[i], col);
}

void TriangleBatch::ellipse(Vec2 c, float rx, float ry, Rgba col, int segments) {
    if (rx <= 0 || ry <= 0 || col.a == 0) return;
    if (softDiscs_ && col.a < 255 && rx * ry > 4) {
        // Alpha goes to the nearest multiple of 16, kept within 8 to 248 so that a disc neither
        // vanishes nor turns opaque: 100 becomes 96, 5 becomes 8, 250 becomes 248. Fewer distinct
        // alphas mean fewer sprites.
        col.a = static_cast<uint8_t>(std::clamp((col.a + 8) / 16 * 16, 8, 248));
        // For a disc the rectangle holds the centre and the two radii, not a corner and a size.
        fills_.push_back({vertices_.size(), {c.x, c.y, radiusStep(rx), radiusStep(ry)}, col, true});
        return;
    }
    const auto& pts = circle().points[static_cast<size_t>(std::clamp(segments, 3, 32))];
    const auto n = static_cast<size_t>(std::clamp(segments, 3, 32));
    for (size_t i = 0; i < n; ++i)
        triangle(c, {c.x + pts[i].x * rx, c.y + pts[i].y * ry}, {c.x + pts[i + 1].x * rx, c.y + pts[i + 1].y * ry},
                 col);
}

// `squash` scales the vertical offsets only: an outer radius of 10 with squash 0.5 spans 20 pixels
// across and 10 down.
void TriangleBatch::ring(Vec2 c, float inner, float outer, float squash, Rgba col, int segments) {
    if (outer <= inner || outer <= 0) return;
    const auto n = static_cast<size_t>(std::clamp(segments, 3, 32));
    const auto& pts = circle().points[n];
    for (size_t i = 0; i < n; ++i) {
        Vec2 a{c.x + pts[i].x * inner, c.y + pts[i].y * inner * squash};
        Vec2 b{c.x + pts[i].x * outer, c.y + pts[i].y * outer * squash};
        Vec2 d{c.x + pts[i + 1].x * inner, c.y + pts[i + 1].y * inner * squash};
        Vec2 e{c.x + pts[i + 1].x * outer, c.y + pts[i + 1].y * outer * squash};
        quad(a, b, e, d, col);
    }
}

void TriangleBatch::segment(Vec2 a, Vec2 b, float width, Rgba col) { taper(a, b, width, width, col); }

void TriangleBatch::taper(Vec2 a, Vec2 b, float widthA, float widthB, Rgba col) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = std::sqrt(dx * dx + dy * dy);
    // Too short to have a direction; going on would divide by a length near zero.
    if (len < 1e-4f) return;
    // The unit normal, along which each end is widened by half its width: from (0,0) to (10,0) it
    // is (0,1), so a start width of 4 puts corners at y = 2 and y = -2.
    float nx = -dy / len, ny = dx / len;
    float ha = widthA * 0.5f, hb = widthB * 0.5f;
    quad({a.x + nx * ha, a.y + ny * ha}, {b.x + nx * hb, b.y + ny * hb}, {b.x - nx * hb, b.y - ny * hb},
         {a.x - nx * ha, a.y - ny * ha}, col);
}

void TriangleBatch::translate(float dx, float dy) {
    for (SDL_Vertex& v : vertices_) {
        v.position.x += dx;
        v.position.y += dy;
    }
    for (Fill& f : fills_) {
        f.r.x += dx;
        f.r.y += dy;
    }
}

engine::Rect TriangleBatch::bounds() const {
    // Without this an empty batch would return the huge starting limits as a rectangle of negative
    // size.
    if (empty()) return {};
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    auto grow = [&](float x, float y) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    };
    for (const SDL_Vertex& v : vertices_) grow(v.position.x, v.position.y);
    for (const Fill& f : fills_) {
        grow(f.r.x, f.r.y);
        grow(f.r.x + f.r.w, f.r.y + f.r.h);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Returns false when the caller must draw the rectangle another way, true when it is done, which
// includes a rectangle clipped away entirely. `rect` is clipped to both `clip` and the surface, so
// no write lands outside the pixels.
bool fillPixels(SDL_Surface* surface, SDL_Rect rect, const SDL_Rect& clip, Rgba col, SDL_BlendMode blend) {
    if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    if (blend != SDL_BLENDMODE_NONE && blend != SDL_BLENDMODE_BLEND) return false;
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    SDL_Rect in{};
    if (!SDL_IntersectRect(&rect, &clip, &in) || !SDL_IntersectRect(&in, &whole, &in)) return true;
    // Long opaque rows are SDL's own fill's strength (it streams past the cache); it is the cost
    // of starting each row that makes short ones slow there.
    const bool opaque = blend == SDL_BLENDMODE_NONE || col.a == 255;
    if (opaque && in.w >= 1024) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    // The pitch counts bytes, so the row is found on a byte pointer before the cast; in.x then
    // counts pixels.
    auto row = [&](int y) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch) +
               in.x;
    };
    const auto width = static_cast<size_t>(in.w);
    using Four = uint32_t __attribute__((vector_size(16)));  // four pixels at a time
    if (opaque) {
        const uint32_t p = uint32_t{col.a} << 24 | uint32_t{col.r} << 16 | uint32_t{col.g} << 8 | col.b;
        const Four four = {p, p, p, p};
        for (int y = in.y; y < in.y + in.h; ++y) {
            uint32_t* px = row(y);
            size_t x = 0;
            // Copied with memcpy because a row may start at an address not aligned to 16 bytes. A
            // width of 10 takes two groups of four, and the loop below writes the last two pixels.
            for (; x + 4 <= width; x += 4) std::memcpy(px + x, &four, sizeof four);
            for (; x < width; ++x) px[x] = p;
        }
    } else {
        // SDL's blend of a fill: each channel becomes d * (255 - a) / 255 + c * a / 255, with the
        // division exact as (n + 1 + (n >> 8)) >> 8 for n up to 255 * 255. Two channels share a
        // 32-bit word.
        const uint32_t a = col.a, inva = 255 - a;
        auto mul = [](uint32_t x, uint32_t y) { return x * y / 255; };
        // The colour's share is the same for every pixel, so it is worked out once. Alpha's share
        // is `a` itself, not a * a / 255.
        const uint32_t addRb = mul(col.b, a) | mul(col.r, a) << 16, addGa = mul(col.g, a) | a << 16;
        // Takes one pixel or four, as the arithmetic is the same. Each product is at most 65025
        // and still fits its 16 bits after the rounding terms, and the two shares add up to at
        // most 255, so nothing carries into the neighbouring channel. For d = 255 and inva = 127:
        // 32385 + 1 + 126 = 32512, and 32512 >> 8 = 127.
        auto over = [&](auto d) {
            auto rb = (d & 0xff00ffu) * inva, ga = ((d >> 8) & 0xff00ffu) * inva;
            rb = (((rb + 0x10001u + ((rb >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu) + addRb;
            ga = (((ga + 0x10001u + ((ga >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu) + addGa;
            return rb | ga << 8;
        };
        for (int y = in.y; y < in.y + in.h; ++y) {
            uint32_t* px = row(y);
            size_t x = 0;
            for (; x + 4 <= width; x += 4) {
                Four d;
                std::memcpy(&d, px + x, sizeof d);
                d = over(d);
                std::memcpy(px + x, &d, sizeof d);
            }
            for (; x < width; ++x) px[x] = over(px[x]);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

// Says whether renderer coordinates equal surface pixels: no render target set, scale 1, and a
// viewport covering the surface. Only the size is compared, so the caller must pass the surface
// this renderer draws on. `clip` is set only when the result is true.
bool drawsStraightOnto(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Rect& clip) {
    if (!renderer || !surface || SDL_GetRenderTarget(renderer)) return false;
    float sx = 0, sy = 0;
    SDL_RenderGetScale(renderer, &sx, &sy);
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer, &view);
    if (sx != 1 || sy != 1 || view.x != 0 || view.y != 0 || view.w != surface->w || view.h != surface->h) return false;
    clip = {0, 0, surface->w, surface->h};
    if (SDL_RenderIsClipEnabled(renderer)) SDL_RenderGetClipRect(renderer, &clip);
    // SDL may still hold queued drawing; it must reach the pixels before they are written
    // directly, or it would land on top of the new fill.
    SDL_RenderFlush(renderer);
    return true;
}

bool TriangleBatch::fillDirect(SDL_Renderer* renderer, const Fill& f, SDL_BlendMode blend) const {
    SDL_Rect clip{};
    if (!drawsStraightOnto(renderer, direct_, clip)) return false;
    // Placed as the renderer places a rectangle: corner truncated, at least one pixel each way.
    const SDL_Rect r{static_cast<int>(f.r.x), static_cast<int>(f.r.y), std::max(static_cast<int>(f.r.w), 1),
                     std::max(static_cast<int>(f.r.h), 1)};
    return fillPixels(direct_, r, clip, f.c, f.c.a == 255 ? SDL_BLENDMODE_NONE : blend);
}

void TriangleBatch::fill(SDL_Renderer* renderer, const Fill& f, SDL_BlendMode blend) const {
    if (!f.disc && direct_ && fillDirect(renderer, f, blend)) return;
    if (f.disc) {
        // The key holds everything the lambda below draws from, the radii and the colour, so equal
        // keys stand for equal pictures. radiusStep has already made the radii whole, so the casts
        // lose nothing.
        SpriteKey key{0x44495343u, static_cast<uint32_t>(f.r.w), static_cast<uint32_t>(f.r.h),
                      uint32_t{f.c.r} << 24 | uint32_t{f.c.g} << 16 | uint32_t{f.c.b} << 8 | f.c.a};
        softDiscs_->draw(key, {f.r.x, f.r.y}, [&](TriangleBatch& under, TriangleBatch&) {
            under.ellipse({0, 0}, f.r.w, f.r.h, f.c, f.r.w > 12 ? 20 : 12);
        });
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer, f.c.a == 255 ? SDL_BLENDMODE_NONE : blend);
    SDL_SetRenderDrawColor(renderer, f.c.r, f.c.g, f.c.b, f.c.a);
    SDL_RenderFillRectF(renderer, &f.r);
}

// Opaque runs are copied without blending: the software renderer blends through a temporary
// surface per triangle, several times slower than a plain fill.
void TriangleBatch::triangles(SDL_Renderer* renderer, size_t begin, size_t end, SDL_BlendMode blend) const {
    auto opaque = [&](size_t i) {
        return vertices_[i].color.a == 255 && vertices_[i + 1].color.a == 255 && vertices_[i + 2].color.a == 255;
    };
    // Splits the range into runs of equal opacity without reordering: triangle alphas 255, 255,
    // 100, 255 make three calls, of two, one and one triangles. With blending off it is a single
    // run.
    for (size_t start = begin; start < end;) {
        const bool solid = blend == SDL_BLENDMODE_NONE || opaque(start);
        size_t stop = start + 3;
        while (stop < end && (blend == SDL_BLENDMODE_NONE || opaque(stop) == solid)) stop += 3;
        SDL_SetRenderDrawBlendMode(renderer, solid ? SDL_BLENDMODE_NONE : blend);
        SDL_RenderGeometry(renderer, nullptr, vertices_.data() + start, static_cast<int>(stop - start), nullptr, 0);
        start = stop;
    }
}

void TriangleBatch::flush(SDL_Renderer* renderer, SDL_BlendMode blend) {
    if (FrameProbe* probe = FrameProbe::on(renderer)) {
        probe->add(static_cast<int>(blend));
        probe->add(vertices_.data(), vertices_.size() * sizeof(SDL_Vertex));
        for (const Fill& f : fills_) {
            // The fill's place among the triangles counts too, as the same shapes in another order
            // can look different.
            probe->add(f.at);
            // Passed as raw bytes because a struct of floats would fail the static_assert in the
            // probe's template.
            probe->add(&f.r, sizeof f.r);
            probe->add(f.c);
            probe->add(f.disc);
        }
        probe->add(vertices_.size());
        // The batch is emptied as after real drawing, so the same frame can be built again from
        // nothing.
        clear();
        return;
    }
    // Whatever lies under the last opaque rectangle that covers the whole target (a menu's
    // background over the cleared frame) would never be seen: it is not drawn.
    size_t first = 0, pos = 0;
    int w = 0, h = 0;
    if (!fills_.empty() && SDL_GetRendererOutputSize(renderer, &w, &h) == 0)
        for (size_t i = fills_.size(); i-- > 0;) {
            // Searched from the last fill backwards, so the topmost covering rectangle is found
            // first. Its edges are truncated to whole pixels, as fillDirect places them.
            const Fill& f = fills_[i];
            if (!f.disc && (f.c.a == 255 || blend == SDL_BLENDMODE_NONE) && static_cast<int>(f.r.x) <= 0 &&
                static_cast<int>(f.r.y) <= 0 && static_cast<int>(f.r.x) + static_cast<int>(f.r.w) >= w &&
                static_cast<int>(f.r.y) + static_cast<int>(f.r.h) >= h) {
                first = i;
                // Triangles added before the covering rectangle are skipped along with the earlier
                // fills.
                pos = f.at;
                break;
            }
        }
    // With 30 vertices and one fill marked 12, this draws vertices 0 to 11, then the fill; the
    // call after the loop draws 12 to 29.
    for (size_t i = first; i < fills_.size(); ++i) {
        const Fill& f = fills_[i];
        triangles(renderer, pos, f.at, blend);
        fill(renderer, f, blend);
        pos = f.at;
    }
    triangles(renderer, pos, vertices_.size(), blend);
    clear();
}

}  // namespace client
