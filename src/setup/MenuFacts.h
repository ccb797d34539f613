#pragma once
// What the catalogue's launch operations read from the menu layer above this folder: the menu's
// state, the army the campaign generator made for the next battle, and the kinds' prices. The
// menu layer (src/flow) installs its readers when a menu controller or a campaign generator
// wakes; until then the menu is home, no army has been generated and no kind has a price.

#include <cstdint>
#include <optional>
#include <vector>

#include "setup/UiState.h"
#include "setup/UnitsData.h"
#include "setup/unitSave.h"

namespace game {

/// The campaign generator's army, in line order, and the battle it was made for.
struct GeneratedArmy {
    std::vector<unitSave> lines;
    int32_t battleNumber = 0;
};

struct MenuFacts {
    UiState (*state)() = [] { return UiState::home; };
    /// The live generator's army; nothing without a generator.
    std::optional<GeneratedArmy> (*generated)() = [] { return std::optional<GeneratedArmy>(); };
    /// A kind's price; -1 for none.
    int32_t (*price)(unitIdentification) = [](unitIdentification) { return int32_t{-1}; };
};

/// The installed readers (process-wide, as the menu state is).
MenuFacts& menuFacts();

}  // namespace game
