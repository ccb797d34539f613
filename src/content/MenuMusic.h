#pragma once
// Builds the menu scene's music manager.

#include "platform/GameObject.h"
#include "platform/World.h"

namespace game {

/// The music manager with the calm and attack tracks (a top-level object: it survives scene
/// loads; a copy made by a later load removes itself).
engine::GameObject& buildMusicManager(engine::World& w);

}  // namespace game
