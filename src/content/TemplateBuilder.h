#pragma once
// Builds the object templates of the game's content in a template world: the unit kinds with
// their classes, the hazards and effects of projectiles.json, the fifteen effects of the effect
// pools and the battle-end popups.

#include <array>
#include <functional>
#include <map>
#include <string>

#include "content/ContentSpecs.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "battle/particleManager.h"

namespace game {

/// Seconds an effect of the pool plays before it returns itself (0.5 to 1.5).
float effectPlayTime(particleManager::Pool pool);

/// The templates of projectiles.json by name, effects and hazards alike.
using TemplateIndex = std::map<std::string, engine::GameObject*, std::less<>>;

/// One template per effect (Renderer, and a OneShotEffect when it has a play time) and per hazard
/// (the class's component with its values and effect reference, its trigger volume, disabled for
/// the classes that arm on a timer, and one child per look with a Renderer). Throws ContentError
/// for a class or a reference it does not know (the loader has refused those already).
TemplateIndex buildProjectileTemplates(engine::World& templates, const ProjectileSpecs& specs);

/// The template of one kind, named after it: the component of its class (picked by name from the
/// unit class table; an unknown class throws ContentError) with the values of `u`, NavAgent,
/// Animator, CapsuleCollider, Renderer (mesh = kind name), then `u.markers` "TeamMarker" children;
/// a gunman also gets its inactive muzzle flash "gunBlast" after them, the air strike its two
/// inactive signal lights as children 3 and 4. The class's template field points at the hazard
/// `u.hazard` names in `hazards` (a missing one throws ContentError).
engine::GameObject& buildUnitTemplate(engine::World& templates, const UnitSpec& u, const TemplateIndex& hazards);

/// One template per effect pool, in particleManager::Pool order: a ParticleSystem and a
/// OneShotEffect each; the death burst has four children with particle systems (2 and 3 take
/// the dying unit's colour).
std::array<engine::GameObject*, particleManager::kPoolCount> buildEffectTemplates(engine::World& templates);

/// A battle-end popup: Popup, a "Title" Text showing `title`, a "Close" button bound to the popup's "close".
engine::GameObject& buildPopupTemplate(engine::World& templates, const std::string& name, const std::string& title);

}  // namespace game
