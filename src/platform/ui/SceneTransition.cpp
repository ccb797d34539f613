/*
 * Starts the fade to another scene. perform() builds an overlay that outlives the load and gives
 * its ScreenFader a copy of the settings, and from there the fader counts and loads without coming
 * back here. The overlay reference kept in this component is what stops a second start, while
 * sceneAhead looks through the world's faders instead.
 */
#include "platform/ui/SceneTransition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScreenFader.h"
#include "platform/ui/UiElements.h"

namespace engine {

namespace {

// The finite test also turns away infinity, with which the fade would never end.
float checkedLength(float seconds, const char* what, const GameObject& where) {
    if (std::isfinite(seconds) && seconds >= 0) return seconds;
    std::fprintf(stderr, "engine: SceneTransition on \"%s\": %s must be a number >= 0, got %g; using 0\n",
                 where.name().c_str(), what, static_cast<double>(seconds));
    return 0;
}

GameObject& makeOverlay(World& w, const Color& color) {
    GameObject& g = w.createObject("SceneFade");
    Canvas& canvas = g.addComponent<Canvas>();
    canvas.sortOrder = SceneTransition::kOverlaySortOrder;
    canvas.hostsPopups = false;
    g.addComponent<RectTransform>().stretchToParent();
    // Alpha starts at 0, so the screen stays visible until the fader's first update raises it.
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
    // Comes before both checks, so even an ignored or refused call sets the time scale to 1.
    w.setTimeScale(1);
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
