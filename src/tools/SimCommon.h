#pragma once
// Pieces shared by the battle-sim commands: a running world with the game's content, the
// live catalogue and setup record, the menu controller a launch needs, and output helpers.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/BattleEvents.h"
#include "flow/UiState.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"
#include "setup/UnitsData.h"
#include "setup/selectedUnitsDetails.h"
#include "tools/Sim.h"

namespace game {
class UiManager;
}

namespace game::sim {

const char* sideName(bool player);
const char* typeName(UnitsData::unitType t);
/// Game times print with a fixed resolution so that output is stable and readable.
double tidy(double t);

/// A running world with the game's content, its own preferences and a seeded generator.
struct SimWorld {
    engine::World world;
    engine::PreferencesStore memory = engine::PreferencesStore::inMemory();
    std::unique_ptr<engine::PreferencesStore> file;

    SimWorld(const GameContent& content, const std::optional<std::string>& prefsPath, uint64_t seed);
    engine::PreferencesStore& prefs() { return world.preferences(); }
};

selectedUnitsDetails& record();
UnitsData& catalogue();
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

/// The menu controller in `world` (created when there is none), set to `state`.
UiManager& menu(engine::World& world, UiState state);

}  // namespace game::sim
