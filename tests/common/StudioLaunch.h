#pragma once
// A studio battle's launch options: the two armies (as `--player`/`--enemy` spell them) and the
// battlefield. battle-sim's RunOptions extend LaunchOptions, so either can be asked for.

#include <string>
#include <utility>

#include "setup/Launch.h"

namespace testctx {

template <class Options = game::LaunchOptions>
Options studioLaunch(std::string player, std::string enemy, int location) {
    Options o;
    o.mode = game::UiState::studio;
    o.player = std::move(player);
    o.enemy = std::move(enemy);
    o.location = location;
    return o;
}

}  // namespace testctx
