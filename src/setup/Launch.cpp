/*
 * Turns army text into checked lines and rejects launch options before a battle is built from
 * them. validateLaunch runs parseArmySpec on the army options the mode uses and drops the parsed
 * lines, so its whole result is whether it throws. Both functions report a problem as a
 * LaunchError and stop at the first one found.
 */
#include "setup/Launch.h"

#include <algorithm>
#include <set>

namespace game {

std::vector<ArmyLine> parseArmySpec(std::string_view spec, std::string_view what) {
    auto fail = [&](const std::string& why) {
        throw LaunchError{std::string(what) + ": " + why + " (expected kind:count joined by commas, e.g. karate:10,hunter:3)"};
    };
    std::vector<ArmyLine> lines;
    // Kinds already read, so that a repeat is refused instead of being added to the earlier count.
    std::set<unitIdentification> seen;
    if (spec.empty()) fail("no army lines");
    size_t pos = 0;
    // The bound includes spec.size() so that a trailing comma is caught: "karate:10," leaves pos
    // at 10, the full length, and the empty item read there fails as malformed.
    while (pos <= spec.size()) {
        size_t comma = spec.find(',', pos);
        std::string_view item = spec.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        size_t colon = item.find(':');
        if (colon == std::string_view::npos || colon == 0) fail("malformed line \"" + std::string(item) + "\"");
        std::string_view kindText = item.substr(0, colon), countText = item.substr(colon + 1);
        unitIdentification kind{};
        if (!UnitsData::kindFromName(kindText, kind)) fail("unknown kind \"" + std::string(kindText) + "\"");
        // At most six digits keeps the count at or below 999999, so std::stoi below cannot
        // overflow; signs and spaces fail the digit test.
        if (countText.empty() || countText.size() > 6 ||
            !std::all_of(countText.begin(), countText.end(), [](char c) { return c >= '0' && c <= '9'; }))
            fail("bad count \"" + std::string(countText) + "\" for " + std::string(kindText));
        int count = std::stoi(std::string(countText));
        if (count < 1) fail("count below 1 for " + std::string(kindText));
        if (!seen.insert(kind).second) fail("kind " + std::string(kindText) + " named twice");
        lines.push_back({kind, count});
        if (lines.size() > 5) fail("more than five lines");
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return lines;
}

void validateLaunch(const LaunchOptions& o) {
    static const std::set<std::string> modes = {"studio", "campaign", "random", "tutorial"};
    if (!modes.count(o.mode)) throw LaunchError{"--mode: unknown mode \"" + o.mode + "\" (studio, campaign, random, tutorial)"};
    if (o.mode == "studio") {
        // 9: the field for huge battles, beside the chooser's eight.
        if (o.location < 1 || o.location > 9) throw LaunchError{"--location: must be 1 to 9"};
        parseArmySpec(o.player, "--player");
        parseArmySpec(o.enemy, "--enemy");
    }
    if (o.mode == "campaign") {
        if (o.battle < 1) throw LaunchError{"--battle: must be 1 or more"};
        parseArmySpec(o.player, "--player");
    }
    // With one army given, the other is still parsed and fails as empty; with neither, the
    // location is not checked.
    if (o.mode == "random" && (!o.player.empty() || !o.enemy.empty())) {
        if (o.location < 1 || o.location > 8) throw LaunchError{"--location: must be 1 to 8"};
        parseArmySpec(o.player, "--player");
        parseArmySpec(o.enemy, "--enemy");
    }
    if (o.mode == "tutorial" && o.tutorial != 1 && o.tutorial != 2) throw LaunchError{"--tutorial: must be 1 or 2"};
}

}  // namespace game
