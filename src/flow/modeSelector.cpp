/*
 * Switches the panels of the mode screen by setting their objects active or inactive. Choosing a
 * mode first reports it to the contextManager, then hides the mode buttons and clouds and shows
 * that mode's panel; going back to the modes restores them. No current panel is stored: the
 * objects' active flags are the only state kept here, and panelOpen reads its answer from them.
 */
#include "flow/modeSelector.h"

#include "setup/contextManager.h"

namespace game {

namespace {

// An unset reference is skipped, so the other panels still switch when one is not assigned.
void show(const engine::ObjectRef& r, bool on) {
    if (engine::GameObject* g = r.get()) g->setActive(on);
}

// Without a contextManager the choice goes unreported, but the caller still switches its panels.
void choosePanel(engine::World& w, UiSelectionType t) {
    if (contextManager* c = contextManager::Instance(w).get()) c->setSelectionPanel(t);
}

}  // namespace

void modeSelector::describe(engine::ClassInfo::Builder<modeSelector>& b) {
    b.op("selectCompaign", &modeSelector::selectCompaign)
        .op("goToCompaignUnitSelection", &modeSelector::goToCompaignUnitSelection)
        .op("goBackToCompaignLevelSelection", &modeSelector::goBackToCompaignLevelSelection)
        .op("selectStudio", &modeSelector::selectStudio)
        .op("goBackToModeSelection", &modeSelector::goBackToModeSelection)
        .op("selectLAN", &modeSelector::selectLAN)
        .op("startClient", &modeSelector::startClient)
        .op("StartServer", &modeSelector::StartServer);
}

void modeSelector::selectCompaign() {
    choosePanel(world(), UiSelectionType::compaign);
    show(compaignLevels, true);
    show(modes, false);
    show(bgClouds, false);
}

// Reports no choice, since this step stays within the mode that selectCompaign has already
// reported.
void modeSelector::goToCompaignUnitSelection() {
    show(compaignLevels, false);
    show(unitSelectionPanel, true);
}

void modeSelector::goBackToCompaignLevelSelection() {
    show(compaignLevels, true);
    show(unitSelectionPanel, false);
}

void modeSelector::selectStudio() {
    choosePanel(world(), UiSelectionType::studio);
    show(modes, false);
    show(bgClouds, false);
    show(studioPanel, true);
}

void modeSelector::goBackToModeSelection() {
    show(modes, true);
    show(bgClouds, true);
    // Hides all four without asking which was open, so one method serves as the way back from each
    // mode.
    for (const engine::ObjectRef* r : {&studioPanel, &compaignLevels, &LAN, &NetWorkManager}) show(*r, false);
}

void modeSelector::selectLAN() {
    choosePanel(world(), UiSelectionType::lan);
    show(modes, false);
    show(bgClouds, false);
    show(LAN, true);
    show(NetWorkManager, true);
}

// Derived from the mode buttons, since each select method hides them; an unset reference gives
// false.
bool modeSelector::panelOpen() const {
    const engine::GameObject* m = modes.get();
    return m && !m->activeSelf();
}

void modeSelector::startClient() { show(clientCanvas, true); }
void modeSelector::StartServer() { show(serverCanvas, true); }

}  // namespace game
