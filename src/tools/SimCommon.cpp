#include "tools/SimCommon.h"

#include <algorithm>
#include <cmath>

#include "content/GameContent.h"
#include "flow/Campaign.h"
#include "flow/SavedKeys.h"
#include "flow/UiManager.h"

namespace game::sim {

const char* sideName(bool player) { return player ? "player" : "enemy"; }

const char* typeName(UnitsData::unitType t) {
    switch (t) {
        case UnitsData::unitType::melee: return "melee";
        case UnitsData::unitType::ranged: return "ranged";
        case UnitsData::unitType::magic: return "magic";
        case UnitsData::unitType::special: return "special";
        default: return "monster";
    }
}

double tidy(double t) { return std::round(t * 1e6) / 1e6; }

SimWorld::SimWorld(const GameContent& content, const std::optional<std::string>& prefsPath, uint64_t seed) {
    if (prefsPath) file = std::make_unique<engine::PreferencesStore>(*prefsPath);
    world.setPreferences(file ? file.get() : &memory);
    world.random().seed(seed);
    content.installCatalogue(world);
    content.registerScenes(world);
}

selectedUnitsDetails& record() { return *selectedUnitsDetails::Instance.get(); }
UnitsData& catalogue() { return *UnitsData::Instance.get(); }

UiManager& menu(engine::World& world, UiState state) {
    UiManager* m = UiManager::Instance.get();
    if (!m) m = &world.createObject("UiManager").addComponent<UiManager>();
    m->_state = state;
    return *m;
}

namespace {

void setLines(bool player, const std::vector<ArmyLine>& lines) {
    selectedUnitsDetails::Troops troops;
    std::vector<int32_t> counts;
    for (const ArmyLine& l : lines) {
        troops.push_back(catalogue().findData(l.kind));
        counts.push_back(l.count);
    }
    selectedUnitsDetails& r = record();
    (player ? r.playerTroops : r.enemyTroops) = std::move(troops);
    (player ? r.PlayerSelectedUnitsCount : r.EnemySelectedUnitsCount) = std::move(counts);
}

}  // namespace

void prepare(engine::World& world, const RunOptions& o) {
    selectedUnitsDetails& r = record();
    engine::PreferencesStore& prefs = world.preferences();
    if (o.mode == "studio") {
        menu(world, UiState::studio);
        setLines(true, parseSpec(o.player, "--player"));
        auto enemy = parseSpec(o.enemy, "--enemy");
        // The enemy's cheapest kind goes first, as the studio launch sorts it.
        std::stable_sort(enemy.begin(), enemy.end(), [](const ArmyLine& a, const ArmyLine& b) {
            return Campaign::getUnitPrice(a.kind) < Campaign::getUnitPrice(b.kind);
        });
        setLines(false, enemy);
        r.gameMode = UiState::studio;
        r.locationIndex = o.location;
    } else if (o.mode == "campaign") {
        UiManager& m = menu(world, UiState::campaign);
        prefs.setInt(SavedKeys::battleNumber, o.battle);
        Campaign* gen = Campaign::Instance.get();
        if (!gen) gen = &m.gameObject().addComponent<Campaign>();
        std::vector<ArmyLine> enemy;
        for (int i = 0; i < gen->getEnemyUnitCountForThisBattle(); ++i)
            enemy.push_back({gen->getEnemyUnitIdAt(i), gen->getEnemyUnitCountAt(i)});
        setLines(false, enemy);
        setLines(true, parseSpec(o.player, "--player"));
        r.gameMode = UiState::campaign;
        r.locationIndex = gen->getBattleNumber();
    } else if (o.mode == "random") {
        UiManager& m = menu(world, UiState::random);
        r.locationIndex = world.random().range(1, 9);
        Campaign* gen = Campaign::Instance.get();
        if (!gen) gen = &m.gameObject().addComponent<Campaign>();
        gen->randomFormEnemyTroops();
        catalogue().prepareEnemyForLaunchInRandom();
        gen->randomFormEnemyTroops();
        catalogue().preparePlayerForLaunchInRandom();
    } else {  // tutorial
        menu(world, UiState::home);
        catalogue().prepareTutorial();
        catalogue().prepareTutorial2();
        if (o.tutorial == 2) {
            prefs.setInt(SavedKeys::TutorialPlayed, 1);  // as after the first tutorial battle
            r.prepareNextTutorial();
        }
    }
}

}  // namespace game::sim
