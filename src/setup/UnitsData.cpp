/*
 * Holds one world's catalogue of unit kinds and turns army choices into the battle setup record.
 * Slots store catalogue positions while army lines store kind ids, which findUnitById translates;
 * the record then shares the catalogue's Data through shared pointers, beside a parallel array of
 * counts. Menu state, prices and the generated army arrive through the function pointers in
 * menuFacts, so nothing here calls the menu layer by name. Each launch preparation returns without
 * effect when the world has no setup record.
 */
#include "setup/UnitsData.h"

#include <algorithm>
#include <array>

#include "platform/World.h"
#include "setup/MenuFacts.h"
#include "setup/selectedUnitsDetails.h"
#include "setup/unitSave.h"

namespace game {

namespace {

// Indexed by the numeric value of unitIdentification, so the order must match the enum: "hunter"
// stands at 7 because hunter = 7. A missing name would still compile and leave an empty entry at
// the end.
constexpr std::array<std::string_view, UnitsData::kKindCount> kNames = {
    "karate", "heavy",   "spear",      "hammer", "twoHanded", "knight",   "brute",    "hunter",
    "ak47",   "grenade", "gas",        "freezer", "thunder",  "mage",     "disruption", "vortex",
    "kamikazi", "landmine", "spider",  "skeleton", "medik",   "airstrike",
};

// The generator's current army as new troop and count arrays.
void copyGeneratedArmy(const UnitsData& catalogue, selectedUnitsDetails::Troops& troops, std::vector<int32_t>& counts) {
    const std::optional<GeneratedArmy> gen = menuFacts(catalogue.world()).generated(catalogue.world());
    // Without a generated army both arrays come out empty, which clears what the record held
    // before.
    const size_t n = gen ? gen->lines.size() : 0;
    selectedUnitsDetails::Troops newTroops(n);
    std::vector<int32_t> newCounts(n);
    for (size_t i = 0; i < n; ++i) {
        // The army line holds an id, not a position, and its kind must be in the catalogue because
        // the result is used directly as an index.
        newTroops[i] = catalogue._unitsData[static_cast<size_t>(catalogue.findUnitById(gen->lines[i].id))];
        newCounts[i] = gen->lines[i].count;
    }
    troops = std::move(newTroops);
    counts = std::move(newCounts);
}

}  // namespace

MenuFacts& menuFacts(engine::World& world) { return world.local<MenuFacts>(); }

void UnitsData::awake() {
    // The claim fails for a second catalogue in the same world, whose object is then destroyed, so
    // references to the first stay valid across scene loads.
    bool first = Instance(world()).claim(*this);
    world().dontDestroyOnLoad(gameObject());
    if (!first) world().destroy(gameObject());
}

// Positions follow the order of _unitsData and needn't equal the id's number, so go through this
// lookup instead of casting an id to an index.
int UnitsData::findUnitById(unitIdentification id) const {
    for (size_t i = 0; i < _unitsData.size(); ++i)
        if (_unitsData[i]->id == id) return static_cast<int>(i);
    return -1;
}

UnitsData::DataRef UnitsData::findData(unitIdentification id) const {
    int i = findUnitById(id);
    return i < 0 ? nullptr : _unitsData[static_cast<size_t>(i)];
}

// The slot must be filled: it holds a catalogue position, and the -1 of an empty slot is no valid
// index.
engine::ObjectRef UnitsData::getPlayerUnit(int index) const {
    return _unitsData[static_cast<size_t>(PlayerSelectedUnits[static_cast<size_t>(index)])]->UnitPrefab;
}

engine::ObjectRef UnitsData::getEnemyUnit(int index) const {
    return _unitsData[static_cast<size_t>(EnemySelectedUnits[static_cast<size_t>(index)])]->UnitPrefab;
}

engine::Sprite UnitsData::getIcon(std::string_view team, int index) const {
    const auto& slots = team == "player" ? PlayerSelectedUnits : EnemySelectedUnits;
    return _unitsData[static_cast<size_t>(slots[static_cast<size_t>(index)])]->UnitIcon;
}

// Overwrites the existing slots and leaves their number as it is.
void UnitsData::initPlayerUnitsDataArray() { std::fill(PlayerSelectedUnits.begin(), PlayerSelectedUnits.end(), -1); }
void UnitsData::initEnemyUnitsDataArray() { std::fill(EnemySelectedUnits.begin(), EnemySelectedUnits.end(), -1); }

// True once no slot holds -1, which is also the case for a side with no slots at all.
bool UnitsData::isPlayerUnitsSelectionOk() const {
    return std::find(PlayerSelectedUnits.begin(), PlayerSelectedUnits.end(), -1) == PlayerSelectedUnits.end();
}
bool UnitsData::isEnemyUnitsSelectionOk() const {
    return std::find(EnemySelectedUnits.begin(), EnemySelectedUnits.end(), -1) == EnemySelectedUnits.end();
}

void UnitsData::prepareForLaunch(LaunchSelection& selection) {
    selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world()).get();
    if (!rec) return;
    MenuFacts& facts = menuFacts(world());
    const UiState state = facts.state(world());
    auto line = [&](unitIdentification id) { return _unitsData[static_cast<size_t>(findUnitById(id))]; };
    if (state == UiState::studio) {
        // The cheapest kind goes on line 0, which the enemy commander deploys first.
        std::vector<unitSave>& lines = selection.studioEnemyLines();
        // Sorts the selection's own list, so the caller sees the new order too. Being stable, it
        // keeps equally priced lines as chosen: prices 300, 100, 100 become the second line, the
        // third, then the first. A kind without a price counts as -1 and goes to the front.
        std::stable_sort(lines.begin(), lines.end(), [&](const unitSave& a, const unitSave& b) {
            return facts.price(a.id) < facts.price(b.id);
        });
        selectedUnitsDetails::Troops troops(lines.size());
        std::vector<int32_t> counts(lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            troops[i] = line(lines[i].id);
            counts[i] = lines[i].count;
        }
        rec->enemyTroops = std::move(troops);
        rec->EnemySelectedUnitsCount = std::move(counts);
    } else {
        // Every state other than studio takes the generator's army as the enemy.
        copyGeneratedArmy(*this, rec->enemyTroops, rec->EnemySelectedUnitsCount);
    }
    const auto m = static_cast<size_t>(selection.getPlayerUnitCount());
    selectedUnitsDetails::Troops troops(m);
    std::vector<int32_t> counts(m);
    for (size_t i = 0; i < m; ++i) {
        troops[i] = line(selection.getPlayerUnitIdAt(static_cast<int>(i)));
        counts[i] = selection.getPlayerUnitCountAt(static_cast<int>(i));
    }
    rec->playerTroops = std::move(troops);
    rec->PlayerSelectedUnitsCount = std::move(counts);
    rec->gameMode = state;
    // In other modes locationIndex keeps the value it already had.
    if (state == UiState::campaign)
        if (const std::optional<GeneratedArmy> gen = facts.generated(world())) rec->locationIndex = gen->battleNumber;
}

// This and the player's counterpart copy whatever army the generator holds at the time of the
// call, so the two sides differ only if that army changes in between.
void UnitsData::prepareEnemyForLaunchInRandom() {
    selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world()).get();
    if (!rec) return;
    rec->gameMode = UiState::random;
    copyGeneratedArmy(*this, rec->enemyTroops, rec->EnemySelectedUnitsCount);
}

void UnitsData::preparePlayerForLaunchInRandom() {
    selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world()).get();
    if (!rec) return;
    copyGeneratedArmy(*this, rec->playerTroops, rec->PlayerSelectedUnitsCount);
}

void UnitsData::prepareTutorial() {
    selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world()).get();
    if (!rec) return;
    rec->locationIndex = 0;
    rec->gameMode = UiState::tutorial;
    rec->tutorialBattle = 1;
    rec->PlayerSelectedUnitsCount = {10, 3};
    rec->EnemySelectedUnitsCount = {5, 3};
    // These are catalogue positions, not ids, so reordering the catalogue changes the tutorial.
    // Line by line the player gets 10 of position 0 and 3 of position 1.
    rec->playerTroops = {_unitsData[0], _unitsData[1]};
    rec->enemyTroops = {_unitsData[2], _unitsData[11]};
}

void UnitsData::prepareTutorial2() {
    selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world()).get();
    if (!rec) return;
    rec->gameMode = UiState::tutorial;
    // Parked beside the first battle's armies, which stay untouched; prepareNextTutorial moves
    // these in and supplies their counts.
    rec->playerTroops2 = selectedUnitsDetails::Troops{_unitsData[3], _unitsData[17], _unitsData[10]};
    rec->enemyTroops2 = selectedUnitsDetails::Troops{_unitsData[0], _unitsData[9], _unitsData[12]};
}

std::string_view UnitsData::kindName(unitIdentification id) {
    auto i = static_cast<int32_t>(id);
    // The range test covers numbers cast to the enum that name no kind.
    return (i >= 0 && i < kKindCount) ? kNames[static_cast<size_t>(i)] : std::string_view("unknown");
}

// The match is exact, including case, and out is left unchanged when it fails.
bool UnitsData::kindFromName(std::string_view name, unitIdentification& out) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) {
            out = static_cast<unitIdentification>(i);
            return true;
        }
    }
    return false;
}

}  // namespace game
