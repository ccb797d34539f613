#pragma once
// Battles run as `battle-sim run` runs them: a studio battle's options, and the output as JSON
// values, one a line (the events when asked for, then the summary).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "common/ShippedContent.h"
#include "tools/Sim.h"

namespace testctx {

/// A studio battle of the two armies ("kind:count,...") at `location` with `seed`, events on.
inline game::sim::RunOptions studioRun(const std::string& player, const std::string& enemy, int location = 3,
                                       uint64_t seed = 7) {
    game::sim::RunOptions o;
    o.mode = game::UiState::studio;
    o.location = location;
    o.player = player;
    o.enemy = enemy;
    o.seed = seed;
    o.events = true;
    return o;
}

/// What the battle `o` prints with the shipped content, one JSON value a line.
inline std::vector<nlohmann::json> runLines(const game::sim::RunOptions& o) {
    std::ostringstream out;
    game::sim::runBattle(shippedContent(), o, out);
    std::vector<nlohmann::json> lines;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    return lines;
}

}  // namespace testctx
