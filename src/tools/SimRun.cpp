#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/BattleControls.h"
#include "battle/BattleEvents.h"
#include "battle/BattleStats.h"
#include "battle/BattleView.h"
#include "content/GameContent.h"
#include "platform/GlobalRandom.h"
#include "tools/SimCommon.h"
#include "setup/BattleRecording.h"
#include "setup/LaunchArguments.h"
#include "platform/FileOutput.h"
#include "tools/SimTimeline.h"
#include "session/Session.h"

namespace game::sim {

using json = nlohmann::ordered_json;
using engine::GameObject;

namespace {

// An empty slot stays in the list as "none", so an entry's position is its slot number. The
// shorter of the two inputs sets the length.
json lineList(const selectedUnitsDetails::Troops& troops, const std::vector<int32_t>& counts) {
    json lines = json::array();
    for (size_t i = 0; i < troops.size() && i < counts.size(); ++i)
        lines.push_back({{"kind", troops[i] ? UnitsData::kindName(troops[i]->id) : "none"}, {"count", counts[i]}});
    return lines;
}

// Filled by the event sink of simulateBattle while the battle runs; gameOver and popup keep the
// first event of their kind.
struct Tally {
    int deployed[2] = {0, 0};  // enemy, player
    std::optional<BattleEvent> gameOver, popup;
    const char* endRule = nullptr;  // which rule ended the battle
};

json statsJson(const BattleStats& stats) {
    json all = json::object();
    // ordered_json keeps insertion order, so the order here is part of the summary text, which a
    // replay compares as a string.
    for (bool player : {true, false}) {
        json side = json::object();
        for (const auto& [kind, k] : stats.side(player))
            side[std::string(UnitsData::kindName(kind))] = {
                {"deployed", k.deployed},         {"lost", k.lost},
                {"kills", k.kills},               {"damage_dealt", tidy(k.damage_dealt)},
                {"damage_taken", tidy(k.damage_taken)}, {"healed", tidy(k.healed)},
                {"freezes", k.freezes},           {"conversions", k.conversions}};
        all[sideName(player)] = side;
    }
    return all;
}

json sideSummary(const selectedUnitsDetails::Troops& troops, const std::vector<int32_t>& counts, int deployed,
                 int alive) {
    return {{"lines", lineList(troops, counts)}, {"deployed", deployed}, {"alive", alive}};
}

// What came of a press of the player's line widget `widget` (numbered as the lines stood at
// launch, 0 to 4, so a press names the widget the player sees): a missing or retired widget is
// reported on `err`.
void reportPress(BattleControls::Press result, const BattleControls& controls, int widget, const std::string& what,
                 std::ostream& err) {
    switch (result) {
        case BattleControls::Press::pressed:
            break;
        case BattleControls::Press::missing:
            err << "battle-sim: " << what << ": there is no widget " << widget << " (the player has "
                << controls.lines() << (controls.lines() == 1 ? " line" : " lines") << "); press ignored\n";
            break;
        case BattleControls::Press::retired:
            err << "battle-sim: " << what << ": widget " << widget
                << " has retired (its line deployed all its units); press ignored\n";
            break;
        case BattleControls::Press::refused:
            err << "battle-sim: " << what << ": a replay takes only its recording's presses; press ignored\n";
            break;
    }
}

// The round-robin player: after each unit the player's side deploys, the next line takes the turn,
// as the enemy commander's lines take theirs (a spent line leaves the list and the turn goes to the
// second line left). It follows the lines through the battle's events and presses their widgets,
// numbered as at launch, so a recording of the battle replays its presses.
struct TurnTaker {
    std::vector<int> widgets;   // the widgets of the lines still deploying, in line order
    std::optional<int> spawned;  // the line that deployed a unit in the last frame
    bool removed = false;        // and that it was spent by it

    // The widget to press now, if any: none while no unit came out, or when the turn stays.
    std::optional<int> next() {
        if (!spawned) return std::nullopt;
        auto line = static_cast<size_t>(*spawned);
        size_t to = line + 1;
        if (removed && line < widgets.size()) {
            widgets.erase(widgets.begin() + static_cast<std::ptrdiff_t>(line));
            to = 1;  // the deployer went back to line 0 when the line left
        }
        spawned.reset();
        removed = false;
        if (widgets.size() < 2) return std::nullopt;
        return widgets[to % widgets.size()];
    }
};

std::string timeText(double t) {
    // Stream formatting keeps the time short: 2.5 prints as "2.5", where std::to_string would give
    // "2.500000".
    std::ostringstream o;
    o << t;
    return o.str();
}

}  // namespace

BattleResult simulateBattle(const GameContent& content, const RunOptions& o,
                            const std::function<void(const BattleEvent&)>& listener) {
    validate(o);
    const uint64_t seed = o.seed ? *o.seed : engine::GlobalRandom::seedFromEntropy();
    // The battle runs in the session the window and the play driver run (its launch, seeding,
    // fixed step, presses and replays), on the engine's default screen and with no history of its own.
    SessionOptions so;
    so.seed = seed;
    so.prefsFile = o.prefsPath;
    so.historyBesidePreferences = false;
    so.width = so.height = 0;
    so.workers = o.workers;
    so.step = o.dt;
    Session s(content, so);
    engine::World& world = s.world();
    const BattleView& view = BattleView::of(world);
    Tally tally;
    BattleResult result;
    result.seed = seed;
    TurnTaker turn;
    world.service<BattleEvents>().setSink([&](const BattleEvent& e) {
        if (e.kind == BattleEvent::Kind::spawn) ++tally.deployed[e.player ? 1 : 0];
        if (e.player && e.kind == BattleEvent::Kind::spawn) turn.spawned = e.line;
        if (e.player && e.kind == BattleEvent::Kind::line_removed) turn.removed = true;
        if (e.kind == BattleEvent::Kind::death) ++result.losses[e.player ? 1 : 0];
        if (e.kind == BattleEvent::Kind::game_over && !tally.gameOver) {
            tally.gameOver = e;
            tally.endRule = endRuleName(e.rule);
        }
        if (e.kind == BattleEvent::Kind::popup && !tally.popup) tally.popup = e;
        if (listener) listener(e);
    });
    BattleControls controls(world);  // to report on presses: the session's numbering, taken the same way
    if (o.replaying) {
        s.onReplayPress([&](const LinePress& p, BattleControls::Press outcome) {
            reportPress(outcome, controls, p.line, "press at frame " + std::to_string(p.frame), std::cerr);
        });
        s.startReplay(*o.replaying);
    } else {
        s.startBattle(o, seed);
    }
    selectedUnitsDetails& r = record(world);

    auto selects = o.selects;
    std::stable_sort(selects.begin(), selects.end(), [](auto& a, auto& b) { return a.first < b.first; });
    auto presses = o.presses;
    std::stable_sort(presses.begin(), presses.end(), [](auto& a, auto& b) { return a.first < b.first; });
    size_t nextSelect = 0, nextPress = 0;
    uint64_t steps = 0;
    // Frozen frames (a tutorial overlay) do not count game time: bound the run by steps too.
    const uint64_t stepCap = static_cast<uint64_t>(o.maxTime / o.dt) * 2 + 1000;
    controls.takeLines(r.playerTroops.size());
    for (size_t k = 0; k < controls.lines(); ++k) turn.widgets.push_back(static_cast<int>(k));
    auto press = [&](int widget, const std::string& what) { reportPress(s.press(widget), controls, widget, what, std::cerr); };
    while (world.time().time < o.maxTime && !tally.popup && steps < stepCap &&
           (!o.frameLimit || s.frames() < *o.frameLimit)) {
        const uint64_t frames = s.frames();
        // Presses land from the end of the first frame on, once the deployers have started (their
        // start makes line 0 active) and before any unit is deployed.
        while (frames > 0 && nextSelect < selects.size() && selects[nextSelect].first <= world.time().time) {
            const auto& [t, widget] = selects[nextSelect++];
            press(widget, "--select " + timeText(t) + ":" + std::to_string(widget));
        }
        if (o.playerPolicy == PlayerPolicy::roundRobin)
            if (auto widget = turn.next()) press(*widget, "--player-policy round-robin");
        while (frames > 0 && nextPress < presses.size() && presses[nextPress].first <= frames) {
            const auto& [frame, widget] = presses[nextPress++];
            press(widget, "press at frame " + std::to_string(frame));
        }
        s.step();
        ++steps;
        controls.startHaltedTutorial();  // the overlay's start control
    }
    const uint64_t frames = s.frames();
    for (const LinePress& p : s.recording().presses) result.pressed.emplace_back(p.frame, p.line);

    if (tally.gameOver) {
        result.playerWon = tally.gameOver->player;
        result.gameOverTime = tally.gameOver->time;
    }
    result.frames = frames;
    result.playerArmy = armyText(r.playerTroops, r.PlayerSelectedUnitsCount);
    result.enemyArmy = armyText(r.enemyTroops, r.EnemySelectedUnitsCount);
    result.deployed[0] = tally.deployed[0];
    result.deployed[1] = tally.deployed[1];
    json summary;
    summary["mode"] = launchModeName(o.mode);
    summary["seed"] = seed;
    summary["location"] = r.locationIndex;
    summary["environment"] = view.battlefieldIndex();
    summary["winner"] = tally.gameOver ? json(sideName(tally.gameOver->player)) : json(nullptr);
    summary["game_over_time"] = tally.gameOver ? json(tidy(tally.gameOver->time)) : json(nullptr);
    summary["end"] = tally.endRule ? json(tally.endRule) : json(nullptr);
    summary["popup"] = tally.popup ? json(tally.popup->flag ? "win" : "lose") : json(nullptr);
    summary["popup_time"] = tally.popup ? json(tidy(tally.popup->time)) : json(nullptr);
    summary["frames"] = frames;
    summary["player"] = sideSummary(r.playerTroops, r.PlayerSelectedUnitsCount, tally.deployed[1], view.alive(true));
    summary["enemy"] = sideSummary(r.enemyTroops, r.EnemySelectedUnitsCount, tally.deployed[0], view.alive(false));
    summary["stats"] = statsJson(view.stats());
    // The store's entries are sorted and unique: append them as they are (assigning key by key
    // searches the ordered object each time, quadratic in the number of keys).
    json::object_t prefs;
    auto& list = static_cast<json::object_t::Container&>(prefs);
    for (auto& [k, v] : world.preferences().entries()) list.emplace_back(k, v);
    summary["prefs"] = std::move(prefs);
    result.summary = summary.dump();
    s.savePreferences();
    return result;
}

namespace {

// The options of a recorded battle: its launch, seed, frame time and presses (nothing else).
RunOptions replayOptions(const RunOptions& o, const BattleRecording& rec) {
    RunOptions r = o;
    static_cast<LaunchOptions&>(r) = rec.launch;
    r.seed = rec.seed;
    r.dt = rec.dt;
    r.selects.clear();
    r.presses.clear();
    r.playerPolicy = PlayerPolicy::none;  // the recording holds the presses
    r.replaying = rec;
    r.prefsPath.reset();  // a replay never touches the player's preferences
    // The replay runs as long as the recorded battle ran, whatever time cap it was recorded with.
    if (rec.frames > 0) {
        r.maxTime = kMaxGameTime;
        r.frameLimit = rec.frames;
    }
    return r;
}

// A summary as a replay must give it again: without the preferences, which a replay (run on
// none of the player's) cannot know, though a battle run with --prefs printed them.
std::string battleOf(const std::string& summary) {
    json j = json::parse(summary, nullptr, false);
    if (!j.is_object()) return summary;
    j.erase("prefs");
    return j.dump();
}

BattleRecording recordingOf(const RunOptions& o, const BattleResult& r) {
    BattleRecording rec;
    // Copies only the LaunchOptions part of o. Seed and presses come from the result instead,
    // since the options may hold no seed and give selects by time.
    rec.launch = o;
    rec.seed = r.seed;
    rec.dt = o.dt;
    for (auto& [frame, line] : r.pressed) rec.presses.push_back({frame, line});
    rec.date = utcNow();
    rec.playerArmy = r.playerArmy;
    rec.enemyArmy = r.enemyArmy;
    if (r.playerWon) rec.winner = sideName(*r.playerWon);
    // An unfinished battle has no game-over time, so the simulated span stands in: 1000 frames at
    // dt 0.02 give 20. The replay check applies tidy to its own time before comparing with this
    // value.
    rec.time = tidy(r.playerWon ? r.gameOverTime : static_cast<double>(r.frames) * o.dt);
    rec.frames = r.frames;
    rec.summary = r.summary;
    return rec;
}

}  // namespace

void runBattle(const GameContent& content, const RunOptions& given, std::ostream& out) {
    std::optional<BattleRecording> replaying;
    if (given.replay) {
        try {
            replaying = loadRecording(*given.replay, given.replayEntry);
        } catch (const RecordingError& e) {
            throw ArgumentError{"--replay: " + e.message};
        }
    }
    const RunOptions o = replaying ? replayOptions(given, *replaying) : given;
    if (o.timeline) checkTimelinePath(*o.timeline);
    // Refused before the battle runs: a folder, device, FIFO or socket given as a file to write, or
    // a file whose folder is not there (the history makes its own folder).
    for (const auto& [option, path] : {std::pair{"--timeline", o.timeline}, {"--record", o.record}})
        if (path)
            if (auto bad = engine::unwritablePath(*path)) throw ArgumentError{std::string(option) + ": " + bad->message};
    if (o.history)
        if (auto refused = engine::refusedTarget(*o.history)) throw ArgumentError{"--history: " + refused->message};
    UnitNumbers numbers;
    std::vector<BattleEvent> seen;
    BattleResult r = simulateBattle(content, o, [&](const BattleEvent& e) {
        if (o.events) out << eventJson(e, numbers).dump() << '\n';
        if (o.timeline) seen.push_back(e);
    });
    out << r.summary << '\n';
    if (o.timeline) writeTimeline(*o.timeline, seen, r);
    if (o.record || o.history) {
        const BattleRecording rec = recordingOf(o, r);
        if (o.record) {
            if (auto failure = engine::replaceFileAtomically(*o.record, recordingToJson(rec).dump(1) + "\n"))
                throw std::runtime_error("--record: " + failure->message);
        }
        if (o.history) {
            std::ostringstream warnings;
            BattleHistory h(*o.history, warnings);
            const bool saved = h.add(rec);
            // The history's lines ("history: ..."): the last says why a failed save failed.
            std::vector<std::string> said;
            std::istringstream lines(warnings.str());
            for (std::string line; std::getline(lines, line);) said.push_back(line);
            if (!saved && !said.empty()) {
                for (size_t i = 0; i + 1 < said.size(); ++i) std::cerr << "battle-sim: " << said[i] << '\n';
                throw std::runtime_error("--" + said.back());
            }
            if (!saved) throw std::runtime_error("--history: " + *o.history + " was not written");
            for (const std::string& line : said) std::cerr << "battle-sim: " << line << '\n';
        }
    }
    // A recording without a summary line (the client's) is checked by its result.
    const bool sameResult = !replaying || replaying->frames == 0 ||
                            (r.frames == replaying->frames &&
                             (replaying->winner ? r.playerWon && *replaying->winner == sideName(*r.playerWon) : !r.playerWon) &&
                             (!r.playerWon || tidy(r.gameOverTime) == replaying->time));
    if (replaying && ((!replaying->summary.empty() && battleOf(replaying->summary) != battleOf(r.summary)) || !sameResult))
        throw std::runtime_error("--replay: the battle went differently from its recording (" + *given.replay +
                                 "); the game's content or rules have changed since");
}

}  // namespace game::sim
