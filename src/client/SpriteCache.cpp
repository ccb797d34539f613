/*
 * Keeps rasterised shapes in numbered slots and copies them to the target renderer or straight
 * onto its surface. A miss in draw() fills the two batches and calls make(), which rasterises them
 * on the shared scratch surface, cuts out the used part and files it under its key; blit() then
 * copies it. Each draw stamps the sprite with the current frame, and endFrame(), called once a
 * frame, uses those stamps to choose what to drop.
 */
#include "client/SpriteCache.h"

#include "client/FrameProbe.h"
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
    if (!raster_) {
        // The destructor does not run when a constructor throws, so the surface is freed here.
        SDL_FreeSurface(surface_);
        throw std::runtime_error(std::string("sprite cache: no scratch renderer: ") + SDL_GetError());
    }
}

void SpriteCache::release(const Sprite& s) {
    if (s.texture) SDL_DestroyTexture(s.texture);
    if (s.pixels) SDL_FreeSurface(s.pixels);
}

SpriteCache::~SpriteCache() {
    for (const Sprite& s : slots_)
        if (s.generation % 2) release(s);
    SDL_DestroyRenderer(raster_);
    SDL_FreeSurface(surface_);
}

uint32_t SpriteCache::find(const SpriteKey& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? kNone : it->second;
}

void SpriteCache::drop(uint32_t i) {
    Sprite& s = slots_[i];
    release(s);
    index_.erase(s.key);
    s.texture = nullptr;
    s.pixels = nullptr;
    // The count goes from odd to even, so every HeldSprite for this slot stops matching: one taken
    // at generation 1 fails at 2, and still fails when the slot is reused at 3.
    ++s.generation;
    free_.push_back(i);
}

uint32_t SpriteCache::make(const SpriteKey& key) {
    ++made_;
    Sprite s;
    s.lastUsed = frame_;
    s.key = key;
    engine::Rect b = under_.bounds(), o = over_.bounds();
    if (under_.triangleCount() == 0) b = o;
    if (over_.triangleCount() > 0 && under_.triangleCount() > 0) {
        float x0 = std::min(b.x, o.x), y0 = std::min(b.y, o.y);
        b = {x0, y0, std::max(b.xMax(), o.xMax()) - x0, std::max(b.yMax(), o.yMax()) - y0};
    }
    // A shape with no area is still filed, without pixels, so later draws of its key are hits and
    // do not paint again.
    if (b.width > 0 && b.height > 0) {
        // One pixel of margin all round, so edges are not cut.
        const float left = std::floor(b.x) - 1, top = std::floor(b.y) - 1;
        // For x from -10.4 to 10.4, left is -12, the width is 11 + 12 + 1 = 24 and the anchor sits
        // at 12. Shifting by whole pixels keeps the edges' sub-pixel positions. A shape over the
        // limit loses its right and bottom parts.
        s.w = std::min(kScratchSize, static_cast<int>(std::ceil(b.xMax()) - left) + 1);
        s.h = std::min(kScratchSize, static_cast<int>(std::ceil(b.yMax()) - top) + 1);
        s.ox = -left;
        s.oy = -top;
        under_.translate(-left, -top);
        over_.translate(-left, -top);
        SDL_Rect area{0, 0, s.w, s.h};
        // The scratch surface still holds the previous sprite, so the area is cleared to
        // transparent first.
        SDL_FillRect(surface_, &area, 0);
        under_.flush(raster_, SDL_BLENDMODE_NONE);
        over_.flush(raster_, SDL_BLENDMODE_BLEND);
        // The renderer may batch its commands; they must have run before the surface's pixels are
        // read below.
        SDL_RenderFlush(raster_);
        SDL_Surface* cut = SDL_CreateRGBSurfaceWithFormat(0, s.w, s.h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (cut) {
            // Without blending, the blit copies colour and alpha unchanged instead of mixing them
            // with the empty cut.
            SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(surface_, &area, cut, nullptr);
            if (direct_) {
                SDL_SetSurfaceBlendMode(cut, SDL_BLENDMODE_BLEND);
                SDL_SetSurfaceRLE(cut, 1);
                s.pixels = cut;
            } else {
                // The texture has its own copy of the pixels, so the cut can go at once.
                s.texture = SDL_CreateTextureFromSurface(target_, cut);
                SDL_FreeSurface(cut);
                if (s.texture) SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
            }
        }
    }
    under_.clear();
    over_.clear();
    uint32_t slot = 0;
    if (free_.empty()) {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        slot = free_.back();
        free_.pop_back();
    }
    // Read from the slot before it is overwritten: a new slot goes from 0 to 1, a freed one from 2
    // to 3, so a filled slot is always odd. Growing slots_ may move the sprites, so no reference
    // to one may be kept across make().
    s.generation = slots_[slot].generation + 1;
    slots_[slot] = s;
    index_.emplace(key, slot);
    return slot;
}

void SpriteCache::blit(const Sprite& s, Vec2 at) {
    SDL_Rect dst{static_cast<int>(std::lround(at.x - s.ox)), static_cast<int>(std::lround(at.y - s.oy)), s.w, s.h};
    if (FrameProbe* probe = FrameProbe::on(target_)) {
        probe->add(&s);
        probe->add(dst);
        return;
    }
    SDL_Rect clip{};
    if (s.pixels && drawsStraightOnto(target_, direct_, clip)) {
        // SDL_BlitSurface heeds the clip of the destination surface, not the renderer's, so it is
        // set before each copy.
        SDL_SetClipRect(direct_, &clip);
        SDL_BlitSurface(s.pixels, nullptr, direct_, &dst);
        return;
    }
    if (!s.texture && s.pixels) {  // drawn into a texture target: the sprite is needed as a texture too
        s.texture = SDL_CreateTextureFromSurface(target_, s.pixels);
        if (s.texture) SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
    }
    if (s.texture) SDL_RenderCopy(target_, s.texture, nullptr, &dst);
}

bool SpriteCache::drawScaled(HeldSprite held, Vec2 at, float scale) {
    // Written as a negation so that a NaN scale is refused too.
    if (!holds(held) || !(scale > 0)) return false;
    Sprite& s = slots_[held.slot];
    s.lastUsed = frame_;
    // The anchor's offset scales with the sprite: with ox 12, scale 2 and at.x 100 the left edge
    // is at 76, and the anchor, 24 further in, lands on 100.
    const SDL_FRect dst{at.x - s.ox * scale, at.y - s.oy * scale, static_cast<float>(s.w) * scale,
                        static_cast<float>(s.h) * scale};
    if (FrameProbe* probe = FrameProbe::on(target_)) {
        probe->add(&s);
        probe->add(SDL_Rect{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)),
                            static_cast<int>(std::lround(dst.w)), static_cast<int>(std::lround(dst.h))});
        return true;
    }
    // The renderer scales a texture (an offscreen target's sprites are surfaces for straight
    // copies; one made into a texture is kept for the next time).
    if (!s.texture && s.pixels) {
        s.texture = SDL_CreateTextureFromSurface(target_, s.pixels);
        if (s.texture) SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
    }
    if (s.texture) SDL_RenderCopyF(target_, s.texture, nullptr, &dst);
    return true;
}

void SpriteCache::endFrame() {
    ++frame_;
    madeBefore_ = made_;
    // A sprite last drawn in frame 100 goes when frame_ reaches 701, after 600 frames without a
    // draw. drop() leaves the size of slots_ alone, so the loop may call it.
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].generation % 2 && frame_ - slots_[i].lastUsed > kKeepFrames) drop(i);
    // The limit is applied only here, so a frame that needs more sprites may exceed it while
    // drawing.
    if (index_.size() <= kMaxSprites) return;
    std::vector<std::pair<uint64_t, uint32_t>> byAge;
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].generation % 2) byAge.emplace_back(slots_[i].lastUsed, i);
    // Sorts by last use, then by slot number among sprites drawn in the same frame.
    std::sort(byAge.begin(), byAge.end());
    for (size_t i = 0; i < byAge.size() && index_.size() > kMaxSprites; ++i) drop(byAge[i].second);
}

}  // namespace client
