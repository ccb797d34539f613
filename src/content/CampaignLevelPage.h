#pragma once
// Builds the campaign level page over the selection screen and ties the home screen's campaign
// and studio controls to it.

#include "platform/GameObject.h"
#include "platform/World.h"

namespace game {

class GameContent;
class characterSelectionManager;

/// Adds the campaign level page over `screen` in the selection `panel` and binds the mode
/// controls of `home` (the home screen) to it.
void buildCampaignLevelPage(engine::World& w, const GameContent& content, engine::GameObject& panel,
                            engine::GameObject& home, characterSelectionManager& screen);

}  // namespace game
