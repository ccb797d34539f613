#pragma once
// The battle's sound cues, played on a fixed set of voices (the manager's children, each with an
// audio source). A cue that finds every voice busy is dropped.

#include <memory>
#include <vector>

#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/SingleInstance.h"

namespace game {

class GlobalAudioManager : public engine::ComponentImpl<GlobalAudioManager, engine::Behaviour> {
public:
    using Clip = std::shared_ptr<const engine::AudioClip>;
    using Clips = std::vector<Clip>;

    static engine::SingleInstance<GlobalAudioManager>& Instance(engine::World& w) {
        return engine::singleInstanceIn<GlobalAudioManager>(w);
    }

    // Clips, scene content, in declaration order.
    Clips ElectricAttacks, PainAndDeath, PunchAndKick;
    Clip HuntRifleSound, Ak47Sound, nuke, explosion, grenadeSound, VortexVictim, GasDecompression;
    Clips caugh;
    Clip frostBlast, mageSound, vortexSound, morseMessage, loseSound, winSound;

    void awake() override;

    void playPunchAndKick() { playOneOf(PunchAndKick); }
    void playPainAndDeath() { playOneOf(PainAndDeath); }
    void playElectricAttack() { playOneOf(ElectricAttacks); }
    void playCaugh() { playOneOf(caugh); }
    void playHunterRifle() { play(HuntRifleSound); }
    void playHunterAK47() { play(Ak47Sound); }
    void playNuke() { play(nuke); }
    void playExplosion() { play(explosion); }
    void playGrenadeSound() { play(grenadeSound); }
    void playGasDecompression() { play(GasDecompression); }
    void playFrostBlast() { play(frostBlast); }
    void playVortex() { play(vortexSound); }
    void playVortexVictim() { play(VortexVictim); }
    void playMageSound() { play(mageSound); }
    void playMorseMessage() { play(morseMessage); }
    void playWinSound() { play(winSound); }
    void playLoseSound() { play(loseSound); }

    /// The cue played last, for tools and tests ("" before any).
    const std::string& lastCue() const { return lastCue_; }

private:
    void play(const Clip& clip);
    void playOneOf(const Clips& clips);
    engine::AudioSource* freeVoice() const;
    std::string lastCue_;
};

}  // namespace game
