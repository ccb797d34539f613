// The selection screen's rules through the real menu scene: the enemy row, the icon rows, the
// campaign limits and their feedback, the popup guard, the studio, the launch checks and launch
// preparation, the hold-to-repeat buttons and the selection controls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/BattleContext.h"
#include "common/Clock.h"
#include "flow/Campaign.h"
#include "flow/MenuEvents.h"
#include "flow/SavedKeys.h"
#include "flow/UiAudioManager.h"
#include "flow/UiManager.h"
#include "platform/Audio.h"
#include "platform/PreferencesStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupOpener.h"
#include "platform/ui/SwipeArea.h"
#include "platform/ui/UiService.h"
#include "selection/KeptArmies.h"
#include "selection/unbalancedSelectionPopUp.h"
#include "selection/unitsPopupInfoSlider.h"
#include "selection/inventoryUnitManager.h"
#include "selection/unitIdentity.h"
#include "selection/characterSelectionManager.h"
#include "setup/selectedUnitsDetails.h"

using namespace game;
using engine::GameObject;
using K = unitIdentification;

namespace {

// The menu scene with the tutorial done and its demonstration seen, opened on a panel.
struct Screen {
    engine::World world;
    engine::PreferencesStore prefs = engine::PreferencesStore::inMemory();
    std::vector<std::string> cues;
    std::vector<std::string> shakes;
    std::vector<std::string> dropped;  // cues that found every voice busy (also listed in cues)

    // The preferences, the seed and the event sink are set before the scene loads, so that its
    // objects start with them. A state other than studio opens the campaign panel.
    explicit Screen(UiState state, int battle = 1) {
        world.setPreferences(&prefs);
        // A fixed seed gives the same random draws in each run, so a failure can be repeated.
        world.random().seed(5);
        prefs.setInt(SavedKeys::TutorialPlayed, 1);
        prefs.setInt(SavedKeys::UI_TUTO_DONE, 1);
        prefs.setInt(SavedKeys::force_campaign_first_time, 1);
        prefs.setInt(SavedKeys::PPA, 1);  // the privacy policy was accepted at the first start
        prefs.setInt(SavedKeys::battleNumber, battle);
        // The sink keeps a pointer to this Screen, so the object must stay where it was built
        // while its world runs. An event that is not a cue is recorded as a shake, and a dropped
        // cue is listed twice, in cues and in dropped.
        world.service<MenuEvents>().setSink([this](const MenuEvent& e) {
            (e.kind == MenuEvent::Kind::cue ? cues : shakes).push_back(e.name);
            if (e.dropped) dropped.push_back(e.name);
        });
        const GameContent& c = testctx::shippedContent();
        c.installCatalogue(world);
        c.registerScenes(world);
        world.loadSceneNow("LevelSelection");
        step();
        state == UiState::studio ? UiManager::Instance(world)->goStudio() : UiManager::Instance(world)->goCampaign();
        step();
        // Cues from loading and opening the panel are thrown away, so a test starts with an empty
        // cue record. Shakes and dropped cues are not cleared here.
        cues.clear();
    }
    void step(int frames = 1) { testctx::stepFrames(world, frames); }
    void run(double s) { testctx::runFor(world, s); }
    characterSelectionManager& sc() { return *characterSelectionManager::Instance(world).get(); }
    Campaign& gen() { return *Campaign::Instance(world).get(); }
    // Shows a kind (it must be in the selectable list) without a cue in the record.
    void show(K id) {
        sc().goToUnitByID(id);
        cues.clear();
    }
    // Showing the kind empties the cue record first, so afterwards it holds only the cues of these
    // additions. n counts attempts, not successes: a refused unit is not retried, and
    // add(K::karate, 21) leaves a line of 20. The units go to the side being edited, which in the
    // studio may be the enemy's.
    void add(K id, int n = 1) {
        show(id);
        for (int i = 0; i < n; ++i) sc().addOneSelectedUnit();
    }
    // Taking the cues also empties the record, so the next check sees only what happened since.
    std::vector<std::string> takeCues() { return std::exchange(cues, {}); }
    std::vector<std::string> popups() {
        std::vector<std::string> out;
        for (engine::Popup* p : world.service<engine::PopupService>().openPopups()) out.push_back(p->gameObject().name());
        return out;
    }
    // The 0.6 s lets the closing popups finish, and the cues they caused are dropped so that they
    // do not mix with those of the next step.
    void closePopups() {
        for (engine::Popup* p : world.service<engine::PopupService>().openPopups()) p->close();
        run(0.6);
        takeCues();
    }
    // A slot's kind and whether it is filled, in row order.
    std::vector<std::pair<K, bool>> row(bool player) {
        std::vector<std::pair<K, bool>> out;
        GameObject* r = player ? sc().playerSelectedUnitsIconsParent.get() : sc().enemySelectedUnitsIconsParent.get();
        for (GameObject* slot : r->children())
            out.emplace_back(slot->getComponent<unitIdentity>()->id, !slot->child(2)->activeSelf());
        return out;
    }
    // Pointer events at the centre of an object, as the window sends them.
    void pointer(GameObject& g, bool down) {
        // Only one half of a press is sent per call. The caller sends the release itself, and the
        // game time run between the two is the length of the hold.
        auto& ui = world.service<engine::UiService>();
        engine::Vec2 c = ui.screenRect(*g.getComponent<engine::RectTransform>()).center();
        down ? ui.pointerDown(c.x, c.y) : ui.pointerUp(c.x, c.y);
    }
    GameObject& addButton() { return *world.findIncludingInactive("AddUnit"); }
};

using Cues = std::vector<std::string>;

}  // namespace

TEST(SelectionScreenTest, TheEnemyRowShowsTheBattlesLinesAndDeactivatesTheSlotsBeyondThem) {
    for (int battle : {3, 4, 5}) {  // 3, 4 and 5 lines (battle number mod 3 + 3)
        Screen s(UiState::campaign, battle);
        const int n = s.gen().getEnemyUnitCountForThisBattle();
        ASSERT_EQ(n, battle % 3 + 3);
        GameObject* row = s.sc().enemySelectedUnitsIconsParent.get();
        for (int i = 0; i < 5; ++i) {
            GameObject& slot = *row->child(static_cast<size_t>(i));
            SCOPED_TRACE(std::to_string(battle) + " slot " + std::to_string(i));
            // With at least three lines in these battles, i < n alone decides. Battle 3 leaves
            // slots 3 and 4 inactive, and battle 5 leaves none.
            EXPECT_EQ(slot.activeSelf(), i < n || i < 2);
            if (i >= n) continue;
            EXPECT_EQ(slot.getComponent<unitIdentity>()->id, s.gen().getEnemyUnitIdAt(i));
            EXPECT_TRUE(slot.getComponent<engine::Button>()->interactable);
            EXPECT_EQ(slot.child(1)->getComponent<engine::Text>()->text, std::to_string(s.gen().getEnemyUnitCountAt(i)));
            EXPECT_FALSE(slot.child(2)->activeSelf());
        }
        EXPECT_EQ(s.sc().enemyTroopsCost->text, std::to_string(s.gen().getRealEnemyCost()));
        EXPECT_EQ(s.sc().playerTroopsCostText->text, "0000");
        for (auto [kind, filled] : s.row(true)) EXPECT_FALSE(filled);
        EXPECT_FALSE(s.sc().studioSelectionBtn->activeSelf());
    }
}

TEST(SelectionScreenTest, AnEmptiedMiddleLineMovesItsSlotLastAndTheNextKindFillsAfterTheOthers) {
    Screen s(UiState::campaign, 5);
    s.add(K::karate, 2);
    s.add(K::heavy);
    s.add(K::spear);
    s.show(K::heavy);
    // Heavy had a single unit, so this removal empties the middle line and not just lowers its
    // count.
    s.sc().removeOneSelectedUnit();
    EXPECT_EQ(s.takeCues(), (Cues{"playRemoveSound"}));
    auto row = s.row(true);
    EXPECT_EQ(row[0], std::make_pair(K::karate, true));
    EXPECT_EQ(row[1], std::make_pair(K::spear, true));
    // The emptied slot keeps its kind although it no longer counts as filled. It has moved behind
    // the slot that was never used, to the end of the row.
    EXPECT_EQ(row[4], std::make_pair(K::heavy, false));
    s.add(K::hammer);
    EXPECT_EQ(s.row(true)[2], std::make_pair(K::hammer, true));
    ASSERT_EQ(s.sc().selectedUnits.size(), 3u);
    EXPECT_EQ(s.sc().selectedUnits[1].id, K::spear);
    // Two karate at 200, one spear at 220 and one hammer at 500 make 1120 for four units. Nothing
    // of the removed heavy may remain in either total.
    EXPECT_EQ(s.sc().playerTroopsCost, 2 * 200 + 220 + 500);
    EXPECT_EQ(s.sc().playerTroopsCount, 4);
}

TEST(SelectionScreenTest, AModelFromTheInventoryGoesAfterTheEqualOrdersAndKeepsTheShownModelShown) {
    Screen s(UiState::campaign);
    GameObject& list = *s.sc().activeUnits.get();
    // A list of orders 1, 3, 5, 7 and a model of order 5 from the inventory.
    while (list.childCount() > 4) list.child(4)->setParent(s.sc().inActiveUnits.get(), false);
    const int orders[] = {1, 3, 5, 7};
    for (size_t i = 0; i < 4; ++i) list.child(i)->getComponent<unitIdentity>()->order = orders[i];
    GameObject* moved = s.sc().inActiveUnits->child(0);
    moved->getComponent<unitIdentity>()->order = 5;
    const K kind = moved->getComponent<unitIdentity>()->id;
    // The model shown is the last one, of order 7, which lies behind the place of insertion. Its
    // index therefore has to change for it to stay on show.
    s.sc().goToUnitByID(list.child(3)->getComponent<unitIdentity>()->id);
    GameObject* shown = s.sc().shownModel();
    s.takeCues();
    s.sc().addUnitToSelectableList(kind);
    // Orders 1, 3, 5, 7 receive another 5, which goes after the equal one, to index 3. The shown
    // model is pushed from 3 to 4, and characterSelectionIndex must follow it or another model
    // would be on show.
    EXPECT_EQ(list.child(3), moved);
    EXPECT_EQ(s.sc().characterSelectionIndex, 4);
    EXPECT_EQ(s.sc().shownModel(), shown);
    EXPECT_FALSE(moved->activeSelf());
    s.sc().addUnitToSelectableList(kind);  // already there: the click cue only
    EXPECT_EQ(s.takeCues(), (Cues{"playClickSound", "playClickSound"}));
    EXPECT_EQ(list.childCount(), 5u);
    // The greatest order stays last.
    GameObject* last = s.sc().inActiveUnits->child(0);
    last->getComponent<unitIdentity>()->order = 99;
    s.sc().addUnitToSelectableList(last->getComponent<unitIdentity>()->id);
    EXPECT_EQ(list.child(5), last);
}

TEST(SelectionScreenTest, TheLargestLinePerPriceFollowsTheFourThousandRule) {
    // price -> largest line; the enemy's cost is lifted so that only the line rule refuses.
    const std::pair<K, int> table[] = {{K::karate, 20}, {K::heavy, 19}, {K::spear, 18}, {K::hammer, 8},
                                       {K::twoHanded, 6}, {K::brute, 5}, {K::medik, 3}, {K::freezer, 3},
                                       {K::spider, 3}};
    for (auto [kind, most] : table) {
        Screen s(UiState::campaign);
        s.gen().realEnemyCost = 1'000'000;
        // One unit more than the line can hold is tried, so the last attempt must be the one
        // refused.
        s.add(kind, most + 1);
        SCOPED_TRACE(std::string(UnitsData::kindName(kind)));
        ASSERT_EQ(s.sc().selectedUnits.size(), 1u);
        // A line's price may reach 4000 but not pass it. Twenty karate at 200 make exactly 4000,
        // while 18 spear at 220 make 3960 and a 19th would make 4180.
        EXPECT_EQ(s.sc().selectedUnits[0].count, most);
        EXPECT_EQ(s.popups(), (std::vector<std::string>{"unbalancedSelectionErrorPrefab"}));
        EXPECT_EQ(s.cues.back(), "playError");
    }
}

TEST(SelectionScreenTest, FortyUnitsAreAcceptedAndTheFortyFirstOpensTheLimitPopup) {
    Screen s(UiState::campaign);
    s.gen().realEnemyCost = 1'000'000;
    // Karate and heavy are filled to their largest lines, 20 and 19, and one spear brings the army
    // to forty. The spear line is far below its own limit of 18, so only the limit on the whole
    // army can refuse the next unit.
    s.add(K::karate, 20);
    s.add(K::heavy, 19);
    s.add(K::spear, 1);
    EXPECT_EQ(s.sc().playerTroopsCount, 40);
    EXPECT_TRUE(s.popups().empty());
    s.takeCues();
    s.sc().addOneSelectedUnit();
    EXPECT_EQ(s.sc().playerTroopsCount, 40);
    EXPECT_EQ(s.popups(), (std::vector<std::string>{"errorLimitReached"}));
    EXPECT_EQ(s.takeCues(), (Cues{"playError"}));
    // The popup has to be gone before the next attempt, because a refusal under an open popup
    // gives only the error cue and the check for a new popup would prove nothing.
    s.closePopups();
    s.add(K::hammer);  // a new kind is refused by the same limit
    EXPECT_EQ(s.sc().selectedUnits.size(), 3u);
    EXPECT_EQ(s.popups(), (std::vector<std::string>{"errorLimitReached"}));
}

TEST(SelectionScreenTest, AnArmyMayCostExactlyTheEnemysCostAndNoMore) {
    Screen s(UiState::campaign);
    // The budget is 1100, just enough for one hammer at 500 and three karate at 200. The first
    // three units cost 900 and leave room for exactly one more karate.
    s.gen().realEnemyCost = 200 * 3 + 500;
    s.add(K::hammer);
    s.add(K::karate, 2);
    EXPECT_EQ(s.sc().playerTroopsCost, 900);
    s.takeCues();
    s.sc().addOneSelectedUnit();  // the totals are then equal
    EXPECT_EQ(s.sc().playerTroopsCost, 1100);
    EXPECT_EQ(s.takeCues(), (Cues{"playAddSound"}));
    for (K kind : {K::karate, K::heavy}) {  // a further unit, of a line or a new kind
        s.add(kind);
        EXPECT_EQ(s.sc().playerTroopsCost, 1100);
        EXPECT_EQ(s.takeCues(), (Cues{"playError"}));
        // A refusal over cost sends two shakes and opens no popup. Taking the cues does not empty
        // this list, so it is cleared by hand before the second kind is tried.
        EXPECT_EQ(s.shakes, (std::vector<std::string>{"shakewhenNotAllowed", "shakewhenNotAllowed"}));
        s.shakes.clear();
        EXPECT_EQ(s.sc().playerTroopsCostText->color, (engine::Color{1, 0, 0, 1}));
        EXPECT_EQ(s.sc().currentUnitTmpInventoryCount->color, (engine::Color{1, 0, 0, 1}));
        EXPECT_EQ(s.sc().enemyTroopsCost->color, (engine::Color{1, 0, 0, 1}));
        // The red is only a flash: half a second later the player's total must be white again,
        // which also gives the next pass a fresh start.
        s.run(0.5);
        EXPECT_EQ(s.sc().playerTroopsCostText->color, engine::Color::white());
        EXPECT_TRUE(s.popups().empty());
    }
}

TEST(SelectionScreenTest, ASixthKindGetsTheBareErrorCueBeforeAnyCostTest) {
    Screen s(UiState::campaign);
    for (K kind : {K::karate, K::heavy, K::spear, K::hammer, K::knight}) s.add(kind);
    // With the budget spent to the last coin, the sixth kind breaks two rules at once. The error
    // cue without a shake shows that the limit of five kinds is tested first.
    s.gen().realEnemyCost = s.sc().playerTroopsCost;  // a cost refusal would shake
    s.takeCues();
    s.add(K::brute);
    EXPECT_EQ(s.takeCues(), (Cues{"playError"}));
    EXPECT_TRUE(s.shakes.empty());
    EXPECT_TRUE(s.popups().empty());
    EXPECT_EQ(s.sc().selectedUnits.size(), 5u);
}

TEST(SelectionScreenTest, AHeldAddButtonUnderTheLimitPopupOnlyRepeatsTheErrorCue) {
    Screen s(UiState::campaign);
    s.gen().realEnemyCost = 1'000'000;
    s.add(K::karate, 19);
    s.takeCues();
    s.pointer(s.addButton(), true);  // the 20th, then the line-cost popup, then only cues
    // In 1.2 s the hold acts five times, as the next repeat would come at 1.25 s. The first brings
    // the line to 20 karate, or 4000, the second opens the popup, and the other three find it
    // already open.
    s.run(1.2);
    s.pointer(s.addButton(), false);
    s.step();
    EXPECT_EQ(s.sc().selectedUnits[0].count, 20);
    EXPECT_EQ(s.popups(), (std::vector<std::string>{"unbalancedSelectionErrorPrefab"}));
    Cues cues = s.takeCues();
    ASSERT_EQ(cues.size(), 5u);  // at 0, 0.25, 0.5, 0.75 and 1 s
    EXPECT_EQ(cues[0], "playAddSound");
    for (size_t i = 1; i < cues.size(); ++i) EXPECT_EQ(cues[i], "playError") << i;
    // The components are counted as well as the open popups, so a second popup that was created
    // but not listed would be noticed.
    EXPECT_EQ(s.world.findAllOfType<unbalancedSelectionPopUp>().size(), 1u);
}

TEST(SelectionScreenTest, ADuplicateMarkedPopupLeavesNoBackgroundBehind) {
    Screen s(UiState::campaign);
    auto& opener = *s.sc().gameObject().getComponent<engine::PopupOpener>();
    opener.popupTemplate = s.sc().errorLimitReached;
    // Both calls come before any frame is stepped, so the second popup is created while the first
    // is still new. The step afterwards gives the duplicate time to remove itself.
    opener.open();
    opener.open();  // the guard's safe form: the second one removes itself and its background
    s.step();
    EXPECT_EQ(s.world.findAllOfType<unbalancedSelectionPopUp>().size(), 1u);
    int backgrounds = 0;
    // The search goes through each root object and includes inactive children, so a background
    // that was merely hidden would still be counted.
    for (GameObject* r : s.world.rootObjects())
        for (auto* img : r->getComponentsInChildren<engine::Image>(true))
            if (img->gameObject().name() == "PopupBackground") ++backgrounds;
    EXPECT_EQ(backgrounds, 1);
}

TEST(SelectionScreenTest, TheCampaignLaunchCheckRefusesTooFewLinesAndTheEnemysVeryKinds) {
    Screen s(UiState::campaign, 3);  // enemy: three lines
    s.gen().realEnemyCost = 1'000'000;
    std::vector<K> enemy;
    for (int i = 0; i < 3; ++i) enemy.push_back(s.gen().getEnemyUnitIdAt(i));
    // An enemy kind may still be in the inventory, and a kind can be shown only once it is in the
    // selectable list.
    for (K k : enemy) s.sc().addUnitToSelectableList(k);
    s.add(enemy[2], 2);
    s.add(enemy[0]);
    // Lines are counted here, not units: three units in two lines are too few against this enemy.
    EXPECT_FALSE(s.sc().checkSelection());
    EXPECT_EQ(s.popups(), (std::vector<std::string>{"incompleteSelectionErrorPrefab"}));
    s.closePopups();
    s.add(enemy[1], 3);  // the same kinds in another order, other counts
    s.takeCues();
    // PlayGame makes the same check itself, so with the enemy's three kinds it must end in the
    // popup and the error cue and not in a launch.
    s.sc().PlayGame();
    EXPECT_EQ(s.popups(), (std::vector<std::string>{"sameSelectionErrorPrefab"}));
    EXPECT_EQ(s.takeCues(), (Cues{"playError"}));
    s.closePopups();
    s.show(enemy[1]);
    // Three removals take away all three units of this kind and so empty its line.
    for (int i = 0; i < 3; ++i) s.sc().removeOneSelectedUnit();
    // A third line of another kind has to take the place of the emptied one: brute, or medik if
    // the enemy already brings brute.
    s.add(enemy[0] == K::brute || enemy[1] == K::brute || enemy[2] == K::brute ? K::medik : K::brute);
    EXPECT_TRUE(s.sc().checkSelection());
    // The same three kinds against an enemy of four lines launch.
    Screen f(UiState::campaign, 4);
    f.gen().realEnemyCost = 1'000'000;
    for (int i = 0; i < 3; ++i) {
        f.sc().addUnitToSelectableList(f.gen().getEnemyUnitIdAt(i));
        f.add(f.gen().getEnemyUnitIdAt(i));
    }
    // Three lines are enough against four, so the player need not match the enemy's number of
    // lines. The kinds cannot be the same set either, as the enemy has one more.
    EXPECT_TRUE(f.sc().checkSelection());
}

TEST(SelectionScreenTest, TheStudioHasNoBudgetAndLaunchesTheEnemyCheapestFirst) {
    Screen s(UiState::studio);
    EXPECT_TRUE(s.sc().studioSelectionBtn->activeSelf());
    EXPECT_EQ(s.sc().enemyTroopsCost->text, "0000");
    for (auto [kind, filled] : s.row(false)) EXPECT_FALSE(filled);
    // A hundred spiders would break three campaign rules: three to a line, forty to an army, and
    // the enemy's cost. In the studio none of them applies.
    s.add(K::spider, 100);
    EXPECT_EQ(s.sc().selectedUnits[0].count, 100);
    EXPECT_FALSE(s.sc().checkSelection());  // no battlefield: the location control shakes
    EXPECT_EQ(s.shakes, (std::vector<std::string>{"locationButton"}));
    selectedUnitsDetails::Instance(s.world)->locationIndex = 4;
    EXPECT_FALSE(s.sc().checkSelection());  // the enemy's side is empty
    EXPECT_TRUE(s.popups().empty());
    // From here on, add and remove work on the enemy's side, while selectedUnits keeps the
    // player's spiders.
    s.sc().selectEnemyInStudio();
    for (K kind : {K::freezer, K::karate, K::hammer}) s.add(kind, 2);  // 1300, 200, 500
    EXPECT_EQ(s.sc().studioEnemyTroopsCost, 2 * (1300 + 200 + 500));
    EXPECT_EQ(s.sc().selectedUnits.size(), 1u);  // the player's side is untouched
    // The row keeps the order in which the kinds were added, with the dearest first here. Sorting
    // by price happens only at the launch.
    EXPECT_EQ(s.row(false)[0], std::make_pair(K::freezer, true));
    s.show(K::knight);
    // Knight has no line on the enemy's side, so there is nothing to remove and only the refusing
    // cue is heard.
    s.sc().removeOneSelectedUnit();
    EXPECT_EQ(s.takeCues(), (Cues{"playAhAh"}));
    s.sc().PlayGame();
    s.step();
    const selectedUnitsDetails& rec = *selectedUnitsDetails::Instance(s.world).get();
    // The enemy was added as freezer, karate, hammer and arrives as karate at 200, hammer at 500,
    // freezer at 1300.
    ASSERT_EQ(rec.enemyTroops.size(), 3u);
    EXPECT_EQ(rec.enemyTroops[0]->id, K::karate);
    EXPECT_EQ(rec.enemyTroops[1]->id, K::hammer);
    EXPECT_EQ(rec.enemyTroops[2]->id, K::freezer);
    EXPECT_EQ(s.sc().studioEnemySelectedUnits[0].id, K::karate);  // the screen's own list is sorted too
    EXPECT_EQ(rec.PlayerSelectedUnitsCount, (std::vector<int32_t>{100}));
    EXPECT_EQ(rec.gameMode, UiState::studio);
    EXPECT_EQ(rec.locationIndex, 4);
}

TEST(SelectionScreenTest, ACampaignLaunchTakesTheGeneratorsArmyAndTheBattleNumber) {
    Screen s(UiState::campaign, 5);
    s.gen().realEnemyCost = 1'000'000;
    s.add(K::heavy, 3);
    s.add(K::karate);
    s.add(K::knight, 2);
    auto oldEnemy = selectedUnitsDetails::Instance(s.world)->enemyTroops;
    s.sc().PlayGame();
    const selectedUnitsDetails& rec = *selectedUnitsDetails::Instance(s.world).get();
    // A campaign launch has no battlefield to choose: the location is the battle number, here 5.
    EXPECT_EQ(rec.locationIndex, 5);
    EXPECT_EQ(rec.gameMode, UiState::campaign);
    // The player's lines keep the order in which they were added, heavy, karate, knight, and are
    // not sorted by price.
    EXPECT_EQ(rec.PlayerSelectedUnitsCount, (std::vector<int32_t>{3, 1, 2}));
    EXPECT_EQ(rec.playerTroops[0]->id, K::heavy);
    ASSERT_EQ(rec.enemyTroops.size(), static_cast<size_t>(s.gen().getEnemyUnitCountForThisBattle()));
    for (size_t i = 0; i < rec.enemyTroops.size(); ++i) EXPECT_EQ(rec.enemyTroops[i]->id, s.gen().getEnemyUnitIdAt(static_cast<int>(i)));
    EXPECT_TRUE(oldEnemy.empty());  // a new array: the old one was left alone
    // The record is already complete when PlayGame returns, but the change of scene needs some
    // game time.
    s.run(1);
    EXPECT_EQ(s.world.activeSceneName(), "Game");
}

TEST(SelectionScreenTest, AHoldAddsAtOnceAndEveryQuarterSecondUntilReleased) {
    Screen s(UiState::campaign);
    s.gen().realEnemyCost = 1'000'000;
    s.show(K::karate);
    s.pointer(s.addButton(), true);
    s.run(0.9);
    s.pointer(s.addButton(), false);
    // The extra second after the release would show up to four more units if the hold were still
    // repeating.
    s.run(1);
    EXPECT_EQ(s.sc().selectedUnits[0].count, 4);  // at about 0, 0.25, 0.5 and 0.75 s
    s.pointer(s.addButton(), true);  // a tap: exactly one, at once
    s.step();
    EXPECT_EQ(s.sc().selectedUnits[0].count, 5);
    s.pointer(s.addButton(), false);
    s.run(1);
    EXPECT_EQ(s.sc().selectedUnits[0].count, 5);
}

TEST(SelectionScreenTest, InventoryCardsAndTheInfoPopupAndItsPages) {
    Screen s(UiState::campaign);
    auto cards = s.world.findAllOfType<inventoryUnitManager>();
    // A kind is either an inventory card or a model in the selectable list, so the two numbers add
    // up to all 22 kinds.
    ASSERT_EQ(cards.size() + s.sc().activeUnits->childCount(), 22u);
    inventoryUnitManager& card = *cards.front();
    EXPECT_TRUE(card.useControl()->interactable);
    // Using the card moves its kind to the selectable list and turns its control off, so the same
    // kind cannot be taken twice.
    card.useWarrior();
    EXPECT_FALSE(card.useControl()->interactable);
    EXPECT_TRUE(s.sc().isUnitInSelectableList(card.id));
    card.openPopupInfo();
    s.step();
    const std::string name = "info:" + std::string(UnitsData::kindName(card.id));
    EXPECT_EQ(s.popups(), (std::vector<std::string>{name}));
    auto* slider = s.world.findAllOfType<unitsPopupInfoSlider>().front();
    // rightSwipe turns to the second page by moving the page parent to -2000, and leftSwipe brings
    // it back to 0. Each slide needs time to finish before the position is exact, hence the 0.6 s.
    slider->rightSwipe();
    s.run(0.6);
    EXPECT_FLOAT_EQ(slider->pageParent->getComponent<engine::RectTransform>()->anchoredPosition.x, -2000);
    slider->leftSwipe();
    s.run(0.6);
    EXPECT_FLOAT_EQ(slider->pageParent->getComponent<engine::RectTransform>()->anchoredPosition.x, 0);
    // Every kind has its info popup.
    for (int k = 0; k < UnitsData::kKindCount; ++k) {
        bool found = false;
        // An entry for the kind is not enough; its popup must be set too.
        for (const auto& d : s.sc().popupData) found = found || (d.id == static_cast<K>(k) && d.popup);
        EXPECT_TRUE(found) << k;
    }
}

TEST(SelectionScreenTest, ADragAcrossTheInfoPopupTurnsItsPage) {
    Screen s(UiState::campaign);
    s.sc().openUnitInfoPopup();
    // The popup is given time to finish opening before its rectangle is measured for the drags.
    s.run(0.6);
    auto* slider = s.world.findAllOfType<unitsPopupInfoSlider>().front();
    auto& ui = s.world.service<engine::UiService>();
    const engine::Rect r = ui.screenRect(*slider->gameObject().getComponent<engine::RectTransform>());
    const float y = r.y + r.height * 0.4f, left = r.x + r.width * 0.2f, right = r.x + r.width * 0.8f;
    auto page = [&] { return slider->pageParent->getComponent<engine::RectTransform>()->anchoredPosition.x; };
    // Only the press and the release are sent, with a frame between them, so the swipe is judged
    // from its two end points.
    auto drag = [&](float x0, float y0, float x1, float y1) {
        ui.pointerDown(x0, y0);
        s.step();
        ui.pointerUp(x1, y1);
        s.run(0.6);
    };
    struct Case {
        const char* what;
        float x0, y0, x1, y1;
        float page;
    };
    // The least swipe distance is scaled to screen units, so the cases hold at any window size.
    // Half of it is too short to turn a page. At 1.2 times it across the drag is long enough, but
    // 1.5 times it downwards outweighs that.
    const float far = ui.scaleFactor() * engine::SwipeArea::kMinDistance;
    // The order of the cases matters, as they share one popup. The first turns to page 2, the next
    // two must leave it there, and only the last turns back.
    for (const Case& c : {Case{"towards the left: page 2", right, y, left, y, -2000},
                          Case{"a short drag back: still page 2", left, y, left + far * 0.5f, y, -2000},
                          Case{"mostly downwards: still page 2", left, y, left + far * 1.2f, y + far * 1.5f, -2000},
                          Case{"towards the right: page 1", left, y, right, y, 0}}) {
        drag(c.x0, c.y0, c.x1, c.y1);
        EXPECT_FLOAT_EQ(page(), c.page) << c.what;
    }
    EXPECT_EQ(s.popups().size(), 1u) << "a drag does not close the popup";
}

TEST(SelectionScreenTest, BrowsingStopsAtBothEndsWithTheAhAhCue) {
    Screen s(UiState::campaign);
    // The screen opens on the first model, so a step back is refused at once.
    s.sc().previousUnit();
    EXPECT_EQ(s.takeCues(), (Cues{"playAhAh"}));
    const auto last = static_cast<int>(s.sc().activeUnits->childCount()) - 1;
    // This walks from index 0 to the last model. The cues on the way are dropped, so the one
    // checked next belongs to the refused step.
    for (int i = 0; i < last; ++i) s.sc().nextUnit();
    s.takeCues();
    s.sc().nextUnit();
    EXPECT_EQ(s.takeCues(), (Cues{"playAhAh"}));
    EXPECT_EQ(s.sc().characterSelectionIndex, last);
    EXPECT_TRUE(s.sc().shownModel()->activeSelf());
    EXPECT_EQ(s.sc().shownModel()->getComponent<engine::Animator>()->currentStateName(), "Idle");
    // After about twenty seconds of standing idle, the shown model starts its attack animation by
    // itself.
    s.run(20.1);
    EXPECT_EQ(s.sc().shownModel()->getComponent<engine::Animator>()->currentStateName(), "Attacking");
}

TEST(UiAudioManagerTest, ACueTakesTheFirstFreeVoiceAndIsDroppedWhenEveryVoiceIsBusy) {
    Screen s(UiState::campaign);
    UiAudioManager& m = *UiAudioManager::Instance(s.world).get();
    const size_t voices = m.gameObject().childCount();
    // One cue is played per voice with no time passing in between, so none of them can become free
    // before the next cue is played.
    for (size_t i = 0; i < voices; ++i) m.playError();
    for (size_t i = 0; i < voices; ++i)
        EXPECT_TRUE(m.gameObject().child(i)->getComponent<engine::AudioSource>()->isPlaying()) << i;
    s.dropped.clear();
    m.playClickSound();
    // The cue is still reported through the sink, marked as dropped, although no voice plays it.
    EXPECT_EQ(s.dropped, (std::vector<std::string>{"playClickSound"}));
    s.run(1);  // every clip played out
    m.playAddSound();
    EXPECT_EQ(s.cues.back(), "playAddSound");
    EXPECT_EQ(s.dropped.size(), 1u);
    // With all voices free again the search starts from the front, so the clip lands on child 0.
    // The count of dropped cues stays at one.
    EXPECT_EQ(m.gameObject().child(0)->getComponent<engine::AudioSource>()->clip, m.addSound);
    // A second sound player removes itself; closing a popup plays the close cue.
    GameObject& again = s.world.createObject("again");
    again.addComponent<UiAudioManager>();
    s.step();
    // The player that came first stays the instance, so cues keep going through the same voices.
    EXPECT_EQ(UiAudioManager::Instance(s.world).get(), &m);
    s.takeCues();
    s.sc().openUnitInfoPopup();
    s.step();
    EXPECT_EQ(s.takeCues(), (Cues{"playClickSound", "playClickSound"}));
    s.world.service<engine::PopupService>().current()->close();
    // The close cue is played during the call to close itself, before any frame is stepped.
    EXPECT_EQ(s.takeCues(), (Cues{"playClosePopupSound"}));
}

TEST(SelectionScreenTest, TheLastArmyControlShowsOnlyForTheBattleItsArmyWasTakenInto) {
    for (int battle : {1, 2}) {
        Screen s(UiState::campaign, battle);
        // The army is kept with place 2, so only the pass for battle 2 may offer it.
        keptArmies::keep(s.prefs, false, {{{2, K::heavy}}, {}, 2});
        // The army was stored after the panel had opened. Leaving for home and coming back opens
        // the panel anew, so that the control is set from the store as it now stands.
        UiManager::Instance(s.world)->goHome();
        s.step();
        UiManager::Instance(s.world)->goCampaign();
        s.step();
        EXPECT_EQ(s.sc().refillButton->activeSelf(), battle == 2) << "battle " << battle;
        s.takeCues();
        // The refill is called directly, even where its button is hidden. In battle 1 it must
        // leave the army empty and answer the click with the refusing cue.
        s.sc().refillLastArmy();
        const std::vector<unitSave> refilled = battle == 2 ? std::vector<unitSave>{{2, K::heavy}} : std::vector<unitSave>{};
        EXPECT_EQ(s.sc().selectedUnits, refilled);
        if (battle == 1) {
            EXPECT_EQ(s.takeCues(), (Cues{"playClickSound", "playAhAh"}));
        }
    }
}
