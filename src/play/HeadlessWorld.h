#pragma once
// A running world with the game's content and no window or sound card, for the headless tools that
// need a world but no game (the bench's placed crowds, the catalogue and army printers; battles are
// run by the session), and the battle events written as JSON lines.

#include <cstdint>
#include <map>

#include <nlohmann/json.hpp>

#include "battle/BattleEvents.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"

namespace engine {
class WorkerPool;
}

namespace game {
class GameContent;
}

namespace game::play {

/// A running world with the game's content, preferences of its own in memory and a seeded generator.
struct HeadlessWorld {
    engine::World world;
    engine::PreferencesStore memory = engine::PreferencesStore::inMemory();

    /// `workers`: the threads the world shares its loops on (nullptr: the world's own).
    HeadlessWorld(const GameContent& content, uint64_t seed, engine::WorkerPool* workers = nullptr);
    engine::PreferencesStore& prefs() { return world.preferences(); }
};

const char* sideName(bool player);
/// Game times print with a fixed resolution so that output is stable and readable.
double tidy(double t);

/// Units are numbered in the order the battle first mentions them, so the output does not
/// depend on anything outside the battle (object identities count across the process).
struct UnitNumbers {
    std::map<uint64_t, int> ids;
    int operator()(uint64_t identity) {
        auto [it, fresh] = ids.emplace(identity, static_cast<int>(ids.size()) + 1);
        return it->second;
    }
};
/// A battle event as one JSON object, units numbered by `number`.
nlohmann::ordered_json eventJson(BattleEvent e, UnitNumbers& number);

}  // namespace game::play
