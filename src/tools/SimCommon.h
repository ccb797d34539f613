#pragma once
// Pieces shared by the battle-sim commands: the live catalogue and setup record, the menu
// controller a launch needs, and (from the headless world) output helpers.

#include "play/HeadlessWorld.h"
#include "setup/UiState.h"
#include "setup/UnitsData.h"
#include "setup/selectedUnitsDetails.h"
#include "tools/Sim.h"

namespace game::sim {

using play::eventJson;
using play::HeadlessWorld;
using play::sideName;
using play::tidy;
using play::UnitNumbers;

const char* typeName(UnitsData::unitType t);

/// The battle setup record and the catalogue of `w` (a world with the content installed).
selectedUnitsDetails& record(engine::World& w);
UnitsData& catalogue(engine::World& w);

}  // namespace game::sim
