/*
 * Generates the enemy army of a numbered battle: the number seeds a generator, the generator draws
 * kinds from pools sorted out of the catalogue, and each kind's budget share becomes a unit count.
 * Enabling the component in the campaign state does this for the saved number, while the random
 * path picks its own. Generation appends to the army and continues from the generator's present
 * state, so both paths clear the list and reseed first.
 */
#include "flow/Campaign.h"

#include <array>
#include <stdexcept>
#include <string>

#include "flow/BattleLaunch.h"
#include "flow/SavedKeys.h"
#include "flow/UiManager.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"

namespace game {

namespace {

// Indexed by the numeric value of unitIdentification, so the order must follow the enum; a missing
// entry would silently become 0.
constexpr std::array<int32_t, UnitsData::kKindCount> kPrices = {
    200, 210, 220, 500, 650, 500, 750, 1500, 1500, 1500, 2000,  // karate .. gas
    1300, 2500, 2000, 2000, 2500, 2000, 1500, 1300, 2000, 1200, 2500,  // freezer .. airstrike
};

using Pool = std::vector<unitIdentification>;

struct Pools {
    Pool light, heavy, support;
};

// The pools keep catalogue order and draws pick by position, so reordering the catalogue changes
// the army a battle number gives. The lightweight test comes first to keep those kinds out of the
// heavy pool.
Pools buildPools(const UnitsData& catalogue) {
    Pools p;
    for (const auto& d : catalogue._unitsData) {
        if (d->isLightWeightMelee) {
            p.light.push_back(d->id);
        } else if (d->type == UnitsData::unitType::melee) {
            p.heavy.push_back(d->id);
        } else if (d->id != unitIdentification::freezer && d->id != unitIdentification::mage &&
                   d->id != unitIdentification::disruption) {
            p.support.push_back(d->id);
        }
    }
    return p;
}

// pool[Range(0, size - 1)]; an empty pool is the generator's argument error.
unitIdentification draw(engine::Mt19937& g, Pool& pool, bool remove) {
    if (pool.empty()) throw std::invalid_argument("empty candidate pool");
    int32_t i = g.Range(0, static_cast<int32_t>(pool.size()) - 1);
    unitIdentification k = pool[static_cast<size_t>(i)];
    // Removing the entry makes the next support draw pick a different one.
    if (remove) pool.erase(pool.begin() + i);
    return k;
}

}  // namespace

void Campaign::awake() {
    installMenuFacts(world());
    enemyUnitsForCurrentBattle.clear();
    if (!Instance(world()).claim(*this)) world().destroy(gameObject());
}

void Campaign::onEnable() {
    enemyUnitsForCurrentBattle.clear();
    // In other states the army stays empty until a generation is asked for.
    if (UiManager::currentState(world()) != UiState::campaign) return;
    engine::PreferencesStore& prefs = world().preferences();
    if (prefs.hasKey(SavedKeys::battleNumber)) {
        battleNumber = prefs.getInt(SavedKeys::battleNumber);
    } else {
        prefs.setInt(SavedKeys::battleNumber, 1);
        battleNumber = 1;
    }
    mrand = generatorFor(battleNumber);
    formEnemyTroops();
}

int32_t Campaign::getUnitPrice(unitIdentification id) {
    auto i = static_cast<int32_t>(id);
    return (i >= 0 && i < UnitsData::kKindCount) ? kPrices[static_cast<size_t>(i)] : -1;
}

// Adds whole units until the share is reached, so the cost may pass it: price 650 and share 2500
// give 4 units costing 2600. The price must be above zero, since the loop advances by it and the
// result divides by it.
int32_t Campaign::unitsForShare(int32_t price, float share, int32_t& cost) {
    int32_t sum = 0;
    do {
        sum += price;
    } while (share > static_cast<float>(sum));
    cost = sum;
    return sum / price;
}

engine::Mt19937 Campaign::generatorFor(int32_t battle) { return engine::Mt19937::fromPhrase(std::to_string(battle)); }

void Campaign::randomFormEnemyTroops() {
    enemyUnitsForCurrentBattle.clear();
    // This number stays in the component; the saved campaign number is not written.
    battleNumber = world().random().range(1, 99999);
    mrand = generatorFor(battleNumber);
    formEnemyTroops();
}

int32_t Campaign::getUnitsCostEstimation() const {
    return (battleNumber > 3 || UiManager::currentState(world()) != UiState::campaign) ? 15000 : 10000;
}

int Campaign::getInternalEnemyUnitCountForThisBattle() {
    if (UiManager::currentState(world()) == UiState::random) return world().random().range(4, 6);
    // Battles 3, 4 and 5 give 3, 4 and 5 lines; battle 6 is back at 3.
    return battleNumber % 3 + 3;
}

bool Campaign::formEnemyTroops() {
    if (!mrand) mrand = generatorFor(battleNumber);
    UnitsData* catalogue = UnitsData::Instance(world()).get();
    if (!catalogue) return false;
    Pools pools = buildPools(*catalogue);
    const float budget = static_cast<float>(getUnitsCostEstimation());
    const int n = getInternalEnemyUnitCountForThisBattle();

    std::vector<std::pair<unitIdentification, float>> lines;  // kind and budget share, in line order
    try {
        engine::Mt19937& g = *mrand;
        // The order of the draws decides the army: swapping two of them changes what a given
        // battle number produces, even where the lines are listed in another order.
        unitIdentification light = draw(g, pools.light, false);
        if (n == 3) {
            unitIdentification support = draw(g, pools.support, false);
            unitIdentification heavy = draw(g, pools.heavy, false);
            // With a budget of 10000 the shares are 2500, 3500 and 4000.
            lines = {{light, budget * 0.25f}, {heavy, budget * 0.35f}, {support, budget * 0.40f}};
        } else if (n == 4) {
            unitIdentification heavy = draw(g, pools.heavy, false);
            unitIdentification s1 = draw(g, pools.support, true);
            unitIdentification s2 = draw(g, pools.support, false);
            lines = {{light, budget * 0.25f}, {heavy, budget * 0.25f}, {s1, budget * 0.25f}, {s2, budget * 0.25f}};
        } else {
            unitIdentification heavy = draw(g, pools.heavy, false);
            unitIdentification s1 = draw(g, pools.support, true);
            unitIdentification s2 = draw(g, pools.support, true);
            unitIdentification s3 = draw(g, pools.support, false);
            lines = {{light, budget * 0.25f}, {heavy, budget * 0.20f}, {s1, budget * 0.20f},
                     {s2, budget * 0.20f},    {s3, budget * 0.20f}};
        }
    } catch (const std::invalid_argument&) {
        return false;  // a pool too small for its draws: no line appended, the old cost stays
    }

    // Covers this generation's lines only; as each line rounds up to whole units, the total can
    // exceed the budget.
    int32_t total = 0;
    for (auto [kind, share] : lines) {
        int32_t cost = 0;
        int32_t count = unitsForShare(getUnitPrice(kind), share, cost);
        enemyUnitsForCurrentBattle.emplace_back(count, kind);
        total += cost;
    }
    realEnemyCost = total;
    return true;
}

}  // namespace game
