/*
 * Keeps a mute setting in the preferences, where the key's presence means muted and its absence
 * means sound on. Both start and pressed test for the key alone, so the value 1 carries no meaning
 * here.
 */
#include "flow/muteSound.h"

#include "flow/MusicManager.h"
#include "flow/SavedKeys.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"

namespace game {

void muteSound::describe(engine::ClassInfo::Builder<muteSound>& b) { b.op("pressed", &muteSound::pressed); }

void muteSound::show(bool soundOn) {
    if (engine::GameObject* g = on.get()) g->setActive(soundOn);
    if (engine::GameObject* g = off.get()) g->setActive(!soundOn);
}

void muteSound::start() {
    show(!world().preferences().hasKey(isMusic ? SavedKeys::muteMusic : SavedKeys::muteSFX));
}

void muteSound::pressed() {
    engine::PreferencesStore& prefs = world().preferences();
    const char* key = isMusic ? SavedKeys::muteMusic : SavedKeys::muteSFX;
    MusicManager* music = MusicManager::Instance(world()).get();
    // A present key means muted, so this press turns the sound on. Store and icons change even
    // without a MusicManager.
    if (prefs.hasKey(key)) {
        prefs.deleteKey(key);
        show(true);
        if (music) isMusic ? music->unMuteMusic() : music->unMuteSFX();
    } else {
        prefs.setInt(key, 1);
        show(false);
        if (music) isMusic ? music->muteMusic() : music->muteSFX();
    }
}

}  // namespace game
