#pragma once
// Builds the selection screen's tutorial overlay.

#include "platform/GameObject.h"
#include "platform/World.h"

namespace game {

class characterSelectionManager;

/// The selection screen's tutorial overlay (two pages, the second behind the first's control) and
/// its four step hints, under `panel`, given to `screen`.
void buildSelectionTutorialOverlay(engine::World& w, engine::GameObject& panel, characterSelectionManager& screen);

}  // namespace game
