/*
 * Derives a unit's melee timing from its checked entry and finds hazards and effects by name, each
 * with a scan in file order.
 */
#include "content/ContentSpecs.h"

#include "battle/Character.h"
#include "content/UnitClasses.h"
#include "units/MeleeKindUnit.h"

namespace game {

std::string_view UnitSpec::attackClipWord() const {
    const UnitClassRule* c = findUnitClass(className);
    return c ? c->blowClip : "Attack";
}

float UnitSpec::attackClipLength() const {
    for (const engine::AnimationClip& c : clips)
        if (c.name.find(attackClipWord()) != std::string::npos) return c.length;
    // No clip matched: blowCycle() then counts only the pause and agentFreq.
    return 0;
}

float UnitSpec::pauseAfterBlow() const {
    if (auto* melee = dynamic_cast<const MeleeKindUnit*>(values.get())) return static_cast<float>(melee->pauseAfterBlow());
    return values->AttackFreq;
}

// An attack clip of 1.5 s, a pause of 1 and an agentFreq of 0.1 give 0.5 + 1 + 0.1 = 1.6 s.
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
