/*
 * Starts each cue on the first child voice that is idle and notes the clip's name. A cue with no
 * free voice or no clip changes nothing, so the last name stays.
 */
#include "battle/GlobalAudioManager.h"

#include "platform/GameObject.h"
#include "platform/World.h"

namespace game {

void GlobalAudioManager::awake() {
    if (!Instance(world()).claim(*this)) world().destroy(gameObject());
}

engine::AudioSource* GlobalAudioManager::freeVoice() const {
    for (engine::GameObject* v : gameObject().children()) {
        auto* src = v->getComponent<engine::AudioSource>();
        if (src && !src->isPlaying()) return src;
    }
    return nullptr;
}

void GlobalAudioManager::play(const Clip& clip) {
    engine::AudioSource* voice = freeVoice();
    if (!voice || !clip) return;
    voice->clip = clip;
    voice->play();
    lastCue_ = clip->name;
}

void GlobalAudioManager::playOneOf(const Clips& clips) {
    // The voice is looked up before the draw, so a cue dropped for want of one takes no number
    // from the world's generator.
    engine::AudioSource* voice = freeVoice();
    if (!voice || clips.empty()) return;
    const Clip& clip = clips[static_cast<size_t>(world().random().range(0, static_cast<int>(clips.size())))];
    if (!clip) return;
    voice->clip = clip;
    voice->play();
    lastCue_ = clip->name;
}

}  // namespace game
