#pragma once
// What the catalogue's launch operations read from the menu layer above this folder: the menu's
// state, the army the campaign generator made for the next battle, and the kinds' prices. The
// menu layer (src/flow) installs its readers in a world when a menu controller or a campaign
// generator wakes there; until then the menu is home, no army has been generated and no kind has
// a price. The readers read the world they are asked about.

#include <cstdint>
#include <optional>
#include <vector>

#include "setup/UiState.h"
#include "setup/UnitsData.h"
#include "setup/unitSave.h"

namespace engine {
class World;
}

namespace game {

/// The campaign generator's army, in line order, and the battle it was made for.
struct GeneratedArmy {
    std::vector<unitSave> lines;
    int32_t battleNumber = 0;
};

struct MenuFacts {
    UiState (*state)(engine::World&) = [](engine::World&) { return UiState::home; };
    /// The live generator's army; nothing without a generator.
    std::optional<GeneratedArmy> (*generated)(engine::World&) = [](engine::World&) {
        return std::optional<GeneratedArmy>();
    };
    /// A kind's price; -1 for none.
    int32_t (*price)(unitIdentification) = [](unitIdentification) { return int32_t{-1}; };
};

/// The readers installed in `world` (one set in each world, as the menu state is).
MenuFacts& menuFacts(engine::World& world);

}  // namespace game
