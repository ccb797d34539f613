// The menu controller's start-up rules, mode controls and back key, with the saved keys.

#include <gtest/gtest.h>

#include <filesystem>

#include "flow/Campaign.h"
#include "flow/SavedKeys.h"
#include "flow/UiManager.h"
#include "platform/Device.h"
#include "platform/PreferencesStore.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupOpener.h"
#include "platform/ui/SceneTransition.h"
#include "setup/CatalogueFixture.h"

using namespace game;
using engine::GameObject;

namespace {

// Each test writes saved keys, then calls start(), which loads a menu scene built by build(). The
// start-up rules read the keys during that load, so a key must be set beforehand to affect it. The
// tests call the mode controls directly, and run() or back() then moves the world on. The battle
// scene is only a counter. The chosen mode is read from the selectedUnitsDetails record, which is
// still there once the battle has loaded.
struct Menu {
    engine::World world;
    engine::PreferencesStore prefs = engine::PreferencesStore::inMemory();
    UiManager* menu = nullptr;
    GameObject* home = nullptr;
    GameObject* panel = nullptr;
    int battleLoads = 0;

    explicit Menu(engine::PreferencesStore* store = nullptr) {
        world.setPreferences(store ? store : &prefs);
        // A fixed seed makes the random battle's draws repeat from run to run.
        world.random().seed(3);
        GameObject& cat = world.createObject("UnitsData");
        gametest::fillCatalogue(cat.addComponent<UnitsData>());
        world.createObject("record").addComponent<selectedUnitsDetails>();
        world.registerScene("Game", [this](engine::World&) { ++battleLoads; });
        // Runs on every menu load, so menu, home and panel point at the newest objects. After a
        // load of "Game" they no longer refer to a live scene.
        world.registerScene("LevelSelection", [this](engine::World& w) { build(w); });
    }
    void build(engine::World& w) {
        GameObject& m = w.createObject("UiManager");
        // Kept inactive until the transition and both references are set, so that the controller
        // does not start up with null fields.
        m.setActive(false);
        home = &w.createObject("HomePageBtnParent");
        panel = &w.createObject("SelectionPanel");
        // The Campaign component sits below this panel, so it wakes only when the controller opens
        // the panel.
        panel->setActive(false);
        w.createObject("campaign", panel).addComponent<Campaign>();
        auto& t = m.addComponent<engine::SceneTransition>();
        t.targetScene = "Game";
        // With half a second of transition, one second of run() after a mode control is enough to
        // reach the battle load.
        t.duration = 0.5f;
        menu = &m.addComponent<UiManager>();
        menu->HomePageBtnParent = home;
        menu->SelectionPanel = panel;
        m.setActive(true);
    }
    void start() { world.loadSceneNow("LevelSelection"); }
    void run(double seconds) { testctx::runFor(world, seconds); }
    void back() {
        world.input().backKeyDown = true;
        world.step(1.0f / 60.0f);
    }
    engine::PreferencesStore& store() { return world.preferences(); }
};

}  // namespace

TEST(MenuFlowTest, AFreshInstallationLeadsEveryModeIntoTheTutorial) {
    // A fresh Menu on each pass keeps the keys and record written by one control from influencing
    // the next.
    for (int control = 0; control < 3; ++control) {
        Menu m;
        m.start();
        EXPECT_EQ(m.menu->_state, UiState::home);
        if (control == 0) m.menu->goCampaign();
        if (control == 1) m.menu->goStudio();
        if (control == 2) m.menu->goRandom();
        m.run(1);
        EXPECT_EQ(m.battleLoads, 1) << control;
        // Asked of the world, because m.menu went with its scene. The menu state stays home while
        // the record says tutorial: the two are kept separately.
        EXPECT_EQ(UiManager::currentState(m.world), UiState::home);
        selectedUnitsDetails& rec = *selectedUnitsDetails::Instance(m.world).get();
        EXPECT_EQ(rec.gameMode, UiState::tutorial);
        EXPECT_TRUE(rec.playerTroops2.has_value());
    }
}

TEST(MenuFlowTest, AStoredBattleWithoutTheTutorialStillLeadsIntoTheTutorial) {
    Menu m;
    // TutorialPlayed stays absent, which shows that this key alone decides, however far the stored
    // battle number has come.
    m.prefs.setInt(SavedKeys::battleNumber, 5);
    m.start();
    EXPECT_EQ(m.menu->_state, UiState::home);
    EXPECT_TRUE(m.home->activeSelf());
    m.menu->goCampaign();
    m.run(1);
    EXPECT_EQ(m.battleLoads, 1);
    EXPECT_EQ(selectedUnitsDetails::Instance(m.world).get()->gameMode, UiState::tutorial);
}

TEST(MenuFlowTest, AfterTheTutorialTheCampaignOpensByItselfOnceAndTheBackKeyWaits) {
    Menu m;
    // With the tutorial played and force_campaign_first_time absent, start-up opens the campaign
    // and stores that second key, which is what makes it happen once.
    m.prefs.setInt(SavedKeys::TutorialPlayed, 1);
    m.start();
    EXPECT_EQ(m.menu->_state, UiState::campaign);
    EXPECT_TRUE(m.panel->activeSelf());
    EXPECT_FALSE(m.home->activeSelf());
    EXPECT_TRUE(m.menu->tutorialRunning);
    EXPECT_TRUE(m.prefs.hasKey(SavedKeys::force_campaign_first_time));
    // The campaign generator became active in the campaign state: battle 1, stored.
    EXPECT_EQ(Campaign::Instance(m.world).get()->getEnemyUnitCountForThisBattle(), 4);
    EXPECT_EQ(m.prefs.getInt(SavedKeys::battleNumber), 1);
    m.back();
    EXPECT_EQ(m.menu->_state, UiState::campaign);  // held while the demonstration runs
    // Stands in for the end of the demonstration. The same key press now leaves the campaign and
    // resets the record's location to -1.
    m.menu->tutorialRunning = false;
    m.back();
    EXPECT_EQ(m.menu->_state, UiState::home);
    EXPECT_EQ(selectedUnitsDetails::Instance(m.world).get()->locationIndex, -1);
    // The next start of the menu stays home.
    m.start();
    // start() rebuilt the scene over the same preferences, so m.menu is a new controller that
    // finds force_campaign_first_time present.
    EXPECT_EQ(m.menu->_state, UiState::home);
}

TEST(MenuFlowTest, NextAfterACampaignWinReopensTheCampaignOnTheNextBattle) {
    Menu m;
    m.prefs.setInt(SavedKeys::TutorialPlayed, 1);
    // Rules out the first-time opening, so only next_level_campaign can explain the campaign state
    // below.
    m.prefs.setInt(SavedKeys::force_campaign_first_time, 1);
    m.prefs.setInt(SavedKeys::battleNumber, 3);
    m.prefs.setInt(SavedKeys::next_level_campaign, 1);
    m.start();
    // The request is used up by the start that serves it; left in place, it would reopen the
    // campaign at every later start.
    EXPECT_FALSE(m.prefs.hasKey(SavedKeys::next_level_campaign));
    EXPECT_EQ(m.menu->_state, UiState::campaign);
    // The stored 3 is already the next battle, so reopening must not advance it to 4.
    EXPECT_EQ(Campaign::Instance(m.world).get()->getBattleNumber(), 3);
    EXPECT_FALSE(m.menu->tutorialRunning);
}

TEST(MenuFlowTest, BackKeyQuitsFromHomeAndOnlyConcernsAnOpenPopup) {
    Menu m;
    m.prefs.setInt(SavedKeys::TutorialPlayed, 1);
    // Both keys are needed to stay home at start-up, the state in which the back key may quit.
    m.prefs.setInt(SavedKeys::force_campaign_first_time, 1);
    m.start();
    engine::World templates(engine::World::Kind::Templates);
    GameObject& popupT = templates.createObject("info");
    popupT.addComponent<engine::Popup>();
    auto& opener = m.world.createObject("opener").addComponent<engine::PopupOpener>();
    opener.popupTemplate = popupT.ref();
    opener.open();
    m.back();
    // The open popup took the key press, so the same press that quits below has no such effect
    // here.
    EXPECT_FALSE(m.world.service<engine::Device>().quitRequested());
    m.run(1);  // the popup has closed itself and gone
    m.back();
    EXPECT_TRUE(m.world.service<engine::Device>().quitRequested());
}

TEST(MenuFlowTest, RandomControlStartsABattleAfterAQuarterSecond) {
    Menu m;
    m.prefs.setInt(SavedKeys::TutorialPlayed, 1);
    m.prefs.setInt(SavedKeys::force_campaign_first_time, 1);
    m.start();
    m.menu->goRandom();
    // 0.2 s is short of the quarter second and 0.4 s is past it, so the two checks enclose the
    // delay.
    m.run(0.2);
    EXPECT_EQ(m.menu->_state, UiState::home);
    m.run(0.2);
    EXPECT_EQ(m.menu->_state, UiState::random);
    selectedUnitsDetails& rec = *selectedUnitsDetails::Instance(m.world).get();
    EXPECT_EQ(rec.gameMode, UiState::random);
    EXPECT_GE(rec.locationIndex, 1);
    EXPECT_LE(rec.locationIndex, 8);
    EXPECT_GE(rec.enemyTroops.size(), 4u);
    EXPECT_GE(rec.playerTroops.size(), 4u);
    m.run(1);
    EXPECT_EQ(m.battleLoads, 1);
    EXPECT_EQ(UiManager::currentState(m.world), UiState::random);  // kept after the menu scene is gone
}

TEST(SavedKeysTest, FlushedKeysReachTheFileAtOnceAndTheOthersWaitForTheNextSave) {
    // The process id keeps test processes running side by side out of each other's folder, and the
    // removal below clears leftovers of an earlier run.
    auto dir = std::filesystem::temp_directory_path() / ("sl-keys-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    auto file = dir / "prefs.json";
    {
        engine::PreferencesStore store(file);
        // The store is declared before the Menu and so outlives the world that points to it.
        Menu m(&store);
        store.setInt(SavedKeys::TutorialPlayed, 1);
        store.save();
        m.start();  // opens the campaign by itself: stores force_campaign_first_time and battleNumber 1
        EXPECT_TRUE(store.hasKey(SavedKeys::force_campaign_first_time));
        // A second store on the same path shows what is on disk, whereas the first also answers
        // with values not yet written.
        engine::PreferencesStore reread(file);
        EXPECT_TRUE(reread.hasKey(SavedKeys::TutorialPlayed));
        EXPECT_FALSE(reread.hasKey(SavedKeys::force_campaign_first_time));  // not flushed
        EXPECT_FALSE(reread.hasKey(SavedKeys::battleNumber));               // the initial 1 is not flushed
        store.save();                                                       // an orderly quit
        engine::PreferencesStore after(file);
        EXPECT_EQ(after.getInt(SavedKeys::battleNumber), 1);
    }
    std::filesystem::remove_all(dir);
}
