/*
 * Builds the clip list once from a table of names and lengths, then wires an audio manager's cue
 * fields to it by name. assignTo goes through find for single clips and many for groups, so
 * managers filled from one library point at the same clip objects.
 */
#include "content/BattleCues.h"

#include <utility>

#include "battle/GlobalAudioManager.h"
#include "content/CueClips.h"

namespace game {

namespace {
// Name and length in seconds, in the order of the manager's cue fields.
// clang-format off
constexpr std::pair<const char*, float> kClips[] = {
    {"zap_1", 0.5f},     {"zap_2", 0.6f},     {"zap_3", 0.45f},                           // ElectricAttacks
    {"pain_1", 0.6f},    {"pain_2", 0.7f},    {"pain_3", 0.5f},  {"death_1", 0.9f},      // PainAndDeath
    {"punch_1", 0.25f},  {"punch_2", 0.3f},   {"kick_1", 0.3f},  {"kick_2", 0.35f},      // PunchAndKick
    {"rifle", 0.8f},     {"ak47", 0.9f},      {"nuke", 2.0f},    {"explosion", 1.4f},
    {"grenade", 1.2f},   {"vortex_victim", 0.8f},                {"gas_hiss", 1.5f},
    {"cough_1", 0.6f},   {"cough_2", 0.7f},   {"cough_3", 0.5f},                          // caugh
    {"frost", 1.0f},     {"mage", 1.1f},      {"vortex", 1.8f},  {"morse", 2.0f},
    {"lose", 2.0f},      {"win", 2.0f},
};
// clang-format on
}  // namespace

BattleCues::BattleCues() : clips_(makeCueClips(kClips)) {}

// A linear search comparing the text of the names; if two clips shared a name, the earlier one
// would be returned.
BattleCues::Clip BattleCues::find(std::string_view name) const {
    for (const Clip& c : clips_)
        if (c->name == name) return c;
    return nullptr;
}

std::vector<BattleCues::Clip> BattleCues::many(std::initializer_list<std::string_view> names) const {
    std::vector<Clip> out;
    // An unknown name still takes its place as a nullptr, so the result is as long as `names` and
    // in the same order.
    for (std::string_view n : names) out.push_back(find(n));
    return out;
}

// The names here must match the table's spelling exactly: a mistyped one still compiles and leaves
// its field, or its place in a group, null.
void BattleCues::assignTo(GlobalAudioManager& m) const {
    m.ElectricAttacks = many({"zap_1", "zap_2", "zap_3"});
    m.PainAndDeath = many({"pain_1", "pain_2", "pain_3", "death_1"});
    m.PunchAndKick = many({"punch_1", "punch_2", "kick_1", "kick_2"});
    m.HuntRifleSound = find("rifle");
    m.Ak47Sound = find("ak47");
    m.nuke = find("nuke");
    m.explosion = find("explosion");
    m.grenadeSound = find("grenade");
    m.VortexVictim = find("vortex_victim");
    m.GasDecompression = find("gas_hiss");
    m.caugh = many({"cough_1", "cough_2", "cough_3"});
    m.frostBlast = find("frost");
    m.mageSound = find("mage");
    m.vortexSound = find("vortex");
    m.morseMessage = find("morse");
    m.loseSound = find("lose");
    m.winSound = find("win");
}

}  // namespace game
