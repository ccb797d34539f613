#pragma once
// The menu controller: the menu state, the home screen and the selection panel, the way into
// the tutorial for a first-time player, random battles, the back key, and reopening the campaign
// after a won campaign battle.

#include "setup/UiState.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/SingleInstance.h"

namespace game {

class UiManager : public engine::ComponentImpl<UiManager, engine::Behaviour> {
public:
    using UiState = game::UiState;

    /// The menu controller in use; once its scene is gone the state it had stays readable.
    static engine::SingleInstance<UiManager>& Instance(engine::World& w) {
        return engine::singleInstanceIn<UiManager>(w);
    }

    engine::ObjectRef HomePageBtnParent;  ///< the home screen's mode buttons
    engine::ObjectRef SelectionPanel;     ///< the selection panel (holds the campaign generator)
    /// Set when the campaign opens by itself after the tutorial; the back key stays home meanwhile.
    bool tutorialRunning = false;
    bool LanguagedChanged = false;
    /// The menu state; home when the controller starts.
    UiState _state = UiState::home;

    template <class V>
    void fields(V& v) {
        v("HomePageBtnParent", HomePageBtnParent);
        v("SelectionPanel", SelectionPanel);
    }
    static void describe(engine::ClassInfo::Builder<UiManager>& b);

    void awake() override;
    void update() override;
    void onDestroy() override;

    void goCampaign();
    void goStudio();
    void goRandom();
    void goHome();
    void leaveHome();

    /// The menu state in `w`: the registered controller's, or, once its scene is gone, the state
    /// it had last (the battle scene's random controls rely on it).
    static UiState currentState(engine::World& w);

private:
    void interanlGoRandom();
    void goMode(UiState state);
    void intoTutorial();
    // What a world's menu remembers once its controller is gone.
    struct Memory {
        UiState lastState = UiState::home;
    };
};

}  // namespace game
