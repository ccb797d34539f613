/*
 * Covers the screen, loads a scene and uncovers it again. perform() checks the target and builds
 * an overlay carrying a ScreenFader, which does the rest without the SceneTransition that started
 * it, since that object may go with the old scene. The fader's update raises the cover and
 * requests the load once, then waits; onSceneLoaded either destroys the overlay or restarts the
 * clock for the clearing phase, which ends in update.
 */
#include "platform/ui/SceneTransition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiElements.h"

namespace engine {

namespace {

// Fraction of a fade done, 0..1; a fade of no length is done at once.
float progress(double now, double start, float length) {
    if (length <= 0) return 1;
    double p = (now - start) / length;
    // The tolerance lets a fade end despite rounding in the subtraction; the lower bound covers a
    // start later than now.
    return p >= 1 - 1e-6 ? 1.0f : static_cast<float>(std::max(0.0, p));
}

float checkedLength(float seconds, const char* what, const GameObject& where) {
    // NaN and infinity fail isfinite, so they become 0 instead of a fade that never ends.
    if (std::isfinite(seconds) && seconds >= 0) return seconds;
    std::fprintf(stderr, "engine: SceneTransition on \"%s\": %s must be a number >= 0, got %g; using 0\n",
                 where.name().c_str(), what, static_cast<double>(seconds));
    return 0;
}

// Runs the fade on the overlay object, which survives the load so it can clear afterwards.
class ScreenFader : public ComponentImpl<ScreenFader, Behaviour> {
public:
    std::string scene;
    Color color;
    double startedAt = 0;  // unscaled time
    float fadeOut = 0;
    float fadeIn = 0;

    void update() override {
        double now = world().time().unscaledTime;
        if (!loadRequested_) {
            float p = progress(now, startedAt, fadeOut);
            setCover(p);
            if (p >= 1) {
                // Set before the call, so onSceneLoaded accepts this load even if it is reported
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

    bool loadAhead() const { return !loadRequested_ && !gameObject().pendingDestroy(); }

    void onSceneLoaded(std::string_view) override {
        if (!loadRequested_ || fadingIn_) return;  // somebody else's load, or already clearing
        if (fadeIn <= 0) {
            world().destroy(gameObject());
            return;
        }
        fadingIn_ = true;
        // The same field now times the clearing, which must count from the load, not from the
        // start of the cover.
        startedAt = world().time().unscaledTime;
    }

private:
    void setCover(float fraction) {
        // Scales the configured alpha: with color.a 0.8 and half the fade done, the overlay's
        // alpha is 0.4.
        if (Image* img = gameObject().getComponent<Image>()) img->color = {color.r, color.g, color.b, color.a * fraction};
    }

    bool loadRequested_ = false;
    bool fadingIn_ = false;
};

GameObject& makeOverlay(World& w, const Color& color) {
    GameObject& g = w.createObject("SceneFade");
    Canvas& canvas = g.addComponent<Canvas>();
    canvas.sortOrder = SceneTransition::kOverlaySortOrder;
    canvas.hostsPopups = false;
    g.addComponent<RectTransform>().stretchToParent();
    g.addComponent<Image>().color = {color.r, color.g, color.b, 0};
    w.dontDestroyOnLoad(g);
    return g;
}

}  // namespace

void SceneTransition::describe(ClassInfo::Builder<SceneTransition>& b) { b.op("perform", &SceneTransition::perform); }

std::string SceneTransition::sceneAhead(World& world) {
    for (ScreenFader* f : world.findAllOfType<ScreenFader>())
        if (f->loadAhead()) return f->scene;
    return {};
}

void SceneTransition::perform() {
    World& w = world();
    w.setTimeScale(1);
    // Comes after the time scale reset, so a repeated call still resumes a halted game.
    if (overlay_) return;
    if (!w.hasScene(targetScene)) {
        std::fprintf(stderr, "engine: SceneTransition on \"%s\": no scene named \"%s\"\n", gameObject().name().c_str(),
                     targetScene.c_str());
        return;
    }
    GameObject& g = makeOverlay(w, color);
    ScreenFader& fader = g.addComponent<ScreenFader>();
    fader.scene = targetScene;
    fader.color = color;
    fader.startedAt = w.time().unscaledTime;
    fader.fadeOut = checkedLength(duration, "duration", gameObject());
    fader.fadeIn = checkedLength(fadeInDuration, "fadeInDuration", gameObject());
    overlay_ = g.ref();
}

}  // namespace engine
