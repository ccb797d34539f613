#pragma once
// Pieces shared by the battle-sim commands: a running world with the game's content, the
// live catalogue and setup record, the menu controller a launch needs, and output helpers.

#include <memory>
#include <optional>
#include <string>
#include <vector>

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
/// The menu controller in `world` (created when there is none), set to `state`.
UiManager& menu(engine::World& world, UiState state);

}  // namespace game::sim
