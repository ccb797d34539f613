#pragma once
// Launching a battle without the selection screen: the launch options the tools and the desktop
// client take, army lines written as text, and the preparation of the battle setup record from
// them. Studio and campaign launches go through UnitsData::prepareForLaunch, exactly as the
// selection screen's play control does, so a battle started here is the battle a player gets
// from the screen with the same armies.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setup/UnitsData.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

/// A launch option that cannot be used; the message names the option and what is wrong.
struct LaunchError {
    std::string message;
};

struct ArmyLine {
    unitIdentification kind;
    int32_t count;
};

/// Parses "kind:count,kind:count" (up to five lines, counts from 1, no kind twice).
/// `what` names the option in messages ("--player"). Throws LaunchError.
std::vector<ArmyLine> parseArmySpec(std::string_view spec, std::string_view what);

/// Which battle to launch.
struct LaunchOptions {
    std::string mode = "studio";  ///< studio, campaign, random, tutorial
    int location = 1;             ///< studio: 1 to 8
    std::string player, enemy;    ///< army lines as parseArmySpec reads them
    int battle = 1;               ///< campaign battle number
    int tutorial = 1;             ///< which tutorial battle
};

/// Throws LaunchError for options that cannot describe a battle.
void validateLaunch(const LaunchOptions& o);

/// Fills the battle setup record of the running `world` (which holds the catalogue and the
/// record) for the battle `o` describes; the caller then loads the scene "Game". A menu controller
/// is made when none is live, since the preparation reads the menu state; random battles draw from
/// world.random(). Throws LaunchError for bad options.
void prepareLaunch(engine::World& world, const LaunchOptions& o);

/// The random-battle starter every random control shares: a battlefield from 1 to 8, a campaign
/// generator on `host` when none is live, then two generated armies, the enemy's first. The
/// caller loads the battle scene.
void startRandomBattle(engine::GameObject& host);

}  // namespace game
