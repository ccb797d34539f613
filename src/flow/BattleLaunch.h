#pragma once
// Launching a battle without the selection screen: the battle setup record prepared from launch
// options (setup/Launch.h), and the random-battle starter the menu's controls share. Studio and
// campaign launches go through UnitsData::prepareForLaunch, exactly as the selection screen's
// play control does, so a battle started here is the battle a player gets from the screen with
// the same armies.

#include "setup/Launch.h"
#include "setup/UiState.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

class UiManager;

/// The menu controller in `world` (created when there is none), set to `state`.
UiManager& menu(engine::World& world, UiState state);

/// Fills the battle setup record of the running `world` (which holds the catalogue and the
/// record) for the battle `o` describes; the caller then loads the scene "Game". A menu controller
/// is made when none is live, since the preparation reads the menu state; random battles draw from
/// world.random(). Throws LaunchError for bad options.
void prepareLaunch(engine::World& world, const LaunchOptions& o);

/// The random-battle starter every random control shares: a battlefield from 1 to 8, a campaign
/// generator on `host` when none is live, then two generated armies, the enemy's first. The
/// caller loads the battle scene.
void startRandomBattle(engine::GameObject& host);

/// Installs in `world` the menu layer's answers to what the catalogue's launch operations read
/// (setup/MenuFacts.h): the menu controller's state, the campaign generator's army, the prices.
void installMenuFacts(engine::World& world);

}  // namespace game
