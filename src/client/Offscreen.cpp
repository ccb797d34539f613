/*
 * Draws with SDL into memory instead of a window and reads the result back as RGBA bytes. An
 * OffscreenTarget owns a surface and a software renderer that draws on it, and enters the pair in
 * a map so that code holding just the renderer can find the surface. The reading methods flush the
 * renderer first, because SDL may still be holding drawing commands back.
 */
#include "client/Offscreen.h"

#include <stdexcept>
#include <string>
#include <unordered_map>

#include "platform/Png.h"

namespace client {

namespace {

// Filled by the constructor and emptied by the destructor, with no lock, so targets belong on one
// thread.
std::unordered_map<const SDL_Renderer*, SDL_Surface*>& liveTargets() {
    static std::unordered_map<const SDL_Renderer*, SDL_Surface*> targets;
    return targets;
}

}  // namespace

SDL_Surface* offscreenSurfaceOf(const SDL_Renderer* renderer) {
    auto it = liveTargets().find(renderer);
    return it == liveTargets().end() ? nullptr : it->second;
}

OffscreenTarget::OffscreenTarget(int width, int height) {
    if (width < 1 || height < 1)
        throw std::runtime_error("offscreen frame: size must be at least 1 x 1, got " + std::to_string(width) + " x " +
                                 std::to_string(height));
    // The sprites are ARGB8888 too: copies between equal formats take SDL's fast blitters.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) throw std::runtime_error(std::string("offscreen frame: no surface: ") + SDL_GetError());
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        // A constructor that throws gets no destructor call, so the surface is freed here.
        SDL_FreeSurface(surface_);
        throw std::runtime_error(std::string("offscreen frame: no software renderer: ") + SDL_GetError());
    }
    liveTargets()[renderer_] = surface_;
}

OffscreenTarget::~OffscreenTarget() {
    liveTargets().erase(renderer_);
    // The renderer draws on the surface, so it goes first.
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

void OffscreenTarget::finish() { SDL_RenderFlush(renderer_); }

std::vector<uint8_t> OffscreenTarget::pixels() {
    finish();
    const auto w = static_cast<size_t>(surface_->w), h = static_cast<size_t>(surface_->h);
    std::vector<uint8_t> out(w * h * 4);
    SDL_LockSurface(surface_);
    for (size_t y = 0; y < h; ++y) {
        // Rows are found by pitch, as SDL may pad them beyond w * 4 bytes; out has no padding.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) +
                                                            y * static_cast<size_t>(surface_->pitch));
        for (size_t x = 0; x < w; ++x) {
            uint32_t p = row[x];
            uint8_t* q = &out[(y * w + x) * 4];
            // Shifts work on the value, not its bytes in memory, so byte order doesn't matter:
            // 0xFF336699 becomes 33 66 99 FF.
            q[0] = static_cast<uint8_t>(p >> 16);
            q[1] = static_cast<uint8_t>(p >> 8);
            q[2] = static_cast<uint8_t>(p);
            q[3] = static_cast<uint8_t>(p >> 24);
        }
    }
    SDL_UnlockSurface(surface_);
    return out;
}

Rgba OffscreenTarget::pixel(int x, int y) {
    finish();
    // Outside the frame the answer is transparent black, which a pixel inside it can also be.
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    SDL_LockSurface(surface_);
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) +
                                                        static_cast<size_t>(y) * static_cast<size_t>(surface_->pitch));
    uint32_t p = row[x];
    SDL_UnlockSurface(surface_);
    return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)};
}

void OffscreenTarget::savePng(const std::filesystem::path& path) {
    std::vector<uint8_t> rgba = pixels();
    engine::writePng(path, surface_->w, surface_->h, rgba);
}

}  // namespace client
