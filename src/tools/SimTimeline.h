#pragma once
// A battle's timeline: units alive per side over game time, and marks for what changed the
// course of the battle (deployments, retired lines, alerts, freezes, conversions, heals, the end).

#include <filesystem>
#include <string>
#include <vector>

#include "battle/BattleEvents.h"
#include "tools/Sim.h"

namespace game::sim {

struct Timeline {
    struct Point {
        double t;
        int alive[2];  ///< enemy, player
    };
    struct Mark {
        double t;
        std::string event;  ///< spawn, line_removed, alert, freeze, convert, heal, game_over
        int side;           ///< 1 player, 0 enemy, -1 neither (alert)
        std::string detail; ///< the kind (spawn), the line (line_removed), the new side (convert)
    };
    std::vector<Point> series;  ///< from time 0, one point per change
    std::vector<Mark> marks;
    double end = 0;  ///< game time of the last event
};

/// The timeline of a battle's events, in the order they happened.
Timeline timelineOf(const std::vector<BattleEvent>& events);

/// Throws ArgumentError unless `path` ends in .png or .json.
void checkTimelinePath(const std::string& path);
/// Writes the timeline as a chart (.png) or as its series and marks (.json); `result` names the
/// battle in the title. Throws std::runtime_error naming the file when it cannot be written.
void writeTimeline(const std::filesystem::path& path, const std::vector<BattleEvent>& events, const BattleResult& result);

}  // namespace game::sim
