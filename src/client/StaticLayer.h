#pragma once
// A picture that covers the whole frame and seldom changes (the battlefield's ground), drawn once
// into a texture and then only copied while its key stays the same: a copy of the frame costs
// the software renderer a fraction of the hundreds of shapes of grass, snow and paving.

#include <SDL.h>

#include <cstdint>
#include <functional>

#include "client/Geometry.h"

namespace client {

class StaticLayer {
public:
    StaticLayer() = default;
    ~StaticLayer();
    StaticLayer(const StaticLayer&) = delete;
    StaticLayer& operator=(const StaticLayer&) = delete;

    /// Draws the layer with `renderer`: the picture made for `key` when it is held, else what
    /// `paint` queues on `batch`, which is drawn into a new picture first. `paint` must cover the
    /// whole frame with opaque shapes, so whatever `batch` holds before is dropped as unseen.
    /// False, with nothing drawn, when the renderer cannot draw into a texture: the caller then
    /// paints straight onto the frame.
    bool draw(SDL_Renderer* renderer, TriangleBatch& batch, uint64_t key, const std::function<void(TriangleBatch&)>& paint);
    /// Drops the picture.
    void reset();
    /// Pictures made so far.
    uint64_t made() const { return made_; }

private:
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int w_ = 0, h_ = 0;
    uint64_t key_ = 0;
    uint64_t made_ = 0;
};

/// Mixes `v` into the running hash `h` (for layer keys).
inline uint64_t hashMix(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001B3ull + (h >> 29); }

}  // namespace client
