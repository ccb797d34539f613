#pragma once
// A software renderer drawing onto a surface in memory: frames with no window and no display
// (screenshots, tests, benchmarks), read back as RGBA bytes.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "client/Geometry.h"

namespace client {

class OffscreenTarget {
public:
    /// A `width` x `height` RGBA surface and its software renderer. Throws std::runtime_error
    /// with SDL's reason when either cannot be made, or for a size below 1.
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    /// The software renderer drawing onto the surface (owned by this).
    SDL_Renderer* renderer() const { return renderer_; }
    /// The surface drawn onto (owned by this; ARGB8888).
    SDL_Surface* surface() const { return surface_; }
    /// The frame's width in pixels.
    int width() const { return surface_->w; }
    /// The frame's height in pixels.
    int height() const { return surface_->h; }

    /// Runs every queued drawing command (SDL batches them until asked).
    void finish();
    /// The drawn frame as RGBA bytes, rows top to bottom (finishes first).
    std::vector<uint8_t> pixels();
    /// One pixel of the drawn frame (finishes first); transparent black outside.
    Rgba pixel(int x, int y);
    /// Writes the drawn frame as a PNG (finishes first); throws std::runtime_error naming the path.
    void savePng(const std::filesystem::path& path);

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

/// The surface of the live offscreen target whose renderer is `renderer`; null for any other
/// renderer (a window's). Lets the drawing write straight into the pixels where that is faster.
SDL_Surface* offscreenSurfaceOf(const SDL_Renderer* renderer);

}  // namespace client
