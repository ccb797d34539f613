#pragma once
// Builds the history of recorded battles: a control on the home screen and the screen it opens,
// a list of the battles the player fought (historyList), each with a control that plays it again
// (historyEntry).

#include "platform/GameObject.h"
#include "platform/World.h"

namespace game {

/// Adds the history control to `home` (the home screen) and its popup template under `templates`.
void buildHistoryScreen(engine::World& w, engine::GameObject& home, engine::GameObject& templates);

}  // namespace game
