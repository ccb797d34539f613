#pragma once
// The campaign generator: the enemy army of a numbered battle, drawn with a Mersenne Twister
// seeded from the battle number's decimal text, and the price of every unit kind.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Component.h"
#include "platform/Mt19937.h"
#include "platform/SingleInstance.h"
#include "setup/UnitsData.h"
#include "setup/unitSave.h"

namespace game {

class Campaign : public engine::ComponentImpl<Campaign, engine::Behaviour> {
public:
    /// One army line.
    using unitSave = game::unitSave;

    static engine::SingleInstance<Campaign>& Instance(engine::World& w) {
        return engine::singleInstanceIn<Campaign>(w);
    }

    /// The generated army in line order.
    std::vector<unitSave> enemyUnitsForCurrentBattle;
    int32_t battleNumber = 0;
    /// Sum over the lines of count x price; 0 before the first generation.
    int32_t realEnemyCost = 0;
    /// The generator of the latest generation.
    std::optional<engine::Mt19937> mrand;

    void awake() override;
    void onEnable() override;

    /// Price of a kind; -1 outside 0 to 21.
    static int32_t getUnitPrice(unitIdentification id);
    int32_t getBattleNumber() const { return battleNumber; }
    int getEnemyUnitCountForThisBattle() const { return static_cast<int>(enemyUnitsForCurrentBattle.size()); }
    unitIdentification getEnemyUnitIdAt(int index) const { return enemyUnitsForCurrentBattle[static_cast<size_t>(index)].id; }
    int32_t getEnemyUnitCountAt(int index) const { return enemyUnitsForCurrentBattle[static_cast<size_t>(index)].count; }
    int32_t getRealEnemyCost() const { return realEnemyCost; }
    /// Replaces the army with one generated for a random battle number from 1 to 99998.
    void randomFormEnemyTroops();

    /// One generation from the catalogue, appended to the army. False when a candidate pool is
    /// too small for the draws: then nothing is appended and realEnemyCost is unchanged.
    bool formEnemyTroops();
    /// The budget: 15000, or 10000 for campaign battles 1 to 3.
    int32_t getUnitsCostEstimation() const;
    /// The number of lines: 4 or 5 at random in random mode, else battleNumber mod 3 + 3.
    int getInternalEnemyUnitCountForThisBattle();

    /// The smallest count of units priced `price` whose cost reaches `share` (at least 1); the
    /// cost goes to `cost`.
    static int32_t unitsForShare(int32_t price, float share, int32_t& cost);
    /// The generator seeded from the decimal text of `battle`.
    static engine::Mt19937 generatorFor(int32_t battle);
};

}  // namespace game
