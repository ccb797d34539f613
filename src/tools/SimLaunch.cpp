#include <algorithm>
#include <set>

#include "content/GameContent.h"
#include "tools/SimCommon.h"

namespace game::sim {

namespace {

// Whether `world` holds the live catalogue (the catalogue is a single instance for the app).
bool hasCatalogue(const engine::World& world) {
    const UnitsData* u = UnitsData::Instance.get();
    return u && &u->world() == &world;
}

}  // namespace

std::vector<ArmyLine> parseSpec(std::string_view spec, std::string_view what) {
    auto fail = [&](const std::string& why) {
        throw ArgumentError{std::string(what) + ": " + why + " (expected kind:count joined by commas, e.g. karate:10,hunter:3)"};
    };
    std::vector<ArmyLine> lines;
    std::set<unitIdentification> seen;
    if (spec.empty()) fail("no army lines");
    size_t pos = 0;
    while (pos <= spec.size()) {
        size_t comma = spec.find(',', pos);
        std::string_view item = spec.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        size_t colon = item.find(':');
        if (colon == std::string_view::npos || colon == 0) fail("malformed line \"" + std::string(item) + "\"");
        std::string_view kindText = item.substr(0, colon), countText = item.substr(colon + 1);
        unitIdentification kind{};
        if (!UnitsData::kindFromName(kindText, kind)) fail("unknown kind \"" + std::string(kindText) + "\"");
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

void validate(const RunOptions& o) {
    static const std::set<std::string> modes = {"studio", "campaign", "random", "tutorial"};
    if (!modes.count(o.mode)) throw ArgumentError{"--mode: unknown mode \"" + o.mode + "\" (studio, campaign, random, tutorial)"};
    if (o.mode == "studio") {
        if (o.location < 1 || o.location > 8) throw ArgumentError{"--location: must be 1 to 8"};
        parseSpec(o.player, "--player");
        parseSpec(o.enemy, "--enemy");
    }
    if (o.mode == "campaign") {
        if (o.battle < 1) throw ArgumentError{"--battle: must be 1 or more"};
        parseSpec(o.player, "--player");
    }
    if (o.mode == "tutorial" && o.tutorial != 1 && o.tutorial != 2) throw ArgumentError{"--tutorial: must be 1 or 2"};
    if (!(o.dt > 0 && o.dt <= 0.25)) throw ArgumentError{"--dt: must be above 0 and at most 0.25 seconds"};
    if (!(o.maxTime > 0)) throw ArgumentError{"--max-time: must be above 0"};
    for (auto& [t, line] : o.selects)
        if (line < 0 || line > 4 || !(t >= 0)) throw ArgumentError{"--select: expected T:LINE with T >= 0 and LINE 0 to 4"};
}

void prepareBattle(engine::World& world, const GameContent& content, const RunOptions& o) {
    validate(o);
    if (!hasCatalogue(world)) content.installCatalogue(world);
    if (!world.hasScene("Game")) content.registerScenes(world);
    prepare(world, o);
}

}  // namespace game::sim
