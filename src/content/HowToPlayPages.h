#pragma once
// Builds the "how to play" pages: the popup that walks a first battle through and the home
// screen's control that opens it.

#include "platform/GameObject.h"
#include "platform/World.h"

namespace game {

/// Adds the pages' popup template under `templates` and their control to `home` (the home screen).
void buildHowToPlayPages(engine::World& w, engine::GameObject& home, engine::GameObject& templates);

}  // namespace game
