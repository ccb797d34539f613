#pragma once
// Builds the home screen's settings rows: the music and effects toggles and the row of languages.

#include "platform/GameObject.h"
#include "platform/World.h"

namespace game {

/// Adds the sound toggles and the languages under `home` (the home screen).
void buildHomeSettings(engine::World& w, engine::GameObject& home);

}  // namespace game
