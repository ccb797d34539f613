/*
 * Converts a player policy between its option text and its enum value, and checks a run's options
 * before a battle starts. The first bad option throws ArgumentError, so a user is told of one
 * problem at a time.
 */
#include <cmath>

#include "content/GameContent.h"
#include "flow/BattleLaunch.h"
#include "setup/LaunchArguments.h"
#include "tools/SimCommon.h"

namespace game::sim {

PlayerPolicy playerPolicyNamed(std::string_view name, std::string_view option) {
    if (name == "none") return PlayerPolicy::none;
    if (name == "round-robin") return PlayerPolicy::roundRobin;
    throw ArgumentError{std::string(option) + ": unknown policy " + shownValue(name) + " (none, round-robin)"};
}

std::string_view policyName(PlayerPolicy p) { return p == PlayerPolicy::roundRobin ? "round-robin" : "none"; }

void validate(const RunOptions& o) {
    validateLaunch(o);
    if (o.playerPolicy != PlayerPolicy::none && !o.selects.empty())
        throw ArgumentError{"--select: the player's lines are pressed by --player-policy " +
                            std::string(policyName(o.playerPolicy)) + "; leave out one of them"};

    // The battle number is checked in campaign mode and left unread in the others.
    if (o.mode == UiState::campaign) checkedRange(o.battle, "--battle", 1, kMaxBattleNumber);
    // Bounded so that a run always ends, and soon: the frame cap is max-time / dt frames.
    checkedRange(o.dt, "--dt", kMinDt, kMaxDt);
    checkedRange(o.maxTime, "--max-time", 1.0, kMaxGameTime);
    // The isfinite test also stops NaN, for which t < 0 is false and which would otherwise pass.
    for (auto& [t, line] : o.selects)
        if (line < 0 || line > 4 || !std::isfinite(t) || t < 0)
            throw ArgumentError{"--select: expected T:LINE with T >= 0 and LINE 0 to 4"};
}

}  // namespace game::sim
