/*
 * Drives the overlay through its stages: cover, request the load, wait for onSceneLoaded, then
 * clear and destroy the overlay. The two flags only go from false to true, and startedAt is reused
 * as the start of the second fade.
 */
#include "platform/ui/ScreenFader.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/UiElements.h"

namespace engine {

namespace {

// Fraction of a fade done, 0..1; a fade of no length is done at once.
float progress(double now, double start, float length) {
    // Also keeps a zero length out of the division below.
    if (length <= 0) return 1;
    double p = (now - start) / length;
    return p >= 1 - 1e-6 ? 1.0f : static_cast<float>(std::max(0.0, p));
}

}  // namespace

void ScreenFader::update() {
    double now = world().time().unscaledTime;
    if (!loadRequested_) {
        float p = progress(now, startedAt, fadeOut);
        setCover(p);
        if (p >= 1) {
            // Set before the call, so onSceneLoaded recognises this load even if it is reported
            // from inside loadScene.
            loadRequested_ = true;
            world().loadScene(scene);
        }
    } else if (fadingIn_) {
        float p = progress(now, startedAt, fadeIn);
        setCover(1 - p);
        if (p >= 1) world().destroy(gameObject());
    }
}

bool ScreenFader::loadAhead() const { return !loadRequested_ && !gameObject().pendingDestroy(); }

void ScreenFader::onSceneLoaded(std::string_view) {
    if (!loadRequested_ || fadingIn_) return;  // somebody else's load, or already clearing
    if (fadeIn <= 0) {
        world().destroy(gameObject());
        return;
    }
    fadingIn_ = true;
    // Restarts the clock, so time spent loading does not count towards the fade-in.
    startedAt = world().time().unscaledTime;
}

void ScreenFader::setCover(float fraction) {
    if (Image* img = gameObject().getComponent<Image>()) img->color = {color.r, color.g, color.b, color.a * fraction};
}

}  // namespace engine
