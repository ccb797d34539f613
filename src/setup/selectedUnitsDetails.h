#pragma once
// The battle setup record: the next battle's two armies, mode and location, from the menus
// into the battle scene. Survives scene loads and exists once.

#include <cstdint>
#include <optional>
#include <vector>

#include "setup/UiState.h"
#include "platform/Component.h"
#include "platform/SingleInstance.h"
#include "setup/UnitsData.h"

namespace game {

class selectedUnitsDetails : public engine::ComponentImpl<selectedUnitsDetails, engine::Behaviour> {
public:
    using DataRef = UnitsData::DataRef;
    using Troops = std::vector<DataRef>;

    static engine::SingleInstance<selectedUnitsDetails>& Instance(engine::World& w) {
        return engine::singleInstanceIn<selectedUnitsDetails>(w);
    }

    Troops enemyTroops;  ///< the enemy's army lines in line order
    Troops playerTroops;
    UiState gameMode = UiState::home;
    std::vector<int32_t> EnemySelectedUnitsCount;  ///< units per enemy line, parallel to enemyTroops
    std::vector<int32_t> PlayerSelectedUnitsCount;
    std::optional<Troops> enemyTroops2;  ///< the second tutorial battle's enemy, parked; none otherwise
    std::optional<Troops> playerTroops2;
    /// -1 on creation and on the home screen; the battle number in the campaign; 1 to 8 in random
    /// and studio battles; 0 for the tutorial.
    int32_t locationIndex = -1;
    /// Which tutorial battle the troops are set for (1, or 2 once the next one is prepared).
    int tutorialBattle = 1;

    void awake() override;
    /// Moves the parked second tutorial armies into place.
    void prepareNextTutorial();
};

}  // namespace game
