// The mode screen's panel switching and the panel it reports to the selection screen.

#include <gtest/gtest.h>

#include <string>

#include "flow/modeSelector.h"
#include "setup/CatalogueFixture.h"
#include "setup/contextManager.h"

using namespace game;
using engine::GameObject;

TEST(ModeSelectorTest, EveryOperationShowsAndHidesItsPanelsAndNamesThePanel) {
    gametest::CatalogueFixture f;
    auto& context = f.world.createObject("context").addComponent<contextManager>();
    auto& m = f.world.createObject("modeSelector").addComponent<modeSelector>();
    const char* names[] = {"compaignLevels", "modes", "bgClouds", "unitSelectionPanel", "studioPanel",
                           "LAN", "NetWorkManager", "serverCanvas", "clientCanvas"};
    engine::ObjectRef* refs[] = {&m.compaignLevels, &m.modes, &m.bgClouds, &m.unitSelectionPanel, &m.studioPanel,
                                 &m.LAN, &m.NetWorkManager, &m.serverCanvas, &m.clientCanvas};
    for (int i = 0; i < 9; ++i) {
        GameObject& g = f.world.createObject(names[i]);
        g.setActive(i == 1 || i == 2);  // the mode buttons and their clouds show first
        *refs[i] = &g;
    }
    auto shown = [&] {
        std::string s;
        for (auto* r : refs) s += r->get()->activeSelf() ? '1' : '0';
        return s;
    };
    struct Step {
        void (modeSelector::*op)();
        const char* after;  // in field order
        UiSelectionType panel;
    };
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
