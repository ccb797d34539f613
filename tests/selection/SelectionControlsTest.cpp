// The small selection and battlefield controls on a fixture world: the battle's line icon, the
// play-button activation, and the battlefield chooser, opener and preview.

#include <gtest/gtest.h>

#include "common/Clock.h"
#include "flow/seeLocation.h"
#include "flow/setLocationIndex.h"
#include "flow/locationPopUpOpener.h"
#include "flow/SavedKeys.h"
#include "flow/UiManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupOpener.h"
#include "platform/ui/UiElements.h"
#include "selection/playButtonActivation.h"
#include "selection/iconManager.h"
#include "setup/CatalogueFixture.h"
#include "setup/contextManager.h"

using namespace game;
using engine::GameObject;

// Each test builds a fresh CatalogueFixture world, puts a control on plain objects, lets game time
// pass and reads back what the control wrote to an image, a button, the shared record or a popup
// opener. Controls with a delay are checked shortly before and shortly after it. The chooser, the
// preview and the opener are built on inactive objects and only then activated, so that they start
// with their children, fields and preferences already in place.
TEST(SelectionControlsTest, TheLineIconReadsThePlayerLinesOnlyForExactlyPlayer) {
    gametest::CatalogueFixture f;
    f.catalogue->prepareTutorial();  // player karate, heavy; enemy spear, freezer
    for (auto [team, expected] : {std::pair<const char*, const char*>{"player", "heavy"}, {"Player", "freezer"},
                                  {"enemy", "freezer"}}) {
        GameObject& g = f.world.createObject(team);
        auto& img = g.addComponent<engine::Image>();
        auto& icon = g.addComponent<iconManager>();
        icon.team = team;
        // Index 1 is the second line of a side: heavy for the player, freezer for the enemy. The
        // capitalised "Player" must not match, so it gets the enemy's freezer.
        icon.index = 1;
        testctx::runFor(f.world, 0.45);
        EXPECT_TRUE(img.sprite.empty()) << team;  // not before half a second
        testctx::runFor(f.world, 0.1);
        EXPECT_EQ(img.sprite.name, expected) << team;
    }
}

TEST(SelectionControlsTest, ThePlayButtonBecomesUsableByThePanelsRule) {
    struct Case {
        UiSelectionType panel;
        bool playerComplete, enemyComplete, usable;
    };
    // Campaign and lan ask only for a complete player side, and studio asks for both sides.
    // Endless and online stay unusable even with both sides complete.
    const Case cases[] = {{UiSelectionType::compaign, true, false, true}, {UiSelectionType::lan, true, false, true},
                          {UiSelectionType::studio, true, false, false}, {UiSelectionType::studio, true, true, true},
                          {UiSelectionType::compaign, false, true, false}, {UiSelectionType::endless, true, true, false},
                          {UiSelectionType::online, true, true, false}};
    for (const Case& c : cases) {
        gametest::CatalogueFixture f;
        f.world.createObject("context").addComponent<contextManager>().selectionPanel = c.panel;
        // A -1 stands for a line not yet chosen. One of them makes the side incomplete: {-1, 1}
        // fails although its second entry is filled.
        f.catalogue->PlayerSelectedUnits = {c.playerComplete ? 0 : -1, 1};
        f.catalogue->EnemySelectedUnits = {c.enemyComplete ? 2 : -1};
        GameObject& g = f.world.createObject("Play");
        auto& b = g.addComponent<engine::Button>();
        // The button starts unusable, so a usable button at the end can only be the control's
        // doing. It is still off at 0.9 s and is judged at 1.1 s.
        b.interactable = false;
        g.addComponent<playButtonActivation>();
        testctx::runFor(f.world, 0.9);
        EXPECT_FALSE(b.interactable);
        testctx::runFor(f.world, 0.2);
        EXPECT_EQ(b.interactable, c.usable) << static_cast<int>(c.panel);
    }
}

TEST(SelectionControlsTest, TheChooserHighlightsTheChosenBattlefieldAndThePreviewFollowsTheBattleNumber) {
    gametest::CatalogueFixture f;
    selectedUnitsDetails& rec = *f.record;
    rec.locationIndex = 2;
    GameObject& list = f.world.createObject("Locations");
    list.setActive(false);
    auto& chooser = list.addComponent<setLocationIndex>();
    for (int i = 1; i <= 8; ++i) {
        GameObject& e = f.world.createObject("Location", &list);
        // The order of creation matters: the label becomes child 0 and the highlight child 1,
        // which is the child the checks below read.
        f.world.createObject("Label", &e);
        f.world.createObject("Highlight", &e);
    }
    list.setActive(true);
    f.step();
    // Locations count from 1 but children from 0, so location 2 lights the entry at child 1.
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(list.child(static_cast<size_t>(i - 1))->child(1)->activeSelf(), i == 2) << i;
    // The choice must reach both the record and the highlights at once, as no frame is stepped
    // before the checks.
    chooser.setLocationIndexForStudioMode(7);
    EXPECT_EQ(rec.locationIndex, 7);
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(list.child(static_cast<size_t>(i - 1))->child(1)->activeSelf(), i == 7) << i;

    f.prefs.setInt(SavedKeys::battleNumber, 12);
    GameObject& preview = f.world.createObject("Preview");
    preview.setActive(false);
    auto& img = preview.addComponent<engine::Image>();
    auto& see = preview.addComponent<seeLocation>();
    for (int i = 0; i < 8; ++i) see.images.push_back(engine::Sprite{"field" + std::to_string(i)});
    preview.setActive(true);
    f.step();
    EXPECT_EQ(img.sprite.name, "field4");  // 12 mod 8

    GameObject& button = f.world.createObject("Location");
    button.setActive(false);
    auto& opener = button.addComponent<engine::PopupOpener>();
    auto& choice = button.addComponent<locationPopUpOpener>();
    choice.chooseLocation = &list;
    choice.LocationInfo = &preview;
    f.menu->_state = UiState::studio;
    button.setActive(true);
    EXPECT_EQ(opener.popupTemplate.get(), &list);
    // The template is chosen when the object is activated, so the button is switched off and on
    // again to make it read the new menu state. No step is needed in between.
    button.setActive(false);
    f.menu->_state = UiState::campaign;
    button.setActive(true);
    EXPECT_EQ(opener.popupTemplate.get(), &preview);
}
