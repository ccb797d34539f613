/*
 * Keeps one output-sized texture and repaints it only when the renderer, size or key changes;
 * otherwise a draw is a single copy. On false the caller must paint the frame itself.
 */
#include "client/StaticLayer.h"

#include "client/FrameProbe.h"

namespace client {

StaticLayer::~StaticLayer() { reset(); }

void StaticLayer::reset() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    renderer_ = nullptr;
}

bool StaticLayer::draw(SDL_Renderer* renderer, TriangleBatch& batch, uint64_t key,
                       const std::function<void(TriangleBatch&)>& paint) {
    // An already set target is refused because the repaint ends by switching to the default
    // target, not the previous one.
    if (!renderer || !SDL_RenderTargetSupported(renderer) || SDL_GetRenderTarget(renderer)) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    if (FrameProbe* probe = FrameProbe::on(renderer)) {
        probe->add(key);
        probe->add(w);
        probe->add(h);
        batch.clear();
        return true;
    }
    // reset() leaves the old size and key in place, so the null texture test is what forces a
    // repaint after it.
    if (!texture_ || renderer != renderer_ || w != w_ || h != h_ || key != key_) {
        reset();
        texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!texture_) return false;
        renderer_ = renderer;
        w_ = w;
        h_ = h;
        key_ = key;
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        // Shapes queued earlier must go to the frame before the target changes, or they would land
        // in the texture.
        batch.flush(renderer);
        SDL_Rect clip{};
        const bool clipped = SDL_RenderIsClipEnabled(renderer);
        if (clipped) SDL_RenderGetClipRect(renderer, &clip);
        if (SDL_SetRenderTarget(renderer, texture_) != 0) {
            reset();
            return false;
        }
        paint(batch);
        batch.flush(renderer);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
        ++made_;
    }
    batch.clear();  // under the layer: never seen
    SDL_RenderCopy(renderer, texture_, nullptr, nullptr);
    return true;
}

}  // namespace client
