/*
 * Keeps drawn shapes as ready-made pixel copies, so that a repeated shape costs one blit instead
 * of its triangles. A draw looks its key up; on a miss the two queued batches are rasterised on
 * one shared scratch surface, cut out and stored, and either way the stored sprite is then copied
 * to the target. Lookups and new sprites are stamped with the current frame number, which
 * endFrame() advances and evicts by, so it has to be called once per frame.
 */
#include "client/SpriteCache.h"

#include "client/Offscreen.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace client {

SpriteCache::SpriteCache(SDL_Renderer* target) : target_(target), direct_(offscreenSurfaceOf(target)) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kScratchSize, kScratchSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) throw std::runtime_error(std::string("sprite cache: no scratch surface: ") + SDL_GetError());
    raster_ = SDL_CreateSoftwareRenderer(surface_);
    // The destructor does not run when a constructor throws, so the surface is freed by hand here.
    if (!raster_) {
        SDL_FreeSurface(surface_);
        throw std::runtime_error(std::string("sprite cache: no scratch renderer: ") + SDL_GetError());
    }
}

void SpriteCache::release(const Sprite& s) {
    if (s.texture) SDL_DestroyTexture(s.texture);
    if (s.pixels) SDL_FreeSurface(s.pixels);
}

SpriteCache::~SpriteCache() {
    for (auto& [k, s] : sprites_) release(s);
    SDL_DestroyRenderer(raster_);
    SDL_FreeSurface(surface_);
}

const SpriteCache::Sprite* SpriteCache::find(const SpriteKey& key) {
    auto it = sprites_.find(key);
    if (it == sprites_.end()) return nullptr;
    it->second.lastUsed = frame_;
    return &it->second;
}

const SpriteCache::Sprite* SpriteCache::make(const SpriteKey& key) {
    ++made_;
    Sprite s;
    s.lastUsed = frame_;
    engine::Rect b = under_.bounds(), o = over_.bounds();
    // An empty batch must not contribute its bounds, so the union is taken only when both hold
    // triangles.
    if (under_.triangleCount() == 0) b = o;
    if (over_.triangleCount() > 0 && under_.triangleCount() > 0) {
        float x0 = std::min(b.x, o.x), y0 = std::min(b.y, o.y);
        b = {x0, y0, std::max(b.xMax(), o.xMax()) - x0, std::max(b.yMax(), o.yMax()) - y0};
    }
    if (b.width > 0 && b.height > 0) {
        // One pixel of margin all round, so edges are not cut.
        const float left = std::floor(b.x) - 1, top = std::floor(b.y) - 1;
        // For x from -10.5 to 10.5, left is -12, the width 11 + 12 + 1 = 24 and the anchor sits at
        // x = 12.
        s.w = std::min(kScratchSize, static_cast<int>(std::ceil(b.xMax()) - left) + 1);
        s.h = std::min(kScratchSize, static_cast<int>(std::ceil(b.yMax()) - top) + 1);
        s.ox = -left;
        s.oy = -top;
        under_.translate(-left, -top);
        over_.translate(-left, -top);
        SDL_Rect area{0, 0, s.w, s.h};
        // The scratch surface still holds the previous sprite, so the area is reset to transparent
        // first.
        SDL_FillRect(surface_, &area, 0);
        under_.flush(raster_, SDL_BLENDMODE_NONE);
        over_.flush(raster_, SDL_BLENDMODE_BLEND);
        // SDL may queue render commands; they must reach the surface before its pixels are read
        // below.
        SDL_RenderFlush(raster_);
        SDL_Surface* cut = SDL_CreateRGBSurfaceWithFormat(0, s.w, s.h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (cut) {
            // Without blending the blit copies alpha unchanged, rather than mixing the shape into
            // the new surface.
            SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(surface_, &area, cut, nullptr);
            if (direct_) {
                SDL_SetSurfaceBlendMode(cut, SDL_BLENDMODE_BLEND);
                SDL_SetSurfaceRLE(cut, 1);
                s.pixels = cut;
            } else {
                s.texture = SDL_CreateTextureFromSurface(target_, cut);
                SDL_FreeSurface(cut);
                if (s.texture) SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
            }
        }
    }
    under_.clear();
    over_.clear();
    // A shape with no area is stored too, so its next draw is a hit and does not paint again.
    return &(sprites_[key] = s);
}

void SpriteCache::blit(const Sprite& s, Vec2 at) {
    SDL_Rect dst{static_cast<int>(std::lround(at.x - s.ox)), static_cast<int>(std::lround(at.y - s.oy)), s.w, s.h};
    SDL_Rect clip{};
    if (s.pixels && drawsStraightOnto(target_, direct_, clip)) {
        SDL_SetClipRect(direct_, &clip);
        SDL_BlitSurface(s.pixels, nullptr, direct_, &dst);
        return;
    }
    // Made once and kept beside the pixels; release() frees both.
    if (!s.texture && s.pixels) {  // drawn into a texture target: the sprite is needed as a texture too
        s.texture = SDL_CreateTextureFromSurface(target_, s.pixels);
        if (s.texture) SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
    }
    if (s.texture) SDL_RenderCopy(target_, s.texture, nullptr, &dst);
}

void SpriteCache::endFrame() {
    ++frame_;
    madeBefore_ = made_;
    // A sprite last drawn in frame 10 survives while the counter is at most 610 and goes at 611.
    std::erase_if(sprites_, [&](auto& e) {
        if (frame_ - e.second.lastUsed <= kKeepFrames) return false;
        release(e.second);
        return true;
    });
    if (sprites_.size() <= kMaxSprites) return;
    // Keys are copied out because the map has no order by age; with 6010 sprites the ten with the
    // lowest stamps go.
    std::vector<std::pair<uint64_t, SpriteKey>> byAge;
    for (auto& [k, s] : sprites_) byAge.emplace_back(s.lastUsed, k);
    std::sort(byAge.begin(), byAge.end(), [](auto& x, auto& y) { return x.first < y.first; });
    for (size_t i = 0; i < byAge.size() && sprites_.size() > kMaxSprites; ++i) {
        auto it = sprites_.find(byAge[i].second);
        release(it->second);
        sprites_.erase(it);
    }
}

}  // namespace client
