/*
 * Turns a fixed widget number into a press on one of the player's line widgets. takeLines() has to
 * run first, because button() and press() look numbers up only in the list it fills. That list is
 * separate from the battle manager's, so numbers stay put when the manager's list shrinks.
 */
#include "battle/BattleControls.h"

#include <algorithm>

#include "battle/FieldFill.h"
#include "battle/GameManager.h"
#include "battle/Spawner.h"
#include "battle/unitSelectionButton.h"
#include "platform/ui/Button.h"

namespace game {

void BattleControls::takeLines(size_t lines) {
    widgets_.clear();
    const GameManager* gm = GameManager::Instance(world_).get();
    if (!gm) return;
    for (size_t k = 0; k < lines && k < gm->unitSelectionButtons.size(); ++k)
        widgets_.push_back(gm->unitSelectionButtons[k]);
}

engine::Button* BattleControls::button(size_t k) const {
    unitSelectionButton* sel = k < widgets_.size() ? widgets_[k].get() : nullptr;
    return sel ? sel->gameObject().getComponent<engine::Button>() : nullptr;
}

// A number out of range or a widget that no longer exists is missing; the retired test comes
// after, since it needs the widget.
BattleControls::Press BattleControls::press(int k) {
    const GameManager* gm = GameManager::Instance(world_).get();
    unitSelectionButton* sel =
        k >= 0 && static_cast<size_t>(k) < widgets_.size() ? widgets_[static_cast<size_t>(k)].get() : nullptr;
    if (!gm || !sel) return Press::missing;
    // A retired line's widget leaves the battle manager's list, or its button stops taking taps.
    const bool live = std::any_of(gm->unitSelectionButtons.begin(), gm->unitSelectionButtons.end(),
                                  [&](const auto& b) { return b.get() == sel; });
    auto* b = sel->gameObject().getComponent<engine::Button>();
    if (!live || (b && !b->interactable)) return Press::retired;
    // A widget without a Button is selected directly.
    if (b)
        b->press();
    else
        sel->selectUnit();
    return Press::pressed;
}

bool BattleControls::startHaltedTutorial() {
    GameManager* gm = GameManager::Instance(world_).get();
    // A time scale of 0 is not enough by itself: one of the tutorial objects must also be set.
    if (!gm || world_.time().timeScale != 0 || !(gm->TutorialParent || gm->Tutorial2)) return false;
    gm->startTutorial1();
    return true;
}

// The member hides the free function of the same name, so the call needs the namespace qualifier.
void BattleControls::fillField(int units, bool immortal) { game::fillField(world_, units, immortal); }

}  // namespace game
