#pragma once
// What the controls of the battle-end popups share: the next battle (nextLevelButton), another
// random battle (randomNextLevel), and which parts of a popup show for the battle's mode
// (uiUtilities). Each control's scene transition is bound in the content beside its operation.

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "setup/UiState.h"

namespace engine {
class World;
}

namespace game {

class selectedUnitsDetails;

namespace battleEnd {

/// The battle's setup record, when there is one.
selectedUnitsDetails* record(engine::World& w);
/// The mode the battle was set up in (home when there is no record).
UiState modeOfBattle(engine::World& w);
/// Points the object's scene transition, when it has one, at `scene`.
void retarget(engine::GameObject& g, const char* scene);

}  // namespace battleEnd
}  // namespace game
