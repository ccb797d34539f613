/*
 * Runs the menu's state and the switch between home screen and selection panel. Mode choices pass
 * through a check of the stored "TutorialPlayed" flag: without it they lead into the tutorial
 * instead. The state is kept in the world's Memory when the registered controller goes, so
 * currentState() can still answer afterwards. awake() may open the campaign by itself, depending
 * on stored flags.
 */
#include "flow/UiManager.h"

#include "flow/BattleLaunch.h"
#include "flow/Campaign.h"
#include "flow/SavedKeys.h"
#include "flow/UiAudioManager.h"
#include "flow/modeSelector.h"
#include "platform/Device.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"
#include "platform/ui/Popup.h"
#include "platform/ui/SceneTransition.h"
#include "setup/UnitsData.h"
#include "setup/selectedUnitsDetails.h"

namespace game {

void UiManager::describe(engine::ClassInfo::Builder<UiManager>& b) {
    b.op("goCampaign", &UiManager::goCampaign)
        .op("goStudio", &UiManager::goStudio)
        .op("goRandom", &UiManager::goRandom)
        .op("goHome", &UiManager::goHome)
        .op("leaveHome", &UiManager::leaveHome)
        .op("interanlGoRandom", &UiManager::interanlGoRandom);
}

void UiManager::awake() {
    installMenuFacts(world());
    tutorialRunning = false;
    // Only the controller that wins the slot goes on; a duplicate must not consume the stored
    // flags below.
    if (!Instance(world()).claim(*this)) {
        world().destroy(gameObject());
        return;
    }
    // Set before the flags are read, because goCampaign() below may replace it with campaign.
    _state = UiState::home;
    // The menu scene opens on the home screen, whichever way it was reached (a battle-end popup's
    // home control included), and the home screen holds no chosen battlefield.
    if (selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world()).get()) rec->locationIndex = -1;
    engine::PreferencesStore& prefs = world().preferences();
    // True with no stored battle number or with 1; from battle 2 on, the automatic opening after
    // the tutorial no longer applies.
    bool firstBattle = !prefs.hasKey(SavedKeys::battleNumber) || prefs.getInt(SavedKeys::battleNumber) == 1;
    if (prefs.hasKey(SavedKeys::next_level_campaign)) {
        // The flag works once: it is deleted before the campaign opens, so the next menu load
        // starts on the home screen.
        prefs.deleteKey(SavedKeys::next_level_campaign);
        goCampaign();
    }
    if (firstBattle && prefs.hasKey(SavedKeys::TutorialPlayed) && !prefs.hasKey(SavedKeys::force_campaign_first_time)) {
        prefs.setInt(SavedKeys::force_campaign_first_time, 1);
        tutorialRunning = true;
        goCampaign();
    }
}

void UiManager::onDestroy() {
    // A duplicate being removed is not the registered instance, so it cannot overwrite the
    // remembered state.
    if (Instance(world()).get() == this) world().local<Memory>().lastState = _state;
}

UiManager::UiState UiManager::currentState(engine::World& w) {
    if (UiManager* m = Instance(w).get()) return m->_state;
    return w.local<Memory>().lastState;
}

void UiManager::intoTutorial() {
    if (UnitsData* catalogue = UnitsData::Instance(world()).get()) {
        catalogue->prepareTutorial();
        catalogue->prepareTutorial2();
    }
    // Performed after the catalogue is prepared; without a catalogue the transition still runs.
    if (auto* t = gameObject().getComponent<engine::SceneTransition>()) t->perform();
}

void UiManager::goMode(UiState state) {
    UiAudioManager::cue(world(), &UiAudioManager::playMainClickSound);
    if (world().preferences().hasKey(SavedKeys::TutorialPlayed)) {
        // Set before the panel is activated, so whatever reads currentState() during activation
        // gets the new mode. On the tutorial path the state stays unchanged.
        _state = state;
        leaveHome();
    } else {
        intoTutorial();
    }
}

void UiManager::goCampaign() { goMode(UiState::campaign); }
void UiManager::goStudio() { goMode(UiState::studio); }

void UiManager::goRandom() {
    UiAudioManager::cue(world(), &UiAudioManager::playMainClickSound);
    if (world().preferences().hasKey(SavedKeys::TutorialPlayed))
        invoke("interanlGoRandom", 0.25);
    else
        intoTutorial();
}

void UiManager::interanlGoRandom() {
    // The state changes only now, after the 0.25 delay, and before the transition, so onDestroy()
    // can remember random for the next scene.
    _state = UiState::random;
    startRandomBattle(gameObject());
    if (auto* t = gameObject().getComponent<engine::SceneTransition>()) t->perform();
}

void UiManager::goHome() {
    UiAudioManager::cue(world(), &UiAudioManager::playClickSound);
    _state = UiState::home;
    if (engine::GameObject* p = SelectionPanel.get()) p->setActive(false);
    if (engine::GameObject* h = HomePageBtnParent.get()) h->setActive(true);
    if (selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world()).get()) rec->locationIndex = -1;
}

void UiManager::leaveHome() {
    if (engine::GameObject* h = HomePageBtnParent.get()) h->setActive(false);
    if (engine::GameObject* p = SelectionPanel.get()) p->setActive(true);
}

// Handles the back key in order: an open popup comes first, then an open mode panel, then quitting
// from home. In any other state it returns home, unless tutorialRunning is set, when the key does
// nothing.
void UiManager::update() {
    if (!world().input().backKeyDown) return;
    if (engine::Popup::current(world())) return;  // the popup closes itself
    if (_state == UiState::home) {
        // A panel of the mode screen (the local network's) stands in for the home screen while
        // the state stays home: the back key closes it rather than quitting under the player.
        for (modeSelector* m : world().findAllOfType<modeSelector>())
            if (m->panelOpen()) {
                m->goBackToModeSelection();
                return;
            }
        world().service<engine::Device>().quit();
    }
    else if (!tutorialRunning)
        goHome();
}

}  // namespace game
