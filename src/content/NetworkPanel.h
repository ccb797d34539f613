#pragma once
// Builds the local-network panel (content with nothing behind it) and its home screen control.

#include "platform/GameObject.h"
#include "platform/World.h"

namespace game {

/// Adds the panel under `canvas` and the control that opens it to `home` (the home screen).
void buildNetworkPanel(engine::World& w, engine::GameObject& canvas, engine::GameObject& home);

}  // namespace game
