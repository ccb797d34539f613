/*
 * Plays the menu's short cues. Each public method passes its clip and its own operation name to
 * play(), which looks for an idle voice among the object's children and reports the outcome as a
 * menu event. awake() claims the world's single slot and hooks the popups' close cue; onDestroy()
 * gives the slot up again.
 */
#include "flow/UiAudioManager.h"

#include "flow/MenuEvents.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/Popup.h"

namespace game {

void UiAudioManager::describe(engine::ClassInfo::Builder<UiAudioManager>& b) {
    b.op("playClickSound", &UiAudioManager::playClickSound)
        .op("playMainClickSound", &UiAudioManager::playMainClickSound)
        .op("playMainClickSound2", &UiAudioManager::playMainClickSound2)
        .op("playSwipeSound", &UiAudioManager::playSwipeSound)
        .op("playClosePopupSound", &UiAudioManager::playClosePopupSound)
        .op("playAhAh", &UiAudioManager::playAhAh)
        .op("playError", &UiAudioManager::playError)
        .op("playAddSound", &UiAudioManager::playAddSound)
        .op("playRemoveSound", &UiAudioManager::playRemoveSound);
}

void UiAudioManager::awake() {
    if (!Instance(world()).claim(*this)) {
        world().destroy(gameObject());
        return;
    }
    // Closing any popup plays the close cue while a menu sound player exists.
    engine::World& w = world();
    // Captures the world rather than this object and looks the player up at each close, so a cue
    // still installed after this object is gone finds no player and stays silent.
    w.service<engine::PopupService>().setCloseCue([&w] {
        if (UiAudioManager* m = Instance(w).get()) m->playClosePopupSound();
    });
}

void UiAudioManager::onDestroy() {
    // A duplicate removed in awake() also ends up here; the comparison keeps it from clearing the
    // registered player's slot.
    if (Instance(world()).get() == this) Instance(world()).clear();
}

void UiAudioManager::play(const Clip& clip, const char* cueName) {
    for (engine::GameObject* voice : gameObject().children()) {
        auto* source = voice->getComponent<engine::AudioSource>();
        if (!source || source->isPlaying()) continue;
        source->clip = clip;
        source->play();
        MenuEvents::report(world(), {MenuEvent::Kind::cue, 0, cueName, false, 0});
        return;
    }
    // Reached when no child could take the cue; the report differs from the one above only in its
    // fourth value, true here.
    MenuEvents::report(world(), {MenuEvent::Kind::cue, 0, cueName, true, 0});
}

void UiAudioManager::playClickSound() { play(clickSound, "playClickSound"); }
void UiAudioManager::playMainClickSound() { play(mainClickSound, "playMainClickSound"); }
void UiAudioManager::playMainClickSound2() { play(mainClickSound2, "playMainClickSound2"); }
void UiAudioManager::playSwipeSound() { play(SwipeSound, "playSwipeSound"); }
void UiAudioManager::playClosePopupSound() { play(ClosePopupSound, "playClosePopupSound"); }
void UiAudioManager::playAhAh() { play(ahah, "playAhAh"); }
void UiAudioManager::playError() { play(error, "playError"); }
void UiAudioManager::playAddSound() { play(addSound, "playAddSound"); }
void UiAudioManager::playRemoveSound() { play(removeSound, "playRemoveSound"); }

}  // namespace game
