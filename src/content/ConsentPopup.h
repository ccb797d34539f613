#pragma once
// Builds the privacy consent: the popup that asks for it and the home screen's control that
// withdraws it.

#include "platform/GameObject.h"
#include "platform/World.h"

namespace game {

class GameContent;

/// Adds the consent popup's template under `templates` and its check and withdraw control to
/// `home` (the home screen).
void buildConsentPopup(engine::World& w, const GameContent& content, engine::GameObject& home,
                       engine::GameObject& templates);

}  // namespace game
