#pragma once
// Background music for the whole life of the game (its world), and the mixer's music and effects levels.
//
// The menu scene draws a calm track (started 0.15 s after the load at 0 dB); each battle starts
// the current track again from its beginning and, 45 s of game time later, switches to the
// attack track of the same position at -20 dB. Back in the menu a new calm track is drawn.
// Scheduled calls count game time, so the 45 s hold while a battle is halted.
//
// Levels on the mixer's "musicVol" and "sfxVol" (dB): 0 on, -20 for music outside the menu,
// -80 off. The music plays through the audio source on the manager's own object, which must
// feed the group "musicVol" controls; every effect source feeds the group of "sfxVol".

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/SingleInstance.h"

namespace game {

class MusicManager : public engine::ComponentImpl<MusicManager, engine::Behaviour> {
public:
    using Clip = std::shared_ptr<const engine::AudioClip>;

    static constexpr float kOnDb = 0.0f;          ///< music in the menu, effects on
    static constexpr float kBattleDb = -20.0f;    ///< music outside the menu
    static constexpr float kOffDb = -80.0f;       ///< switched off
    static constexpr double kMenuStartDelay = 0.15;  ///< seconds from the menu's load to its music
    static constexpr double kAttackDelay = 45;       ///< seconds from a battle's load to its attack track

    /// The music manager in use in `w` (one for the life of the world).
    static engine::SingleInstance<MusicManager>& Instance(engine::World& w) {
        return engine::singleInstanceIn<MusicManager>(w);
    }

    std::vector<Clip> calm;    ///< calm tracks; one is drawn per menu visit (must not be empty)
    std::vector<Clip> attack;  ///< attack[i] belongs to calm[i]; at least as long as calm
    int32_t index = 0;         ///< the track pair in use

    /// The first one registers itself and survives scene loads; a later copy removes its object.
    void awake() override;
    /// The scene handler: the menu draws its calm track, any other scene starts the music.
    void onSceneLoaded(std::string_view sceneName) override;

    /// Pauses the music; unless music is switched off, "musicVol" becomes -20 dB.
    void stopMusic();
    /// Stops the music; "musicVol" -80 dB.
    void muteMusic();
    /// "musicVol" 0 dB in the menu scene, else -20 dB; plays the current clip.
    void unMuteMusic();
    /// "sfxVol" -80 dB.
    void muteSFX();
    /// "sfxVol" 0 dB.
    void unMuteSFX();

    /// The audio source the music plays through (on this object), or nullptr.
    engine::AudioSource* source() const { return gameObject().getComponent<engine::AudioSource>(); }

    template <class V>
    void fields(V& v) {
        v("index", index);
    }
    static void describe(engine::ClassInfo::Builder<MusicManager>& b);

private:
    void maxMusicVol();
    void changeToAttack();
    void setLevel(const char* param, float dB);
    void playSource();
    bool musicMuted();
};

}  // namespace game
