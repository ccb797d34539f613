#pragma once
// Flat-shaded 2D shapes queued in drawing order and handed to the renderer in as few calls as the
// software renderer draws fastest: runs of opaque triangles copied without blending, translucent
// runs blended, rectangles as fills and, with a sprite cache, translucent discs as copies.
// Everything the client draws that is not text or a unit's sprite goes through here.

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/Math.h"
#include "platform/ui/RectTransform.h"

namespace client {

using engine::Vec2;
class SpriteCache;

/// An 8-bit colour with straight (not premultiplied) alpha.
struct Rgba {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Rgba&) const = default;
};

/// A float colour (components held within 0..1) as 8 bits.
Rgba toRgba(const engine::Color& c);
/// `c` with its red, green and blue multiplied by `k` (held within 0..255); alpha kept.
Rgba shade(Rgba c, float k);
/// The blend a + (b - a) * t of every component, t held within 0..1.
Rgba mix(Rgba a, Rgba b, float t);
/// `c` with alpha multiplied by `k` (0..1).
Rgba fade(Rgba c, float k);

/// Triangles waiting to be drawn, in drawing order.
class TriangleBatch {
public:
    /// Removes every queued shape.
    void clear() {
        vertices_.clear();
        fills_.clear();
    }
    /// Triangles queued so far (a rectangle or a soft disc counts as two).
    size_t triangleCount() const { return vertices_.size() / 3 + fills_.size() * 2; }
    /// Whether nothing is queued.
    bool empty() const { return vertices_.empty() && fills_.empty(); }

    /// With a sprite cache (not owned; its textures must be for the renderer flushed to),
    /// translucent ellipses are drawn as cached sprites, their radii and alpha rounded to a few
    /// steps: the software renderer copies a sprite several times faster than it blends a fan of
    /// triangles. Null: every ellipse is triangles.
    void setSoftDiscs(SpriteCache* sprites) { softDiscs_ = sprites; }

    /// With the surface (not owned) that the software renderer passed to `flush` draws onto,
    /// rectangles are written into its pixels directly, the same pixels the renderer's own fill
    /// gives: SDL's software fill pays about half a microsecond a row and blends a pixel at a
    /// time, which made a popup's full-screen shade cost 12 ms at 1920 x 1080. Used only while
    /// the renderer has no scale or viewport and the surface is ARGB8888; null: the renderer fills.
    void setDirectSurface(SDL_Surface* surface) { direct_ = surface; }

    /// One triangle.
    void triangle(Vec2 a, Vec2 b, Vec2 c, Rgba col);
    /// The quadrilateral a-b-c-d (corners in order around it).
    void quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Rgba col);
    /// An axis-aligned rectangle from its top-left corner, in pixels (filled as a rectangle, which
    /// the software renderer does several times faster than the same two triangles).
    void rect(float x, float y, float w, float h, Rgba col);
    /// A convex polygon, corners in order (3 or more; fewer draws nothing).
    void polygon(std::span<const Vec2> corners, Rgba col);
    /// An ellipse of radii rx, ry about `c`, as a fan of `segments` triangles (3 to 32).
    void ellipse(Vec2 c, float rx, float ry, Rgba col, int segments = 10);
    /// The ring between radii `inner` and `outer` (x radii; y radii are scaled by `squash`).
    void ring(Vec2 c, float inner, float outer, float squash, Rgba col, int segments = 16);
    /// A straight stroke from a to b, `width` pixels wide (square ends).
    void segment(Vec2 a, Vec2 b, float width, Rgba col);
    /// A stroke that narrows from `widthA` at a to `widthB` at b.
    void taper(Vec2 a, Vec2 b, float widthA, float widthB, Rgba col);

    /// Moves every queued shape by (dx, dy) pixels.
    void translate(float dx, float dy);
    /// The bounding box of the queued shapes (zero size when empty).
    engine::Rect bounds() const;

    /// Draws every queued triangle and clears the batch: opaque ones are copied, translucent ones
    /// drawn with `blend` (SDL_BLENDMODE_NONE copies everything as it is, alpha included).
    void flush(SDL_Renderer* renderer, SDL_BlendMode blend = SDL_BLENDMODE_BLEND);

private:
    void vertex(Vec2 p, Rgba c) {
        vertices_.push_back(SDL_Vertex{{p.x, p.y}, {c.r, c.g, c.b, c.a}, {0, 0}});
    }
    // A rectangle or a soft disc (centre x, y; radii w, h), drawn in its place among the triangles.
    struct Fill {
        size_t at;  // drawn before the vertex at this index
        SDL_FRect r;
        Rgba c;
        bool disc;
    };
    void fill(SDL_Renderer* renderer, const Fill& f, SDL_BlendMode blend) const;
    bool fillDirect(SDL_Renderer* renderer, const Fill& f, SDL_BlendMode blend) const;
    void triangles(SDL_Renderer* renderer, size_t begin, size_t end, SDL_BlendMode blend) const;
    std::vector<SDL_Vertex> vertices_;
    std::vector<Fill> fills_;
    SpriteCache* softDiscs_ = nullptr;
    SDL_Surface* direct_ = nullptr;
};

/// Whether `renderer` draws onto `surface` pixel for pixel (no target texture, scale or viewport) so that the
/// caller may write into the surface itself; if so, flushes what the renderer has queued (it goes
/// first) and sets `clip` to the renderer's clip rectangle, or the whole surface without one.
bool drawsStraightOnto(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Rect& clip);

/// Fills `rect` of an ARGB8888 `surface` (clipped to `clip` and the surface) with `col`, as
/// SDL's software renderer fills it: copied as it is with SDL_BLENDMODE_NONE, blended over with
/// SDL_BLENDMODE_BLEND. False, with nothing drawn, for what SDL fills faster itself (opaque rows
/// of 1024 pixels and more) and for other formats and modes.
bool fillPixels(SDL_Surface* surface, SDL_Rect rect, const SDL_Rect& clip, Rgba col, SDL_BlendMode blend);

}  // namespace client
