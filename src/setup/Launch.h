#pragma once
// Launching a battle without the selection screen: the launch options the tools and the desktop
// client take and army lines written as text. The preparation of the battle setup record from
// them drives the menu controller, so it lives beside it (flow/BattleLaunch.h).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/UiState.h"
#include "setup/UnitsData.h"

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

/// A battle mode's name on the command line and in recordings: "studio", "campaign", "random",
/// "tutorial" ("home" for the one state that is no battle mode).
const char* launchModeName(UiState mode);
/// The battle mode `text` names; LaunchError "--mode: unknown mode ..." for anything else (home too).
UiState launchModeNamed(std::string_view text);

/// Which battle to launch.
struct LaunchOptions {
    UiState mode = UiState::studio;  ///< studio, campaign, random or tutorial (never home)
    int location = 1;             ///< studio, and random with armies: 1 to 8
    std::string player, enemy;    ///< army lines as parseArmySpec reads them; random: both or neither
                                  ///< (the armies and battlefield as drawn, instead of drawing them)
    int battle = 1;               ///< campaign battle number
    int tutorial = 1;             ///< which tutorial battle
};

/// Throws LaunchError for options that cannot describe a battle.
void validateLaunch(const LaunchOptions& o);

/// Throws LaunchError, with the reason, for a launch option the command line gave (`given`
/// answers for a name such as "--location") that the battle of `o.mode` has no use for: the
/// campaign's enemy and battlefield are the campaign's, a random battle without armies draws its
/// battlefield, the tutorial's battles are set.
void refuseUnusedLaunchOptions(const LaunchOptions& o, const std::function<bool(std::string_view)>& given);

}  // namespace game
