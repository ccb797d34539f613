/*
 * Turns army texts and mode names into values and checks that launch options make sense for their
 * mode. Each refusal is a thrown LaunchError, raised at the first problem found. validateLaunch
 * judges the values themselves and calls parseArmySpec just for its checks, so it serves
 * recordings as well as command lines. refuseUnusedLaunchOptions instead judges which options were
 * given at all.
 */
#include "setup/Launch.h"

#include <algorithm>
#include <set>

#include "setup/LaunchArguments.h"

namespace game {

// Returns one to five lines in the order of the text, each kind at most once and each count from 1
// to 999999. `what` opens the error messages, usually as the option's name.
std::vector<ArmyLine> parseArmySpec(std::string_view spec, std::string_view what) {
    // Throws every time it is called; the code below relies on that, for instance when it
    // dereferences `count` after testing it.
    auto fail = [&](const std::string& why) {
        throw LaunchError{std::string(what) + ": " + why + " (expected kind:count joined by commas, e.g. karate:10,hunter:3)"};
    };
    std::vector<ArmyLine> lines;
    std::set<unitIdentification> seen;
    if (spec.empty()) fail("no army lines");
    size_t pos = 0;
    // The <= matters for a trailing comma: in "karate:10," pos becomes 10, the size of the text,
    // so one more, empty item is taken and refused as malformed. With < it would slip through.
    while (pos <= spec.size()) {
        size_t comma = spec.find(',', pos);
        std::string_view item = spec.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        size_t colon = item.find(':');
        if (colon == std::string_view::npos || colon == 0) fail("malformed line " + shownValue(item));
        std::string_view kindText = item.substr(0, colon), countText = item.substr(colon + 1);
        unitIdentification kind{};
        if (!UnitsData::kindFromName(kindText, kind)) fail("unknown kind " + shownValue(kindText));
        const std::optional<int64_t> count = readWholeNumber(countText);
        // The upper limit also keeps the later cast to int32_t lossless. A count of 0 passes here
        // and gets its own message on the next line.
        if (!count || *count > 999'999) fail("bad count " + shownValue(countText) + " for " + std::string(kindText));
        if (*count < 1) fail("count below 1 for " + std::string(kindText));
        if (!seen.insert(kind).second) fail("kind " + std::string(kindText) + " named twice");
        lines.push_back({kind, static_cast<int32_t>(*count)});
        // Tested after the push, so the sixth line is the one refused.
        if (lines.size() > 5) fail("more than five lines");
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return lines;
}

// Recordings store these names and launchModeNamed compares against them, so changing one makes
// older recordings with that mode unreadable.
const char* launchModeName(UiState mode) {
    switch (mode) {
        case UiState::studio: return "studio";
        case UiState::campaign: return "campaign";
        case UiState::random: return "random";
        case UiState::tutorial: return "tutorial";
        case UiState::home: break;
    }
    return "home";
}

UiState launchModeNamed(std::string_view text) {
    // The home mode is not in this list, so the text "home" is refused although launchModeName can
    // return it.
    for (UiState m : {UiState::studio, UiState::campaign, UiState::random, UiState::tutorial})
        if (text == launchModeName(m)) return m;
    throw LaunchError{"--mode: unknown mode " + shownValue(text) + " (studio, campaign, random, tutorial)"};
}

void validateLaunch(const LaunchOptions& o) {
    if (o.mode != UiState::studio && o.mode != UiState::campaign && o.mode != UiState::random && o.mode != UiState::tutorial)
        throw LaunchError{std::string("--mode: ") + launchModeName(o.mode) + " is no battle mode (studio, campaign, random, tutorial)"};
    if (o.mode == UiState::studio) {
        // 9: the field for huge battles, beside the chooser's eight.
        if (o.location < 1 || o.location > 9) throw LaunchError{"--location: must be 1 to 9"};
        parseArmySpec(o.player, "--player");
        parseArmySpec(o.enemy, "--enemy");
    }
    if (o.mode == UiState::campaign) {
        // There is no upper limit here; loadRecording applies kMaxBattleNumber itself when a
        // battle is to be replayed.
        if (o.battle < 1) throw LaunchError{"--battle: must be 1 or more"};
        parseArmySpec(o.player, "--player");
    }
    // One army given makes both required: with a player army and an empty enemy, parseArmySpec
    // refuses "--enemy" for having no army lines. With neither, the location is not looked at.
    if (o.mode == UiState::random && (!o.player.empty() || !o.enemy.empty())) {
        if (o.location < 1 || o.location > 8) throw LaunchError{"--location: must be 1 to 8"};
        parseArmySpec(o.player, "--player");
        parseArmySpec(o.enemy, "--enemy");
    }
    if (o.mode == UiState::tutorial && o.tutorial != 1 && o.tutorial != 2) throw LaunchError{"--tutorial: must be 1 or 2"};
}

}  // namespace game

namespace game {

// `given` tells whether an option was actually named, which the values in `o` cannot show since
// they may be defaults. The mode in `o` must be settled before the call.
void refuseUnusedLaunchOptions(const LaunchOptions& o, const std::function<bool(std::string_view)>& given) {
    const auto refuse = [&](const char* option, const std::string& why) {
        if (given(option)) throw LaunchError{std::string(option) + ": " + why};
    };
    const std::string in = std::string("has no use in a ") + launchModeName(o.mode) + " battle";
    if (o.mode != UiState::campaign) refuse("--battle", in + " (it numbers the campaign's battles); leave it out");
    if (o.mode != UiState::tutorial) refuse("--tutorial", in + " (it numbers the tutorial's battles); leave it out");
    if (o.mode == UiState::campaign) {
        refuse("--enemy", "a campaign battle's enemy is the campaign's own; leave it out");
        refuse("--location", "a campaign battle's battlefield is the campaign's own; leave it out");
    }
    // With at least one army the location counts, and validateLaunch then checks it together with
    // both armies.
    if (o.mode == UiState::random && o.player.empty() && o.enemy.empty())
        refuse("--location", "a random battle without armies draws its battlefield; leave it out, or give --player and --enemy");
    if (o.mode == UiState::tutorial)
        for (const char* option : {"--location", "--player", "--enemy"})
            refuse(option, "the tutorial's battles and armies are its own; leave it out");
}

}  // namespace game
