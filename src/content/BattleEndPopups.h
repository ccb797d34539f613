#pragma once
// The battle-end popups (templates in the content's template world): a title, one message per
// mode (uiUtilities keeps the battle's own), and the controls: next (win), another random
// battle, retry and the solution video (lose), and home. Texts follow the player's language.

#include "content/LinksLoader.h"
#include "platform/GameObject.h"
#include "platform/World.h"

namespace game {

/// The win popup ("WinPopup") or the lose popup ("LosePopup").
engine::GameObject& buildBattleEndPopup(engine::World& templates, bool win, const LinkSettings& links);

class GameManager;

/// The battle's pause control, top right of `canvas`: it halts the battle (`gm`'s stopGame) and
/// opens the pause popup (tag "pausePopUp"; its template sits inactive under `canvas`), whose
/// controls resume (closing a popup sets the time scale back to 1) or go home.
void buildPauseControl(engine::World& w, engine::GameObject& canvas, GameManager& gm);

}  // namespace game
