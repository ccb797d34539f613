#pragma once
// Moving to another scene behind a fade.
//
// perform() sets the global time scale to 1 first, then covers the screen with a full-screen
// overlay whose colour rises from clear to `color` over `duration`, then loads `targetScene`.
// The overlay sits on its own canvas above every other (it also keeps the pointer off the
// screen while it shows) on an object that survives the load, so it can fade back out over
// `fadeInDuration` in the new scene (0: it is removed as soon as the scene is loaded).
//
// The fade counts real (unscaled) time. Time runs at scale 1 when it begins, but anything that
// halts the game during the fade (a pause, the new scene's own setting) must not leave the
// player in front of a covered screen; unscaled time finishes the fade regardless.

#include <string>

#include "platform/GameObject.h"

namespace engine {

class SceneTransition : public ComponentImpl<SceneTransition, Behaviour> {
public:
    /// The fade overlay's canvas sort order: above any other canvas.
    static constexpr int kOverlaySortOrder = 32767;

    SceneTransition() = default;
    /// Copies the settings; a clone has no fade running.
    SceneTransition(const SceneTransition& o)
        : ComponentImpl(o), targetScene(o.targetScene), duration(o.duration), fadeInDuration(o.fadeInDuration),
          color(o.color) {}

    /// The scene to load (registered with the world).
    std::string targetScene;
    /// Seconds of real time from the start of the fade to the load (>= 0).
    float duration = 1;
    /// Seconds of real time the overlay takes to clear after the load (>= 0; 0 = at once).
    float fadeInDuration = 0;
    /// The colour the screen fades to (its alpha is the final cover).
    Color color = Color::black();

    /// Starts the transition. Refused with a message when the target scene is unknown; ignored
    /// while this transition's fade is running. A bad duration counts as 0 (with a message).
    void perform();
    /// The scene a running fade is heading for while its load is still to come (the old scene
    /// is still the loaded one until then), or an empty text.
    static std::string sceneAhead(World& world);
    /// The fade overlay while this transition runs, or nullptr.
    GameObject* overlay() const { return overlay_.get(); }

    /// The values a template carries (references among them are remapped in clones).
    template <class V>
    void fields(V& v) {
        v("targetScene", targetScene);
        v("duration", duration);
        v("fadeInDuration", fadeInDuration);
        v("color", color);
    }
    /// Registers the operations callable by name.
    static void describe(ClassInfo::Builder<SceneTransition>& b);

private:
    ObjectRef overlay_;
};

}  // namespace engine
