// battle-sim: runs the game's battles headless and reports them as JSON.
//
//   battle-sim run --mode studio --location 3 --player karate:10,knight:5 --enemy spear:12,brute:4 --events
//   battle-sim run --mode campaign --battle 4 --player hammer:6,hunter:3
//   battle-sim run --mode random --seed 7
//   battle-sim run --mode tutorial [--tutorial 2]
//   battle-sim army --battle 12 --json | --random --seed 5 --json
//   battle-sim catalogue --json
//   battle-sim play --set TutorialPlayed=1 --do "press goCampaign" --do snapshot | --script FILE
//   battle-sim [--threads N] bench --per-side 500 [--seconds 20] [--seed 1] [--field NAME] [--spread 0.5] [--kind KIND] [--phases]
//   battle-sim odds --player hunter:7 --enemy knight:14 [--all-locations] [--runs 1000] [--jobs J]
//   battle-sim balance [--budget 10000] [--runs 16] [--png docs/balance.png]

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

#include "content/GameContent.h"
#include "platform/PreferencesStore.h"
#include "platform/WorkerPool.h"
#include "platform/nav/NavMeshCache.h"
#include "play/Play.h"
#include "setup/CommandLine.h"
#include "setup/LaunchArguments.h"
#include "tools/Sim.h"
#include "tools/SimOdds.h"

namespace {

std::pair<double, int> parseSelect(const std::string& s) {
    auto colon = s.find(':');
    try {
        if (colon == std::string::npos) throw std::invalid_argument("no colon");
        size_t used = 0;
        double t = std::stod(s.substr(0, colon), &used);
        if (used != colon) throw std::invalid_argument("time");
        std::string lineText = s.substr(colon + 1);
        int line = std::stoi(lineText, &used);
        if (used != lineText.size()) throw std::invalid_argument("line");
        return {t, line};
    } catch (const std::exception&) {
        throw game::sim::ArgumentError{"--select: expected T:LINE (game seconds and a line 0 to 4), got \"" + s + "\""};
    }
}

// The options the commands that run many battles share: how many, on how many workers, the seed
// their seeds derive from (as text, parsed once the command runs) and each battle's time cap.
template <class Options>
void addBatchOptions(CLI::App& cmd, Options& o, const std::string& runsWhat, std::string& seedText) {
    cmd.add_option("--runs", o.runs, runsWhat)->capture_default_str();
    cmd.add_option("--jobs", o.jobs, "worker processes (default: every core)");
    seedText = std::to_string(o.seed);
    cmd.add_option("--seed", seedText, "seed the battles' seeds derive from, 0 to 2^64-1")->capture_default_str();
    cmd.add_option("--max-time", o.maxTime, "game-time cap per battle in seconds")->capture_default_str();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Runs Skirmish Lines battles headless and reports them as JSON."};
    game::oneLineErrors(app, "battle-sim");
    app.require_subcommand(1);
    std::string contentDir;
    app.add_option("--content", contentDir, "folder of the game's content data (default: the installed or built-in one)");
    int threads = 0;
    app.add_option("--threads", threads,
                   "threads that share each frame's per-unit loops (0: the hardware's, at most 8; 1: the main one only)")
        ->check(CLI::Range(0, engine::WorkerPool::kMaxThreads))
        ->capture_default_str();

    game::sim::RunOptions run;
    std::vector<std::string> selects;
    std::string seedText;
    CLI::App* runCmd = app.add_subcommand("run", "run one battle to its end popup or the time cap");
    runCmd->add_option("--mode", run.mode, "studio, campaign, random or tutorial")->capture_default_str();
    runCmd->add_option("--location", run.location, "studio battlefield, 1 to 8 (the chooser's), or 9 (Grand Plain, for huge battles)")->capture_default_str();
    runCmd->add_option("--player", run.player, "the player's lines, kind:count joined by commas");
    runCmd->add_option("--enemy", run.enemy, "the enemy's lines (studio)");
    runCmd->add_option("--battle", run.battle, "campaign battle number")->capture_default_str();
    runCmd->add_option("--tutorial", run.tutorial, "tutorial battle 1 or 2")->capture_default_str();
    CLI::Option* runSeed = runCmd->add_option("--seed", seedText, "seed of the global generator, 0 to 2^64-1 (default: drawn and printed)");
    runCmd->add_option("--dt", run.dt, "frame delta in seconds, 0.001 to 0.25")->capture_default_str();
    runCmd->add_option("--max-time", run.maxTime, "game-time cap in seconds, 1 to 3600")->capture_default_str();
    runCmd->add_option("--select", selects, "press the player's line widget LINE at game time T (T:LINE)");
    runCmd->add_flag("--events", run.events, "print one JSON line per battle event");
    std::string replayPath, recordPath, historyPath;
    auto* replayOpt = runCmd->add_option("--replay", replayPath, "replay a recorded battle: a recording or a history file");
    runCmd->add_option("--entry", run.replayEntry, "with --replay of a history: entry 0 (oldest) up, or -1 (newest)")
        ->capture_default_str()
        ->needs(replayOpt);
    runCmd->add_option("--record", recordPath, "write the battle's recording (setup, seed, line presses) to FILE");
    runCmd->add_option("--history", historyPath, "add the battle's recording to the history FILE (the last 100)");
    std::string timelinePath;
    runCmd->add_option("--timeline", timelinePath, "also write the battle's timeline: FILE.png (a chart) or FILE.json");
    std::string prefsPath;
    CLI::Option* runPrefs = runCmd->add_option("--prefs", prefsPath, "preferences file to use (default: a fresh one in memory)");

    game::sim::ArmyOptions army;
    int armyBattle = 0;
    bool armyJson = false;
    std::string armySeed = "1";
    CLI::App* armyCmd = app.add_subcommand("army", "print a generated army");
    armyCmd->add_option("--battle", armyBattle, "campaign battle number");
    armyCmd->add_flag("--random", army.random, "random-mode army");
    armyCmd->add_option("--seed", armySeed, "seed of the global generator (random mode)");
    armyCmd->add_flag("--json", armyJson, "JSON output (the only form)");

    bool catalogueJson = false;
    CLI::App* catCmd = app.add_subcommand("catalogue", "print the unit catalogue");
    catCmd->add_flag("--json", catalogueJson, "JSON output (the only form)");

    game::sim::BenchOptions bench;
    std::string benchSeed = "1";
    CLI::App* benchCmd = app.add_subcommand("bench", "measure the frame cost with many units");
    benchCmd->add_option("--per-side", bench.perSide, "units per side, 1 to 20000")->capture_default_str();
    benchCmd->add_option("--seconds", bench.seconds, "game seconds to run, 0.1 to 600")->capture_default_str();
    benchCmd->add_option("--seed", benchSeed, "seed of the global generator")->capture_default_str();
    benchCmd->add_option("--field", bench.field,
                         "battlefield by name (default: the second one while it holds the units, else the roomiest)");
    benchCmd->add_option("--spread", bench.spread, "game seconds over which the units are placed (0: all at once)")
        ->capture_default_str();
    benchCmd->add_option("--kind", bench.kind, "the kind of every unit (default: the catalogue's first)");
    benchCmd->add_flag("--phases", bench.phases, "also report the median and mean time of each stage of the frame");

    game::sim::OddsOptions odds;
    CLI::App* oddsCmd = app.add_subcommand("odds", "win odds of a studio matchup over many seeded battles");
    oddsCmd->add_option("--player", odds.player, "the player's lines, kind:count joined by commas")->required();
    oddsCmd->add_option("--enemy", odds.enemy, "the enemy's lines")->required();
    auto* oddsLocation = oddsCmd->add_option("--location", odds.location, "battlefield, 1 to 8")->capture_default_str();
    oddsCmd->add_flag("--all-locations", odds.allLocations, "battle i on battlefield 1 + i mod 8")->excludes(oddsLocation);
    std::string oddsSeed;
    addBatchOptions(*oddsCmd, odds, "battles to run", oddsSeed);
    oddsCmd->add_flag("--each", odds.each, "also print one JSON line per battle (its seed, battlefield and result)");

    game::sim::BalanceOptions balance;
    std::string balancePng;
    CLI::App* balanceCmd = app.add_subcommand("balance", "every kind against every kind at equal cost");
    balanceCmd->add_option("--budget", balance.budget, "cost of each side's army")->capture_default_str();
    std::string balanceSeed;
    addBatchOptions(*balanceCmd, balance, "battles per ordered pair of kinds", balanceSeed);
    balanceCmd->add_option("--kinds", balance.kinds, "only these kinds, joined by commas (default: all)");
    balanceCmd->add_option("--png", balancePng, "also draw the win-rate matrix as a heatmap PNG");

    game::play::PlayOptions play;
    std::string playPrefs, playScript, playModel;
    std::vector<std::string> playSets, playDo;
    std::string playSeed = "1";
    CLI::App* playCmd = app.add_subcommand("play", "drive the whole game from the menu scene, observed as JSON lines");
    playCmd->add_option("--prefs", playPrefs, "preferences file (default: an empty store in memory)");
    playCmd->add_option("--set", playSets, "store KEY=INT before the menu scene loads");
    playCmd->add_option("--seed", playSeed, "seed of the global generator")->capture_default_str();
    playCmd->add_option("--dt", play.dt, "frame delta in seconds")->capture_default_str();
    playCmd->add_option("--model", playModel, "the device model text");
    auto* doOpt = playCmd->add_option("--do", playDo, "one step (repeatable): press OP [ARG], hold OP SEC, back, wait SEC, "
                                                      "focus on|off, until COND [SEC], battle [T:LINE]..., snapshot");
    playCmd->add_option("--script", playScript, "a file of steps, one a line (# starts a comment)")->excludes(doOpt);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    // Values are checked before the content loads, so a mistyped option costs nothing.
    try {
        if (*runCmd) {
            if (*runSeed) run.seed = game::parseSeed(seedText, "--seed");
            for (auto& s : selects) run.selects.push_back(parseSelect(s));
            if (*runPrefs) run.prefsPath = game::checkedPrefsPath(prefsPath);
            if (!timelinePath.empty()) run.timeline = timelinePath;
            if (!recordPath.empty()) run.record = recordPath;
            if (!historyPath.empty()) run.history = historyPath;
            if (!replayPath.empty()) {
                for (const char* opt : {"--mode", "--location", "--player", "--enemy", "--battle", "--tutorial", "--seed",
                                        "--dt", "--select", "--prefs"})
                    if (runCmd->count(opt) > 0)
                        throw game::sim::ArgumentError{std::string("--replay: the recording sets the battle; leave out ") + opt};
                run.replay = replayPath;  // its battle is checked when the recording is read
            } else {
                game::sim::validate(run);
            }
        } else if (*armyCmd) {
            army.seed = game::parseSeed(armySeed, "--seed");
            if (!army.random) army.battle = game::checkedRange(armyBattle, "--battle", 1, game::kMaxBattleNumber);
        } else if (*benchCmd) {
            bench.seed = game::parseSeed(benchSeed, "--seed");
        } else if (*oddsCmd) {
            odds.seed = game::parseSeed(oddsSeed, "--seed");
        } else if (*playCmd) {
            double dt = play.dt;
            play = game::play::playOptions(playPrefs.empty() ? playPrefs : game::checkedPrefsPath(playPrefs), playSets,
                                          playModel, playDo, playScript);
            play.dt = game::checkedRange(dt, "--dt", game::kMinDt, game::kMaxDt);
            play.seed = game::parseSeed(playSeed, "--seed");
            play.contentDir = game::contentFolder(contentDir);
        } else if (*balanceCmd) {
            balance.seed = game::parseSeed(balanceSeed, "--seed");
        }
    } catch (const game::sim::ArgumentError& e) {
        std::cerr << "battle-sim: " << e.message << '\n';
        return 2;
    }


    engine::WorkerPool::setSharedThreads(threads);
    // Built navmeshes are kept in the user's data folder (none without a home: built each run).
    if (auto data = engine::PreferencesStore::defaultFolder("skirmish-lines"); data.is_absolute())
        engine::nav::keepNavMeshesIn(data / "navmeshes");
    std::unique_ptr<game::GameContent> content;
    try {
        content = game::GameContent::load(game::contentFolder(contentDir));
    } catch (const std::exception& e) {
        std::cerr << "battle-sim: " << e.what() << '\n';
        return 1;
    }
    try {
        if (*runCmd) {
            game::sim::runBattle(*content, run, std::cout);
        } else if (*armyCmd) {
            game::sim::printArmy(*content, army, std::cout);
        } else if (*catCmd) {
            game::sim::printCatalogue(*content, std::cout);
        } else if (*benchCmd) {
            game::sim::runBench(*content, bench, std::cout);
        } else if (*playCmd) {
            return game::play::runPlay(*content, play, std::cout);
        } else if (*oddsCmd) {
            game::sim::runOdds(*content, odds, std::cout, &std::cerr);
        } else if (*balanceCmd) {
            if (!balancePng.empty()) balance.png = balancePng;
            game::sim::runBalance(*content, balance, std::cout, &std::cerr);
        }
    } catch (const game::sim::ArgumentError& e) {
        std::cerr << "battle-sim: " << e.message << '\n';
        return 2;
    } catch (const std::runtime_error& e) {
        std::cerr << "battle-sim: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
