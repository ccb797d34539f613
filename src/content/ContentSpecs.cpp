/*
 * Works out a unit's melee timing from its loaded clips and values, and finds hazards and effects
 * by name with a linear search.
 */
#include "content/ContentSpecs.h"

#include "battle/Character.h"
#include "units/LandMiner.h"

namespace game {

std::string_view UnitSpec::attackClipWord() const { return className == "LandMiner" ? "Attacking" : "Attack"; }

float UnitSpec::attackClipLength() const {
    // The first match in file order wins, and "Attack" also matches a clip named "Attacking".
    for (const engine::AnimationClip& c : clips)
        if (c.name.find(attackClipWord()) != std::string::npos) return c.length;
    return 0;
}

float UnitSpec::pauseAfterBlow() const {
    if (auto* miner = dynamic_cast<const LandMiner*>(values.get())) return miner->atackFreq2;
    if (className == "Kamikazi") return 2.0f;
    return values->AttackFreq;
}

// A 1.5 s clip, a pause of 1 s and an agentFreq of 0.2 give 0.5 + 1 + 0.2 = 1.7 s.
float UnitSpec::blowCycle() const { return attackClipLength() / 3.0f + pauseAfterBlow() + values->agentFreq; }

const HazardSpec* ProjectileSpecs::findHazard(std::string_view name) const {
    for (const HazardSpec& h : hazards)
        if (h.name == name) return &h;
    return nullptr;
}

const EffectSpec* ProjectileSpecs::findEffect(std::string_view name) const {
    for (const EffectSpec& e : effects)
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace game
