// The unit catalogue, the battle setup record and the launches that need no selection screen.

#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "flow/Campaign.h"
#include "setup/contextManager.h"

using namespace game;
using gametest::CatalogueFixture;

// The tests drive the path from catalogue to battle: the catalogue holds one shared record per
// kind, the prepare calls copy armies and counts from it into the setup record, and the record
// hands them to the battle. The fixture creates catalogue, record and menu in one world, where
// they find each other without being passed along. Its catalogue is in identifier order, so a
// kind's position equals its identifier until a test edits the list.
TEST(UnitsDataTest, FindByIdReturnsTheLowestPositionOrMinusOne) {
    CatalogueFixture f;
    EXPECT_EQ(f.catalogue->findUnitById(unitIdentification::freezer), 11);
    auto dup = std::make_shared<UnitsData::Data>();
    dup->id = unitIdentification::knight;
    f.catalogue->_unitsData.insert(f.catalogue->_unitsData.begin() + 1, dup);
    EXPECT_EQ(f.catalogue->findUnitById(unitIdentification::knight), 1);
    // The duplicate has to go first so that the list is back in its original order; pop_back then
    // removes the last kind, airstrike, which leaves nothing to find.
    f.catalogue->_unitsData.erase(f.catalogue->_unitsData.begin() + 1);
    f.catalogue->_unitsData.pop_back();
    EXPECT_EQ(f.catalogue->findUnitById(unitIdentification::airstrike), -1);
}

TEST(UnitsDataTest, SlotsIconsAndSelectionChecks) {
    CatalogueFixture f;
    UnitsData& c = *f.catalogue;
    EXPECT_TRUE(c.isPlayerUnitsSelectionOk());  // no slots at all
    // Zero is a valid position, the karate record, so freshly assigned slots would look chosen.
    // initPlayerUnitsDataArray marks them as empty, and the check then stays false until the last
    // slot is filled.
    c.PlayerSelectedUnits.assign(3, 0);
    c.EnemySelectedUnits.assign(3, 0);
    c.initPlayerUnitsDataArray();
    EXPECT_FALSE(c.isPlayerUnitsSelectionOk());
    // The first argument is the slot, the second a position in the catalogue: slot 1 gets position
    // 5, the knight, and enemy slot 1 below gets position 9, the grenade.
    c.fillPlayer(0, 4);
    c.fillPlayer(1, 5);
    EXPECT_FALSE(c.isPlayerUnitsSelectionOk());
    c.fillPlayer(2, 6);
    EXPECT_TRUE(c.isPlayerUnitsSelectionOk());
    c.fillEnemy(1, 9);
    EXPECT_EQ(c.getIcon("player", 1).name, "knight");
    EXPECT_EQ(c.getIcon("Player", 1).name, "grenade");  // anything but exactly "player" reads the enemy slots
    EXPECT_EQ(c.getIcon("enemy", 1).name, "grenade");
}

TEST(UnitsDataTest, KindNamesRoundTrip) {
    for (int i = 0; i < UnitsData::kKindCount; ++i) {
        auto id = static_cast<unitIdentification>(i);
        unitIdentification back{};
        ASSERT_TRUE(UnitsData::kindFromName(UnitsData::kindName(id), back));
        EXPECT_EQ(back, id);
    }
    unitIdentification x{};
    // Names match by exact case; the catalogue spells this kind "karate".
    EXPECT_FALSE(UnitsData::kindFromName("Karate", x));
}

TEST(SetupRecordTest, SingleInstancesSurviveMenuReloadsWithContentUnchanged) {
    CatalogueFixture f;
    // The scene builds its own catalogue and record each time it loads, as duplicates of the
    // fixture's, which must win. The context has no earlier instance, so the scene's own one
    // registers.
    f.world.registerScene("LevelSelection", [](engine::World& w) {
        gametest::fillCatalogue(w.createObject("UnitsData").addComponent<UnitsData>());
        w.createObject("selectedUnitsDetails").addComponent<selectedUnitsDetails>();
        w.createObject("context").addComponent<contextManager>();
    });
    f.world.loadSceneNow("LevelSelection");
    ASSERT_EQ(UnitsData::Instance(f.world).get(), f.catalogue);
    ASSERT_EQ(selectedUnitsDetails::Instance(f.world).get(), f.record);
    // Puts known content in the record, location 0 and counts 10 and 3, so that a reset by the
    // next load would be noticed.
    f.catalogue->prepareTutorial();
    contextManager* ctx = contextManager::Instance(f.world).get();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->enemyType, contextManager::ai);
    // The number is kept because ctx dangles once the scene is reloaded, and a new object could
    // even get the same address.
    uint64_t firstContext = ctx->instanceId();

    // This load is only requested; the frames stepped next carry it out.
    f.world.loadScene("LevelSelection");
    f.step(2);
    EXPECT_EQ(UnitsData::Instance(f.world).get(), f.catalogue);
    EXPECT_EQ(selectedUnitsDetails::Instance(f.world).get(), f.record);
    EXPECT_EQ(f.record->locationIndex, 0);  // the duplicate's -1 never touched the first record
    EXPECT_EQ(f.record->PlayerSelectedUnitsCount, (std::vector<int32_t>{10, 3}));
    // Instance() would hide a duplicate that was left behind, so the root objects are counted as
    // well.
    int catalogues = 0;
    for (auto* r : f.world.rootObjects()) catalogues += r->getComponent<UnitsData>() != nullptr;
    EXPECT_EQ(catalogues, 1);
    // The context of the new menu scene registered in place of the destroyed one.
    ASSERT_NE(contextManager::Instance(f.world).get(), nullptr);
    EXPECT_NE(contextManager::Instance(f.world).get()->instanceId(), firstContext);
}

TEST(LaunchTest, TutorialArmiesComeOutInCatalogueOrderAndTheSecondIsParked) {
    CatalogueFixture f;
    f.catalogue->prepareTutorial();
    // The second battle does not overwrite the first: it waits in playerTroops2 and enemyTroops2
    // until prepareNextTutorial.
    f.catalogue->prepareTutorial2();
    auto kinds = [](const selectedUnitsDetails::Troops& t) {
        std::vector<std::string_view> out;
        for (auto& d : t) out.push_back(UnitsData::kindName(d->id));
        return out;
    };
    selectedUnitsDetails& r = *f.record;
    EXPECT_EQ(r.gameMode, UiState::tutorial);
    EXPECT_EQ(r.locationIndex, 0);
    EXPECT_EQ(kinds(r.playerTroops), (std::vector<std::string_view>{"karate", "heavy"}));
    EXPECT_EQ(kinds(r.enemyTroops), (std::vector<std::string_view>{"spear", "freezer"}));
    // Counts run parallel to the troops: 5 spear and 3 freezer.
    EXPECT_EQ(r.EnemySelectedUnitsCount, (std::vector<int32_t>{5, 3}));
    ASSERT_TRUE(r.playerTroops2.has_value());
    EXPECT_EQ(kinds(*r.playerTroops2), (std::vector<std::string_view>{"hammer", "landmine", "gas"}));
    EXPECT_EQ(kinds(*r.enemyTroops2), (std::vector<std::string_view>{"karate", "grenade", "thunder"}));
    // The records are the catalogue's own, shared.
    EXPECT_EQ(r.playerTroops[0].get(), f.catalogue->_unitsData[0].get());

    // Moves the parked armies into place together with their counts and empties the parking slots;
    // old counts left beside new troops would give the wrong numbers, for instance 10 hammer
    // instead of 7.
    r.prepareNextTutorial();
    EXPECT_EQ(kinds(r.playerTroops), (std::vector<std::string_view>{"hammer", "landmine", "gas"}));
    EXPECT_EQ(kinds(r.enemyTroops), (std::vector<std::string_view>{"karate", "grenade", "thunder"}));
    EXPECT_EQ(r.PlayerSelectedUnitsCount, (std::vector<int32_t>{7, 5, 2}));
    EXPECT_EQ(r.EnemySelectedUnitsCount, (std::vector<int32_t>{3, 1, 1}));
    EXPECT_FALSE(r.playerTroops2.has_value());
    EXPECT_FALSE(r.enemyTroops2.has_value());
    EXPECT_EQ(r.gameMode, UiState::tutorial);
    EXPECT_EQ(r.locationIndex, 0);
}

TEST(LaunchTest, RandomLaunchCopiesTwoIndependentArmiesAndLeavesTheLocation) {
    CatalogueFixture f;
    f.menu->_state = UiState::random;
    auto& gen = f.world.createObject("gen").addComponent<Campaign>();
    // A value other than the tutorial's 0, so that a launch which reset the location would show.
    f.record->locationIndex = 6;
    std::vector<int32_t> oldCounts = {1, 2};
    f.record->PlayerSelectedUnitsCount = oldCounts;
    gen.randomFormEnemyTroops();
    f.catalogue->prepareEnemyForLaunchInRandom();
    // Copied because the generator has one army list and the next roll overwrites it.
    auto firstArmy = gen.enemyUnitsForCurrentBattle;
    gen.randomFormEnemyTroops();
    f.catalogue->preparePlayerForLaunchInRandom();
    selectedUnitsDetails& r = *f.record;
    EXPECT_EQ(r.gameMode, UiState::random);
    EXPECT_EQ(r.locationIndex, 6);
    ASSERT_EQ(r.enemyTroops.size(), firstArmy.size());
    // Checked after the second roll and the player's launch, so the enemy army must be a copy that
    // neither of them changed.
    for (size_t i = 0; i < firstArmy.size(); ++i) {
        EXPECT_EQ(r.enemyTroops[i]->id, firstArmy[i].id);
        EXPECT_EQ(r.EnemySelectedUnitsCount[i], firstArmy[i].count);
    }
    ASSERT_EQ(r.playerTroops.size(), gen.enemyUnitsForCurrentBattle.size());
    EXPECT_EQ(r.playerTroops.size(), r.PlayerSelectedUnitsCount.size());
    EXPECT_EQ(oldCounts, (std::vector<int32_t>{1, 2}));
    f.menu->_state = UiState::home;
}
