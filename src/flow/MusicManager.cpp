#include "flow/MusicManager.h"

#include <algorithm>

#include "flow/SavedKeys.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"

namespace game {

namespace {
constexpr const char* kMenuScene = "LevelSelection";
constexpr const char* kMusicVol = "musicVol";
constexpr const char* kSfxVol = "sfxVol";
}  // namespace

void MusicManager::describe(engine::ClassInfo::Builder<MusicManager>& b) {
    b.op("stopMusic", &MusicManager::stopMusic)
        .op("muteMusic", &MusicManager::muteMusic)
        .op("unMuteMusic", &MusicManager::unMuteMusic)
        .op("muteSFX", &MusicManager::muteSFX)
        .op("unMuteSFX", &MusicManager::unMuteSFX)
        .op("maxMusicVol", &MusicManager::maxMusicVol)
        .op("changeToAttack", &MusicManager::changeToAttack);
}

void MusicManager::awake() {
    if (!Instance(world()).claim(*this)) {
        world().destroy(gameObject());
        return;
    }
    world().dontDestroyOnLoad(gameObject());
    // The stored effects setting holds from the start, not only once its toggle is pressed:
    // otherwise a player who switched effects off hears them again after every restart.
    if (world().preferences().hasKey(SavedKeys::muteSFX)) muteSFX();
}

bool MusicManager::musicMuted() { return world().preferences().hasKey(SavedKeys::muteMusic); }

void MusicManager::setLevel(const char* param, float dB) { world().service<engine::AudioMixer>().setFloat(param, dB); }

void MusicManager::playSource() {
    if (engine::AudioSource* s = source()) s->play();
}

void MusicManager::onSceneLoaded(std::string_view sceneName) {
    if (Instance(world()).get() != this) return;  // a copy that is removing itself
    if (sceneName == kMenuScene) {
        cancelInvoke();  // a pending change to the attack track is dropped
        if (!musicMuted()) invoke("maxMusicVol", kMenuStartDelay);
        // An empty list of calm tracks is a content fault; the menu then stays silent.
        if (calm.empty()) return;
        index = world().random().range(0, static_cast<int>(calm.size()));
        if (engine::AudioSource* s = source()) s->clip = calm[static_cast<size_t>(index)];
        return;
    }
    if (musicMuted()) return;
    // A battle launched straight, with no menu before it, starts the calm track of the pair in use.
    if (engine::AudioSource* s = source(); s && !s->clip && !calm.empty())
        s->clip = calm[static_cast<size_t>(std::clamp(index, 0, static_cast<int32_t>(calm.size()) - 1))];
    playSource();
    invoke("changeToAttack", kAttackDelay);
}

void MusicManager::maxMusicVol() {
    setLevel(kMusicVol, kOnDb);
    playSource();
}

void MusicManager::changeToAttack() {
    stopMusic();
    auto i = static_cast<size_t>(index);
    // A missing attack track (a content fault) keeps the calm one.
    if (engine::AudioSource* s = source(); s && i < attack.size() && attack[i]) s->clip = attack[i];
    playSource();
}

void MusicManager::stopMusic() {
    if (engine::AudioSource* s = source()) s->pause();
    if (!musicMuted()) setLevel(kMusicVol, kBattleDb);
}

void MusicManager::muteMusic() {
    if (engine::AudioSource* s = source()) s->stop();
    setLevel(kMusicVol, kOffDb);
}

void MusicManager::unMuteMusic() {
    setLevel(kMusicVol, world().activeSceneName() == kMenuScene ? kOnDb : kBattleDb);
    playSource();
}

void MusicManager::muteSFX() { setLevel(kSfxVol, kOffDb); }
void MusicManager::unMuteSFX() { setLevel(kSfxVol, kOnDb); }

}  // namespace game
