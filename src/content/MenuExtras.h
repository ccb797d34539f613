#pragma once
// The menu scene's parts around the modes: the music manager, and on the home screen the music
// and effects toggles, the row of languages, the privacy consent, the "how to play" pages, the
// campaign level page and the local-network panel (content with nothing behind it), plus the
// tablet layout marks.

#include "platform/GameObject.h"
#include "platform/World.h"

namespace game {

class GameContent;

/// The music manager with the calm and attack tracks (a top-level object: it survives scene
/// loads; a copy made by a later load removes itself).
engine::GameObject& buildMusicManager(engine::World& w);

class characterSelectionManager;

/// Adds the home screen's extras under `home` (the home screen, full-screen) of `canvas`, the
/// campaign level page over `screen` in the selection `panel`, their popup templates under
/// `templates` (an inactive holder).
void buildHomeExtras(engine::World& w, const GameContent& content, engine::GameObject& canvas,
                     engine::GameObject& home, engine::GameObject& panel, characterSelectionManager& screen,
                     engine::GameObject& templates);

/// The selection screen's tutorial overlay (two pages, the second behind the first's control) and
/// its four step hints, under `panel`, given to `screen`.
void buildSelectionTutorialOverlay(engine::World& w, engine::GameObject& panel, characterSelectionManager& screen);

}  // namespace game
