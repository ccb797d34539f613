#pragma once
// Shapes drawn once into a small texture and then only copied. A crowded battlefield is mostly
// the same few figures in the same few poses; a copy costs the software renderer far less than
// the figure's fifty-odd triangles, which is what keeps a thousand units at sixty frames a second.
//
// A sprite is made on first use: its triangles, queued around an anchor at (0, 0), are rasterised
// by a software renderer on a scratch surface, cut to their bounding box and uploaded to the
// target renderer. Sprites unused for a while are dropped.

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "client/Geometry.h"

namespace client {

/// What a sprite shows, as exact values (no hashing of the look itself).
struct SpriteKey {
    uint32_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    bool operator==(const SpriteKey&) const = default;
};

/// A sprite the cache held when it was last drawn: its place there, so that whoever draws the same
/// look again (a unit standing still) copies it without looking its key up. It goes stale when
/// the cache drops the sprite; the default one holds nothing.
struct HeldSprite {
    uint32_t slot = 0, generation = 0;
};

class SpriteCache {
public:
    /// Sprites not drawn for this many frames are dropped.
    static constexpr uint64_t kKeepFrames = 600;
    /// The most sprites kept; beyond it the least recently drawn go first.
    static constexpr size_t kMaxSprites = 6000;
    /// The largest sprite side in pixels; bigger shapes are cut.
    static constexpr int kScratchSize = 384;

    /// Makes textures for `target` (not owned; it must outlive the cache). Throws
    /// std::runtime_error when the scratch surface cannot be made.
    explicit SpriteCache(SDL_Renderer* target);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    /// Copies the sprite of `key` so that its anchor lands on `at` (pixels, rounded). On a miss,
    /// `paint(under, over)` queues the shape around (0, 0) first: `under` is laid down as it is
    /// (translucent colours stay translucent in the sprite), `over` is blended on top of it.
    /// Nothing is drawn for a shape with no area.
    template <class Paint>
    void draw(const SpriteKey& key, Vec2 at, Paint&& paint) {
        draw(key, HeldSprite{}, at, paint);
    }
    /// The same, trying `held` (the sprite drawn last time, maybe of another key) before any
    /// look-up; returns the sprite drawn, for the next time.
    template <class Paint>
    HeldSprite draw(const SpriteKey& key, HeldSprite held, Vec2 at, Paint&& paint) {
        uint32_t slot = holds(held) && slots_[held.slot].key == key ? held.slot : find(key);
        if (slot == kNone) {
            under_.clear();
            over_.clear();
            paint(under_, over_);
            slot = make(key);
        }
        Sprite& s = slots_[slot];
        s.lastUsed = frame_;
        blit(s, at);
        return {slot, s.generation};
    }

    /// Copies the sprite `held`, when it is still held, scaled by `scale` about its anchor, the
    /// anchor landing on `at`: a stand-in for the same shape at another size while that is not
    /// made yet (a zoom in progress). False, with nothing drawn, when it is not held.
    bool drawScaled(HeldSprite held, Vec2 at, float scale);
    /// Whether the sprite of `key` is held (drawing it would make nothing).
    bool contains(const SpriteKey& key) const { return index_.count(key) != 0; }
    /// Whether `held` is still held, and so the key it was drawn for.
    bool holds(HeldSprite held) const {
        return held.generation != 0 && held.slot < slots_.size() && slots_[held.slot].generation == held.generation;
    }
    /// Sprites made since the frame began.
    int madeThisFrame() const { return static_cast<int>(made_ - madeBefore_); }

    /// Ends a frame: drops sprites unused for kKeepFrames frames, then the oldest beyond kMaxSprites.
    void endFrame();
    /// Sprites held now.
    size_t size() const { return index_.size(); }
    /// Sprites made so far (misses).
    uint64_t made() const { return made_; }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Sprite {
        mutable SDL_Texture* texture = nullptr;  // null for a shape with no area
        SDL_Surface* pixels = nullptr;  // for an offscreen target; its texture is made only if drawn elsewhere
        int w = 0, h = 0;
        float ox = 0, oy = 0;  // the anchor inside the sprite
        uint64_t lastUsed = 0;
        SpriteKey key;
        uint32_t generation = 0;  // odd while the slot holds a sprite, even while it is free
    };
    struct KeyHash {
        size_t operator()(const SpriteKey& k) const {
            uint64_t h = 0;
            for (uint32_t v : {k.a, k.b, k.c, k.d, k.e, k.f}) h = (h ^ v) * 0x100000001B3ull + (h >> 29);
            return static_cast<size_t>(h);
        }
    };
    uint32_t find(const SpriteKey& key) const;
    uint32_t make(const SpriteKey& key);
    void blit(const Sprite& s, Vec2 at);
    /// Frees slot `i` and forgets its key.
    void drop(uint32_t i);

    static void release(const Sprite& s);

    SDL_Renderer* target_;
    // An offscreen target's surface: sprites are then run-length coded surfaces blitted onto it,
    // which skips their clear pixels and copies the opaque runs whole, several times faster than
    // the software renderer's copy of a texture, which blends every pixel.
    SDL_Surface* direct_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* raster_ = nullptr;
    TriangleBatch under_, over_;
    std::vector<Sprite> slots_;                           // held sprites and free slots
    std::vector<uint32_t> free_;                          // free slots, reused last first
    std::unordered_map<SpriteKey, uint32_t, KeyHash> index_;  // key -> slot of every held sprite
    uint64_t frame_ = 0;
    uint64_t made_ = 0;
    uint64_t madeBefore_ = 0;  // made_ when the frame began
};

}  // namespace client
