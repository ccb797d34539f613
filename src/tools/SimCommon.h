#pragma once
// Pieces shared by the battle-sim commands: the live catalogue and setup record, the menu
// controller a launch needs, and (from the headless world) output helpers.

#include "flow/UiState.h"
#include "play/HeadlessWorld.h"
#include "setup/UnitsData.h"
#include "setup/selectedUnitsDetails.h"
#include "tools/Sim.h"

namespace game {
class UiManager;
}

namespace game::sim {

using play::eventJson;
using play::HeadlessWorld;
using play::sideName;
using play::tidy;
using play::UnitNumbers;

const char* typeName(UnitsData::unitType t);

selectedUnitsDetails& record();
UnitsData& catalogue();
/// The menu controller in `world` (created when there is none), set to `state`.
UiManager& menu(engine::World& world, UiState state);

}  // namespace game::sim
