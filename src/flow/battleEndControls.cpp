#include "flow/battleEndControls.h"

#include <string>

#include "flow/BattleLaunch.h"
#include "flow/SavedKeys.h"
#include "flow/UiManager.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"
#include "platform/ui/Popup.h"
#include "platform/ui/SceneTransition.h"
#include "platform/ui/UiElements.h"
#include "setup/selectedUnitsDetails.h"

namespace game {

namespace {

selectedUnitsDetails* record(engine::World& w) { return selectedUnitsDetails::Instance(w).get(); }
UiState modeOfBattle(engine::World& w) {
    const selectedUnitsDetails* rec = record(w);
    return rec ? rec->gameMode : UiState::home;
}

void retarget(engine::GameObject& g, const char* scene) {
    if (auto* t = g.getComponent<engine::SceneTransition>()) t->targetScene = scene;
}

}  // namespace

void nextLevelButton::describe(engine::ClassInfo::Builder<nextLevelButton>& b) {
    b.op("pressNext", &nextLevelButton::pressNext);
}

void nextLevelButton::awake() {
    const selectedUnitsDetails* rec = record(world());
    const UiState mode = modeOfBattle(world());
    if (mode == UiState::studio || (mode == UiState::tutorial && rec && !rec->playerTroops2))
        world().destroy(gameObject());
}

void nextLevelButton::pressNext() {
    selectedUnitsDetails* rec = record(world());
    const UiState mode = modeOfBattle(world());
    if (mode == UiState::random) {
        retarget(gameObject(), "Game");
        startRandomBattle(gameObject());
    } else if (mode == UiState::tutorial && rec && rec->playerTroops2) {
        rec->prepareNextTutorial();
        retarget(gameObject(), "Game");
    } else {
        world().preferences().setInt(SavedKeys::next_level_campaign, 1);
    }
}

void randomNextLevel::describe(engine::ClassInfo::Builder<randomNextLevel>& b) {
    b.op("pressNext", &randomNextLevel::pressNext);
}

void randomNextLevel::awake() {
    if (modeOfBattle(world()) != UiState::random) world().destroy(gameObject());
}

void randomNextLevel::pressNext() {
    world().setTimeScale(1);
    startRandomBattle(gameObject());
}

void uiUtilities::start() {
    engine::ObjectRef keep;
    switch (modeOfBattle(world())) {
        case UiState::campaign: keep = message; break;
        case UiState::studio: keep = studio; break;
        case UiState::random: keep = random; break;
        default: keep = tutorial; break;
    }
    for (const engine::ObjectRef* part : {&message, &studio, &random, &tutorial})
        if (engine::GameObject* g = part->get(); g && part->key() != keep.key()) world().destroy(*g);
    if (modeOfBattle(world()) != UiState::campaign) return;
    engine::GameObject* m = message.get();
    engine::Text* text = m ? m->getComponentInChildren<engine::Text>(true) : nullptr;
    if (!text) return;
    const selectedUnitsDetails* rec = record(world());
    const std::string number = std::to_string(rec ? rec->locationIndex : 0);
    std::string out;
    for (char c : text->text) {
        if (c == '1')
            out += number;
        else
            out += c;
    }
    text->text = out;
}

void battleEndPopupBackKey::update() {
    if (done_) return;
    const auto* popup = gameObject().getComponent<engine::Popup>();
    if (!popup || !popup->isClosing()) return;
    done_ = true;
    for (engine::SceneTransition* t : gameObject().getComponentsInChildren<engine::SceneTransition>(true))
        if (t->overlay()) return;  // a control is already leaving the battle
    if (engine::GameObject* home = gameObject().findChild("Home"))
        if (auto* t = home->getComponent<engine::SceneTransition>()) t->perform();
}

}  // namespace game
