/*
 * Claims the world's one setup record on awake, destroying a duplicate, and later swaps the parked
 * second tutorial armies into the live arrays.
 */
#include "setup/selectedUnitsDetails.h"

#include "platform/World.h"

namespace game {

void selectedUnitsDetails::awake() {
    locationIndex = -1;
    bool first = Instance(world()).claim(*this);
    world().dontDestroyOnLoad(gameObject());
    if (!first) world().destroy(gameObject());
}

void selectedUnitsDetails::prepareNextTutorial() {
    enemyTroops.clear();
    playerTroops.clear();
    EnemySelectedUnitsCount.clear();
    PlayerSelectedUnitsCount.clear();
    PlayerSelectedUnitsCount = {7, 5, 2};
    EnemySelectedUnitsCount = {3, 1, 1};
    Troops newPlayer(3), newEnemy(3);
    for (size_t i = 0; i < 3; ++i) {
        // A missing or shorter parked army leaves null entries, so troops and counts both keep
        // three lines.
        newPlayer[i] = playerTroops2 && i < playerTroops2->size() ? (*playerTroops2)[i] : nullptr;
        newEnemy[i] = enemyTroops2 && i < enemyTroops2->size() ? (*enemyTroops2)[i] : nullptr;
    }
    playerTroops = std::move(newPlayer);
    enemyTroops = std::move(newEnemy);
    // Once emptied, a repeated call would fill both sides with null troops.
    enemyTroops2.reset();
    playerTroops2.reset();
    tutorialBattle = 2;
}

}  // namespace game
