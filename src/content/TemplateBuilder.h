#pragma once
// Builds the object templates of the game's content in a template world: the unit kinds, the
// fifteen effects of the effect pools, the battle-end popups and the air strike's bomb.

#include <array>
#include <string>

#include "content/ContentSpecs.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "units/particleManager.h"

namespace game {

/// Seconds an effect of the pool plays before it returns itself (0.5 to 1.5).
float effectPlayTime(particleManager::Pool pool);

/// The template of one kind, named after it: Character (values of `u`), NavAgent, Animator,
/// CapsuleCollider, Renderer (mesh = kind name), then `u.markers` "TeamMarker" children; the air
/// strike also gets its two inactive signal lights as children 3 and 4 and `bomb` as its bomb.
engine::GameObject& buildUnitTemplate(engine::World& templates, const UnitSpec& u, const engine::GameObject* bomb);

/// One template per effect pool, in particleManager::Pool order: a ParticleSystem and a
/// OneShotEffect each; the death burst has four children with particle systems (2 and 3 take
/// the dying unit's colour).
std::array<engine::GameObject*, particleManager::kPoolCount> buildEffectTemplates(engine::World& templates);

/// A battle-end popup: Popup, a "Title" Text showing `title`, a "Close" button bound to the popup's "close".
engine::GameObject& buildPopupTemplate(engine::World& templates, const std::string& name, const std::string& title);

/// The air strike's bomb: an object with a Renderer "bomb" (its blast comes with its own class).
engine::GameObject& buildBombTemplate(engine::World& templates);

}  // namespace game
