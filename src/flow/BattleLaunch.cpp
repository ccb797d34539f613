/*
 * Sets up a battle for a chosen mode before it starts. prepareLaunch checks the options, puts the
 * menu into the matching state and fills the shared selectedUnitsDetails record and UnitsData
 * catalogue, while startRandomBattle draws the location and armies instead. Both objects must
 * already exist in the world when prepareLaunch runs, because it dereferences their instances
 * directly. installMenuFacts is separate: it registers callbacks that answer questions about the
 * menu and campaign.
 */
#include "flow/BattleLaunch.h"

#include "flow/Campaign.h"
#include "flow/SavedKeys.h"
#include "flow/UiManager.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"
#include "setup/MenuFacts.h"
#include "setup/selectedUnitsDetails.h"
#include "setup/unitSave.h"

namespace game {

// Creates a UiManager only when the world has none, so repeated calls change the state of the same
// one.
UiManager& menu(engine::World& world, UiState state) {
    UiManager* m = UiManager::Instance(world).get();
    if (!m) m = &world.createObject("UiManager").addComponent<UiManager>();
    m->_state = state;
    return *m;
}

namespace {

std::vector<unitSave> asLines(const std::vector<ArmyLine>& lines) {
    std::vector<unitSave> out;
    for (const ArmyLine& l : lines) out.emplace_back(l.count, l.kind);
    return out;
}

}  // namespace

void installMenuFacts(engine::World& world) {
    MenuFacts& f = menuFacts(world);
    f.state = [](engine::World& w) { return UiManager::currentState(w); };
    // Gives nullopt while no Campaign exists. The lambdas capture nothing and take the world as an
    // argument, so they look up the current instance at each call.
    f.generated = [](engine::World& w) {
        const Campaign* gen = Campaign::Instance(w).get();
        return gen ? std::optional<GeneratedArmy>(GeneratedArmy{gen->enemyUnitsForCurrentBattle, gen->getBattleNumber()})
                   : std::nullopt;
    };
    f.price = &Campaign::getUnitPrice;
}

void startRandomBattle(engine::GameObject& host) {
    engine::World& w = host.world();
    if (selectedUnitsDetails* rec = selectedUnitsDetails::Instance(w).get()) rec->locationIndex = w.random().range(1, 9);
    Campaign* gen = Campaign::Instance(w).get();
    if (!gen) gen = &host.addComponent<Campaign>();
    UnitsData* catalogue = UnitsData::Instance(w).get();
    // The generator runs once before each side is prepared: draw, enemy, draw, player. Each
    // preparation must stay directly after its own draw.
    gen->randomFormEnemyTroops();
    if (catalogue) catalogue->prepareEnemyForLaunchInRandom();
    gen->randomFormEnemyTroops();
    if (catalogue) catalogue->preparePlayerForLaunchInRandom();
}

void prepareLaunch(engine::World& world, const LaunchOptions& o) {
    // Comes first, so the options are checked before the world or the preferences are touched.
    validateLaunch(o);
    selectedUnitsDetails& r = *selectedUnitsDetails::Instance(world).get();
    UnitsData& catalogue = *UnitsData::Instance(world).get();
    engine::PreferencesStore& prefs = world.preferences();
    if (o.mode == UiState::studio) {
        menu(world, UiState::studio);
        FixedSelection lines;
        lines.player = asLines(parseArmySpec(o.player, "--player"));
        lines.studioEnemy = asLines(parseArmySpec(o.enemy, "--enemy"));
        r.locationIndex = o.location;  // what the battlefield chooser sets
        catalogue.prepareForLaunch(lines);
    } else if (o.mode == UiState::campaign) {
        UiManager& m = menu(world, UiState::campaign);
        // Stored before a Campaign is added, so the number is already in the preferences when a
        // new one is created.
        prefs.setInt(SavedKeys::battleNumber, o.battle);
        if (!Campaign::Instance(world).get()) m.gameObject().addComponent<Campaign>();
        FixedSelection lines;
        lines.player = asLines(parseArmySpec(o.player, "--player"));
        catalogue.prepareForLaunch(lines);
    } else if (o.mode == UiState::random && !o.player.empty()) {
        // The battle as the random controls drew it: the lines in their drawn order.
        menu(world, UiState::random);
        auto fill = [&](const std::string& spec, const char* what, selectedUnitsDetails::Troops& troops,
                        std::vector<int32_t>& counts) {
            // Troops and counts are parallel lists, where index i in both describes one line, so
            // they are cleared and extended together. Two lines of the same kind stay two entries.
            troops.clear();
            counts.clear();
            for (const ArmyLine& l : parseArmySpec(spec, what)) {
                troops.push_back(catalogue.findData(l.kind));
                counts.push_back(l.count);
            }
        };
        r.locationIndex = o.location;
        r.gameMode = UiState::random;
        fill(o.enemy, "--enemy", r.enemyTroops, r.EnemySelectedUnitsCount);
        fill(o.player, "--player", r.playerTroops, r.PlayerSelectedUnitsCount);
    } else if (o.mode == UiState::random) {
        // With no player army given, this branch ignores the enemy and location options and lets
        // startRandomBattle draw them.
        UiManager& m = menu(world, UiState::random);
        startRandomBattle(m.gameObject());
    } else {  // tutorial
        menu(world, UiState::home);
        catalogue.prepareTutorial();
        catalogue.prepareTutorial2();
        // Both tutorial preparations run for either number; the second battle additionally marks
        // the first as played and then moves the record on.
        if (o.tutorial == 2) {
            prefs.setInt(SavedKeys::TutorialPlayed, 1);  // as after the first tutorial battle
            r.prepareNextTutorial();
        }
    }
}

}  // namespace game
