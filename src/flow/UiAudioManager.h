#pragma once
// The menu sound player: nine short cues played through a small set of voices, the direct
// children of its object (each with an audio source). A cue goes to the first voice that is not
// playing; with every voice busy it is dropped, and nothing waits for a voice to free up.

#include <memory>

#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/SingleInstance.h"

namespace game {

class UiAudioManager : public engine::ComponentImpl<UiAudioManager, engine::Behaviour> {
public:
    using Clip = std::shared_ptr<const engine::AudioClip>;

    static engine::SingleInstance<UiAudioManager>& Instance(engine::World& w) {
        return engine::singleInstanceIn<UiAudioManager>(w);
    }

    Clip clickSound, mainClickSound, mainClickSound2, SwipeSound, ClosePopupSound, ahah, error, addSound,
        removeSound;

    static void describe(engine::ClassInfo::Builder<UiAudioManager>& b);
    /// Registers itself (a later duplicate removes its own object) and takes the popups' close cue.
    void awake() override;
    void onDestroy() override;

    void playClickSound();
    void playMainClickSound();
    void playMainClickSound2();
    void playSwipeSound();
    void playClosePopupSound();
    void playAhAh();
    void playError();
    void playAddSound();
    void playRemoveSound();

    /// Plays a cue of the live menu sound player in `w`, if there is one.
    static void cue(engine::World& w, void (UiAudioManager::*play)()) {
        if (UiAudioManager* m = Instance(w).get()) (m->*play)();
    }

private:
    void play(const Clip& clip, const char* cueName);
};

}  // namespace game
