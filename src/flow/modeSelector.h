#pragma once
// The mode screen: switches the panels of the mode choice and tells the selection screen which
// panel was chosen. The local-network panel, its network object and its two canvases are
// content with nothing behind them.

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace game {

class modeSelector : public engine::ComponentImpl<modeSelector, engine::Behaviour> {
public:
    engine::ObjectRef compaignLevels;      ///< the campaign level list
    engine::ObjectRef modes;               ///< the mode buttons
    engine::ObjectRef bgClouds;            ///< decoration behind the mode buttons
    engine::ObjectRef unitSelectionPanel;  ///< the campaign unit selection
    engine::ObjectRef studioPanel;
    engine::ObjectRef LAN;                 ///< the local-network panel
    engine::ObjectRef NetWorkManager;      ///< its network object
    engine::ObjectRef serverCanvas;
    engine::ObjectRef clientCanvas;

    void selectCompaign();
    void goToCompaignUnitSelection();
    void goBackToCompaignLevelSelection();
    void selectStudio();
    void goBackToModeSelection();
    void selectLAN();
    void startClient();
    void StartServer();

    /// Whether one of its panels is open in place of its mode buttons (they are set and hidden).
    bool panelOpen() const;

    template <class V>
    void fields(V& v) {
        v("compaignLevels", compaignLevels);
        v("modes", modes);
        v("bgClouds", bgClouds);
        v("unitSelectionPanel", unitSelectionPanel);
        v("studioPanel", studioPanel);
        v("LAN", LAN);
        v("NetWorkManager", NetWorkManager);
        v("serverCanvas", serverCanvas);
        v("clientCanvas", clientCanvas);
    }
    static void describe(engine::ClassInfo::Builder<modeSelector>& b);
};

}  // namespace game
