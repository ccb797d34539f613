// The mode screen's panel switching and the panel it reports to the selection screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "flow/campaignLevelList.h"
#include "flow/modeSelector.h"
#include "platform/PreferencesStore.h"
#include "platform/ui/UiElements.h"
#include "setup/CatalogueFixture.h"
#include "setup/contextManager.h"

using namespace game;
using engine::GameObject;

// Drives the mode selector through a chain of operations on nine stand-alone panels, then checks
// the row of campaign battles for several stored battle numbers. The steps of the first test share
// one selector, so an expected row of panels is the outcome of the whole chain up to that step,
// and reordering the table changes the results. The second test builds a new fixture per case,
// stores the battle first, and activates the page after its tiles and label are connected.
TEST(ModeSelectorTest, EveryOperationShowsAndHidesItsPanelsAndNamesThePanel) {
    gametest::CatalogueFixture f;
    auto& context = f.world.createObject("context").addComponent<contextManager>();
    auto& m = f.world.createObject("modeSelector").addComponent<modeSelector>();
    const char* names[] = {"compaignLevels", "modes", "bgClouds", "unitSelectionPanel", "studioPanel",
                           "LAN", "NetWorkManager", "serverCanvas", "clientCanvas"};
    // The order must match `names` and the digits in `Step::after`: index 1 is the mode buttons
    // and index 2 the clouds, which the loop below switches on by number.
    engine::ObjectRef* refs[] = {&m.compaignLevels, &m.modes, &m.bgClouds, &m.unitSelectionPanel, &m.studioPanel,
                                 &m.LAN, &m.NetWorkManager, &m.serverCanvas, &m.clientCanvas};
    for (int i = 0; i < 9; ++i) {
        GameObject& g = f.world.createObject(names[i]);
        g.setActive(i == 1 || i == 2);  // the mode buttons and their clouds show first
        *refs[i] = &g;
    }
    auto shown = [&] {
        std::string s;
        // One digit per panel, taken from its own active flag. For example, "000010000" means that
        // just index 4, the studio panel, is on.
        for (auto* r : refs) s += r->get()->activeSelf() ? '1' : '0';
        return s;
    };
    struct Step {
        void (modeSelector::*op)();
        const char* after;  // in field order
        UiSelectionType panel;
    };
    // Going back to the modes keeps the last reported panel. After the LAN steps it also leaves
    // both canvases on, hence "011000011": digits 7 and 8 were set by StartServer and startClient.
    const Step steps[] = {
        {&modeSelector::selectCompaign, "100000000", UiSelectionType::compaign},
        {&modeSelector::goToCompaignUnitSelection, "000100000", UiSelectionType::compaign},
        {&modeSelector::goBackToCompaignLevelSelection, "100000000", UiSelectionType::compaign},
        {&modeSelector::goBackToModeSelection, "011000000", UiSelectionType::compaign},
        {&modeSelector::selectStudio, "000010000", UiSelectionType::studio},
        {&modeSelector::goBackToModeSelection, "011000000", UiSelectionType::studio},
        {&modeSelector::selectLAN, "000001100", UiSelectionType::lan},
        {&modeSelector::StartServer, "000001110", UiSelectionType::lan},
        {&modeSelector::startClient, "000001111", UiSelectionType::lan},
        {&modeSelector::goBackToModeSelection, "011000011", UiSelectionType::lan},
    };
    for (const Step& s : steps) {
        (m.*s.op)();
        EXPECT_EQ(shown(), s.after);
        EXPECT_EQ(context.getSelectionPanel(), s.panel);
    }
}

// The level page's row of battles: two won ones before the next battle (fewer near the start),
// then locked ones; the control on to the army names the next battle.
TEST(CampaignLevelListTest, TilesFollowTheStoredBattle) {
    struct Case {
        int stored;  // -1: no key
        const char* numbers;
        const char* states;  // w won, n next, l locked
    };
    // With 7 stored the row starts two battles earlier, at 5: 5 and 6 are won, 7 is next, 8 and 9
    // are locked. With 2 stored there is one earlier battle, so the row starts at 1.
    const Case cases[] = {
        {-1, "1 2 3 4 5", "nllll"}, {1, "1 2 3 4 5", "nllll"}, {2, "1 2 3 4 5", "wnlll"},
        {7, "5 6 7 8 9", "wwnll"},  {-3, "1 2 3 4 5", "nllll"},  // a damaged store counts from battle 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        gametest::CatalogueFixture f;
        if (c.stored != -1) f.world.preferences().setInt("battleNumber", c.stored);
        GameObject& page = f.world.createObject("compaignLevels");
        page.setActive(false);
        auto& list = page.addComponent<campaignLevelList>();
        GameObject& row = f.world.createObject("Battles", &page);
        for (int i = 0; i < 5; ++i) {
            GameObject& tile = f.world.createObject("Battle", &row);
            tile.addComponent<engine::Image>();
            f.world.createObject("Number", &tile).addComponent<engine::Text>();
        }
        GameObject& label = f.world.createObject("Label", &page);
        label.addComponent<engine::Text>();
        auto& text = label.addComponent<engine::LocalizedText>();
        text.key = "campaign_choose_army";
        list.tiles = &row;
        list.nextBattleText = &text;
        page.setActive(true);
        std::string numbers, states;
        for (GameObject* tile : row.children()) {
            numbers += (numbers.empty() ? "" : " ") + tile->child(0)->getComponent<engine::Text>()->text;
            const engine::Color col = tile->getComponent<engine::Image>()->color;
            // Colours are compared with the list's own fields, so changing a shade does not break
            // the test as long as the three stay distinct. A tile in another colour gives '?',
            // which matches no expected string.
            states += col == list.wonColor ? 'w' : col == list.nextColor ? 'n' : col == list.lockedColor ? 'l' : '?';
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(states, c.states);
        ASSERT_EQ(text.args.size(), 1u);
        // A missing key and the damaged -3 both give "1", while 7 gives "7". The size is asserted
        // first because indexing an empty list would be undefined.
        EXPECT_EQ(text.args[0], std::to_string(std::max(1, c.stored)));
    }
}
