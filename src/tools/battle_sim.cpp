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
//   battle-sim solve --battle 2 [--candidates 300] [--screen-runs 4] [--finalists 4] [--runs 200] [--player-policy round-robin]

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
#include "tools/SimSolve.h"

namespace {

// Splits at the first colon and reads the halves as a number and a whole number. Without a colon
// both come out empty, so that case joins the others at the one throw. "3.5:2" gives {3.5, 2};
// "3.5", "-1:2" and "3:5" are refused, the last because lines end at 4.
std::pair<double, int> parseSelect(const std::string& s) {
    const auto colon = s.find(':');
    const auto t = colon == std::string::npos ? std::nullopt : game::readNumber(std::string_view(s).substr(0, colon));
    const auto line = colon == std::string::npos ? std::nullopt : game::readWholeNumber(std::string_view(s).substr(colon + 1));
    if (!t || !line || *t < 0 || *line < 0 || *line > 4)
        throw game::sim::ArgumentError{"--select: expected T:LINE (game seconds from 0 and a line 0 to 4), got " +
                                       game::shownValue(s)};
    // The check above leaves a line of 0 to 4, so narrowing it to int loses nothing.
    return {*t, static_cast<int>(*line)};
}

// The options the commands that run many battles share: how many, on how many workers (at most
// as many as the machine has cores: more would only take turns), the seed their seeds derive
// from and each battle's time cap.
template <class Options>
void addBatchOptions(CLI::App& cmd, game::NumberOptions& numbers, Options& o, const std::string& runsWhat, uint64_t maxRuns) {
    // One value gives both the limit shown in the help and the limit passed on, so the two can't
    // drift apart. Options must have the fields runs, jobs, seed and maxTime; odds, balance and
    // solve each bring their own.
    numbers.whole(cmd, "--runs", o.runs, runsWhat + ", 1 to " + std::to_string(maxRuns), 1, static_cast<int64_t>(maxRuns));
    numbers.whole(cmd, "--jobs", o.jobs,
                  "worker threads, 0 to " + std::to_string(game::sim::kMaxJobs) +
                      " (0: every core; more than the machine's cores run as many as its cores, with a warning)",
                  0, game::sim::kMaxJobs);
    numbers.seed(cmd, "--seed", o.seed, "seed the battles' seeds derive from, 0 to 2^64-1");
    numbers.number(cmd, "--max-time", o.maxTime, "game-time cap per battle in seconds, 1 to 3600", 1, game::kMaxGameTime);
}

}  // namespace

// Works in stages: declare each command's options, parse, check and convert the values, then load
// the content and carry out the one command chosen. The exit code is 2 for bad arguments, whether
// the parser, the checks or the command itself finds them, 1 for the other failures caught here,
// and 0 otherwise, except that play returns a code of its own.
int main(int argc, char** argv) {
    CLI::App app{"Runs Skirmish Lines battles headless and reports them as JSON."};
    game::oneLineErrors(app, "battle-sim");
    // Exactly one command, which the if chains below rely on: at most one branch is taken, and
    // they need no case for none.
    app.require_subcommand(1);
    std::string contentDir;
    app.add_option("--content", contentDir, "folder of the game's content data (default: the installed or built-in one)");
    // Every command's numeric options register with this one object, and the single numbers.read()
    // after the parse covers them all. Code that uses such a value has to come after that call.
    game::NumberOptions numbers;
    int threads = 0;
    // An option of the program, not of a command, so it goes before the command's name, as in
    // battle-sim --threads 4 bench.
    numbers.whole(app, "--threads", threads,
                  "threads that share each frame's per-unit loops, 0 to 64 (0: the hardware's, at most 8; 1: the main one only)",
                  0, engine::WorkerPool::kMaxThreads);

    game::sim::RunOptions run;
    std::vector<std::string> selects;
    CLI::App* runCmd = app.add_subcommand("run", "run one battle to its end popup or the time cap");
    std::string runMode = "studio";
    // capture_default_str() copies the value the variable holds at this moment into the help, so
    // the default has to be set before it.
    runCmd->add_option("--mode", runMode, "studio, campaign, random or tutorial")->capture_default_str();
    numbers.whole(*runCmd, "--location", run.location,
                  "studio battlefield, 1 to 8 (the chooser's), or 9 (Grand Plain, for huge battles)", 1, 9);
    runCmd->add_option("--player", run.player, "the player's lines, kind:count joined by commas");
    runCmd->add_option("--enemy", run.enemy, "the enemy's lines (studio)");
    numbers.whole(*runCmd, "--battle", run.battle, "campaign battle number, 1 to 1000000", 1, game::kMaxBattleNumber);
    numbers.whole(*runCmd, "--tutorial", run.tutorial, "tutorial battle 1 or 2", 1, 2);
    numbers.seed(*runCmd, "--seed", run.seed, "seed of the global generator, 0 to 2^64-1 (default: drawn and printed)");
    numbers.number(*runCmd, "--dt", run.dt, "frame delta in seconds, 0.001 to 0.25", game::kMinDt, game::kMaxDt);
    numbers.number(*runCmd, "--max-time", run.maxTime, "game-time cap in seconds, 1 to 3600", 1, game::kMaxGameTime);
    runCmd->add_option("--select", selects, "press the player's line widget LINE at game time T (T:LINE)");
    // Only solve starts from round-robin; run and odds start from none. The names become policies
    // in playerPolicyNamed() after the parse.
    std::string runPolicy = "none", oddsPolicy = "none", solvePolicy = "round-robin";
    const std::string policyHelp =
        "who presses the player's lines: none (only --select; the active line deploys until it is spent) or "
        "round-robin (after each unit the next line, as the enemy commander takes turns)";
    runCmd->add_option("--player-policy", runPolicy, policyHelp)->capture_default_str();
    runCmd->add_flag("--events", run.events, "print one JSON line per battle event");
    std::string replayPath, recordPath, historyPath;
    auto* replayOpt = runCmd->add_option("--replay", replayPath, "replay a recorded battle: a recording or a history file");
    // The range takes in every int because the number of entries is not known until the history is
    // read. needs() makes --entry without --replay a parse error.
    numbers.whole(*runCmd, "--entry", run.replayEntry, "with --replay of a history: entry 0 (oldest) up, or -1 (newest) down",
                  INT32_MIN, INT32_MAX)
        ->needs(replayOpt);
    runCmd->add_option("--record", recordPath, "write the battle's recording (setup, seed, line presses) to FILE");
    runCmd->add_option("--history", historyPath, "add the battle's recording to the history FILE (the last 100)");
    std::string timelinePath;
    runCmd->add_option("--timeline", timelinePath, "also write the battle's timeline: FILE.png (a chart) or FILE.json");
    std::string prefsPath;
    CLI::Option* runPrefs = runCmd->add_option("--prefs", prefsPath, "preferences file to use (default: a fresh one in memory)");

    game::sim::ArmyOptions army;
    // Stays apart from army.battle until the checks know this is a campaign army; with --random
    // the field keeps its default.
    int armyBattle = 0;
    bool armyJson = false;
    CLI::App* armyCmd = app.add_subcommand("army", "print a generated army");
    CLI::Option* armyBattleOpt =
        numbers.whole(*armyCmd, "--battle", armyBattle, "campaign battle number, 1 to 1000000", 1, game::kMaxBattleNumber);
    armyCmd->add_flag("--random", army.random, "random-mode army");
    CLI::Option* armySeedOpt = numbers.seed(*armyCmd, "--seed", army.seed, "seed of the global generator (random mode)");
    armyCmd->add_flag("--json", armyJson, "JSON output (the only form)");

    bool catalogueJson = false;
    CLI::App* catCmd = app.add_subcommand("catalogue", "print the unit catalogue");
    catCmd->add_flag("--json", catalogueJson, "JSON output (the only form)");

    game::sim::BenchOptions bench;
    CLI::App* benchCmd = app.add_subcommand("bench", "measure the frame cost with many units");
    numbers.whole(*benchCmd, "--per-side", bench.perSide, "units per side, 1 to 20000", 1, game::kMaxPerSide);
    numbers.number(*benchCmd, "--seconds", bench.seconds, "game seconds to run, 0.1 to 600", game::kMinBenchSeconds,
                   game::kMaxBenchSeconds);
    numbers.seed(*benchCmd, "--seed", bench.seed, "seed of the global generator");
    benchCmd->add_option("--field", bench.field,
                         "battlefield by name (default: the second one while it holds the units, else the roomiest)");
    numbers.number(*benchCmd, "--spread", bench.spread, "game seconds over which the units are placed, 0 to 60 (0: all at once)",
                   0, 60);
    benchCmd->add_option("--kind", bench.kind, "the kind of every unit (default: the catalogue's first)");
    benchCmd->add_flag("--phases", bench.phases, "also report the median and mean time of each stage of the frame");

    game::sim::OddsOptions odds;
    CLI::App* oddsCmd = app.add_subcommand("odds", "win odds of a studio matchup over many seeded battles");
    oddsCmd->add_option("--player", odds.player, "the player's lines, kind:count joined by commas")->required();
    auto* oddsEnemy = oddsCmd->add_option("--enemy", odds.enemy, "the enemy's lines");
    auto* oddsBattle = numbers.whole(*oddsCmd, "--battle", odds.battle,
                                     "a campaign battle, 1 to 1000000: its enemy and battlefield, the player's army bought by its rules",
                                     1, game::kMaxBattleNumber);
    // --enemy and --battle refuse each other here, and the checks after the parse demand one of
    // them, so exactly one names the enemy.
    oddsBattle->excludes(oddsEnemy);
    oddsCmd->add_option("--player-policy", oddsPolicy, policyHelp)->capture_default_str();
    auto* oddsLocation = numbers.whole(*oddsCmd, "--location", odds.location, "battlefield, 1 to 8", 1, 8);
    // A campaign battle brings its own battlefield, so a chosen one would contradict it.
    oddsLocation->excludes(oddsBattle);
    // Counting from battle 0, battle 7 is fought on battlefield 8 and battle 8 on battlefield 1
    // again, so a number of runs that is a multiple of 8 covers the battlefields evenly.
    oddsCmd->add_flag("--all-locations", odds.allLocations, "battle i on battlefield 1 + i mod 8")->excludes(oddsLocation);
    addBatchOptions(*oddsCmd, numbers, odds, "battles to run", game::sim::kMaxOddsRuns);
    oddsCmd->add_flag("--each", odds.each, "also print one JSON line per battle (its seed, battlefield and result)");

    game::sim::BalanceOptions balance;
    std::string balancePng;
    CLI::App* balanceCmd = app.add_subcommand("balance", "every kind against every kind at equal cost");
    numbers.whole(*balanceCmd, "--budget", balance.budget, "cost of each side's army, 200 to 100000", 200, 100000);
    addBatchOptions(*balanceCmd, numbers, balance, "battles per ordered pair of kinds", game::sim::kMaxBalanceRuns);
    balanceCmd->add_option("--kinds", balance.kinds, "only these kinds, joined by commas (default: all)");
    balanceCmd->add_option("--png", balancePng, "also draw the win-rate matrix as a heatmap PNG");

    game::sim::SolveOptions solve;
    // The two counts are read as int64_t and cast to size_t for solve after the parse. Starting
    // them from the struct's own values keeps its defaults when the options are left out.
    int64_t solveCandidates = static_cast<int64_t>(solve.candidates), solveFinalists = static_cast<int64_t>(solve.finalists);
    CLI::App* solveCmd = app.add_subcommand(
        "solve", "search the armies the campaign's rules allow for the best odds against a campaign battle");
    numbers.whole(*solveCmd, "--battle", solve.battle, "campaign battle number, 1 to 1000000", 1, game::kMaxBattleNumber)
        ->required();
    solveCmd->add_option("--kinds", solve.kinds, "buy only these kinds, joined by commas (default: every kind)");
    numbers.whole(*solveCmd, "--candidates", solveCandidates, "armies drawn, 1 to 10000 (the plain army comes on top)", 1, 10000);
    numbers.whole(*solveCmd, "--screen-runs", solve.screenRuns,
                  "battles of each candidate in the first round, 1 to 10000; each round doubles them", 1, 10000);
    numbers.whole(*solveCmd, "--finalists", solveFinalists, "the halving stops at this many, 1 to 100", 1, 100);
    addBatchOptions(*solveCmd, numbers, solve, "fresh battles of each finalist and the plain army", game::sim::kMaxOddsRuns);
    solveCmd->add_option("--player-policy", solvePolicy, policyHelp)->capture_default_str();

    game::play::PlayOptions play;
    // Raw text for playOptions(), which builds the whole struct from it after the parse; only
    // --seed and --dt write into play directly.
    std::string playPrefs, playScript, playModel;
    std::vector<std::string> playSets, playDo;
    CLI::App* playCmd = app.add_subcommand("play", "drive the whole game from the menu scene, observed as JSON lines");
    playCmd->add_option("--prefs", playPrefs, "preferences file (default: an empty store in memory)");
    playCmd->add_option("--set", playSets, "store KEY=INT before the menu scene loads");
    numbers.seed(*playCmd, "--seed", play.seed, "seed of the global generator");
    numbers.number(*playCmd, "--dt", play.dt, "frame delta in seconds, 0.001 to 0.25", game::kMinDt, game::kMaxDt);
    playCmd->add_option("--model", playModel, "the device model text");
    auto* doOpt = playCmd->add_option("--do", playDo, "one step (repeatable): press OP [ARG], hold OP SEC, back, wait SEC, "
                                                      "focus on|off, until COND [SEC], battle [T:LINE]..., snapshot");
    playCmd->add_option("--script", playScript, "a file of steps, one a line (# starts a comment)")->excludes(doOpt);
    std::string playReplay;
    int playEntry = -1;
    auto* playReplayOpt =
        playCmd->add_option("--replay", playReplay, "start in a recorded battle (a recording or a history file), not on the home screen");
    numbers.whole(*playCmd, "--entry", playEntry, "with --replay of a history: entry 0 (oldest) up, or -1 (newest) down",
                  INT32_MIN, INT32_MAX)
        ->needs(playReplayOpt);

    game::refuseOptionsAsValues(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help, with code 0, so that counts as success. exit() prints the
        // help or the error, and its various error codes all become 2, the code for bad arguments
        // below.
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    // Values are checked before the content loads, so a mistyped option costs nothing.
    try {
        // Comes first because the branches below copy values it fills in, such as solveCandidates,
        // armyBattle and play.dt. Bench, catalogue and balance have no branch, as they get no
        // check here beyond this one.
        numbers.read();
        // A command converts to true when it was the one on the command line, and an option when
        // it was given.
        if (*runCmd) {
            for (auto& s : selects) run.selects.push_back(parseSelect(s));
            run.playerPolicy = game::sim::playerPolicyNamed(runPolicy, "--player-policy");
            if (*runPrefs) run.prefsPath = game::checkedPrefsPath(prefsPath);
            // An output that was not asked for stays unset in run. These three also work with
            // --replay, as its list of refused options leaves them out.
            if (!timelinePath.empty()) run.timeline = timelinePath;
            if (!recordPath.empty()) run.record = recordPath;
            if (!historyPath.empty()) run.history = historyPath;
            if (!replayPath.empty()) {
                // Asks whether each option was typed, not whether its value differs from the
                // default, so --replay FILE --mode studio is refused even though studio is the
                // default.
                for (const char* opt : {"--mode", "--location", "--player", "--enemy", "--battle", "--tutorial", "--seed",
                                        "--dt", "--max-time", "--select", "--prefs", "--player-policy"})
                    if (runCmd->count(opt) > 0)
                        throw game::sim::ArgumentError{std::string("--replay: the recording sets the battle; leave out ") + opt};
                run.replay = replayPath;  // its battle is checked when the recording is read
            } else {
                run.mode = game::launchModeNamed(runMode);
                game::sim::validate(run);
                // The callback tells a typed option from an untouched default, which the values in
                // run can't show.
                game::refuseUnusedLaunchOptions(run, [&](std::string_view opt) { return runCmd->count(std::string(opt)) > 0; });
            }
        } else if (*armyCmd) {
            // Two forms get past these three checks: --random, with or without --seed, and
            // --battle N without either.
            if (army.random && *armyBattleOpt)
                throw game::sim::ArgumentError{"--battle: a random army (--random) is drawn from the seed; leave out --battle"};
            if (!army.random && *armySeedOpt)
                throw game::sim::ArgumentError{"--seed: a campaign army is the same for every seed; leave out --seed or add --random"};
            if (!army.random && !*armyBattleOpt)
                throw game::sim::ArgumentError{"army: give --battle N (a campaign battle's army) or --random"};
            if (!army.random) army.battle = armyBattle;
        } else if (*oddsCmd) {
            odds.policy = game::sim::playerPolicyNamed(oddsPolicy, "--player-policy");
            if (!*oddsBattle && !*oddsEnemy) throw game::sim::ArgumentError{"odds: give --enemy (a studio matchup) or --battle N"};
        } else if (*solveCmd) {
            solve.policy = game::sim::playerPolicyNamed(solvePolicy, "--player-policy");
            // The ranges given at registration, 1 to 10000 and 1 to 100, keep these casts from
            // wrapping a negative number.
            solve.candidates = static_cast<size_t>(solveCandidates);
            solve.finalists = static_cast<size_t>(solveFinalists);
        } else if (*playCmd) {
            // playOptions() returns a whole new struct, which would wipe out the --dt and --seed
            // already read into play; they are saved here and put back after it.
            const double dt = play.dt;
            const uint64_t seed = play.seed;
            play = game::play::playOptions(playPrefs.empty() ? playPrefs : game::checkedPrefsPath(playPrefs), playSets,
                                          playModel, playDo, playScript);
            play.dt = dt;
            play.seed = seed;
            play.contentDir = game::contentFolder(contentDir);
            if (*playReplayOpt) {
                try {
                    // The recording is read here, before the content, and its error is rethrown as
                    // an ArgumentError so that the handler below prints it and returns 2. The run
                    // command only notes the path at this stage.
                    play.replay = game::loadRecording(playReplay, playEntry);
                } catch (const game::RecordingError& e) {
                    throw game::sim::ArgumentError{"--replay: " + e.message};
                }
            }
        }
    } catch (const game::sim::ArgumentError& e) {
        std::cerr << "battle-sim: " << game::oneLine(e.message) << '\n';
        return 2;
    }


    // The threads every battle's world here shares its per-unit loops on.
    engine::WorkerPool workers(threads);
    // All three hold a pointer to this local, which lives until main returns, after the command is
    // done. The odds, solve and balance commands get no pool: they have worker threads of their
    // own, set by --jobs.
    run.workers = bench.workers = play.workers = &workers;
    // Built navmeshes are kept in the user's data folder (none without a home: built each run).
    if (auto data = engine::PreferencesStore::defaultFolder("skirmish-lines"); data.is_absolute())
        engine::nav::keepNavMeshesIn(data / "navmeshes");
    // Declared outside the try because the commands need it in the next one; a load that fails
    // ends the program with 1 before any of them starts.
    std::unique_ptr<game::GameContent> content;
    try {
        content = game::GameContent::load(game::contentFolder(contentDir));
    } catch (const std::exception& e) {
        std::cerr << "battle-sim: " << game::oneLine(e.what()) << '\n';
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
            // The only command whose own return value becomes the exit code.
            return game::play::runPlay(*content, play, std::cout);
        } else if (*oddsCmd) {
            // The batch commands also get std::cerr, which keeps what they write there out of the
            // results on std::cout.
            game::sim::runOdds(*content, odds, std::cout, &std::cerr);
        } else if (*solveCmd) {
            game::sim::runSolve(*content, solve, std::cout, &std::cerr);
        } else if (*balanceCmd) {
            if (!balancePng.empty()) balance.png = balancePng;
            game::sim::runBalance(*content, balance, std::cout, &std::cerr);
        }
    } catch (const game::sim::ArgumentError& e) {
        // The commands can still reject an argument once the content is loaded, and that gives 2
        // like the earlier checks. A std::runtime_error, the type writeTimeline() throws for a
        // file it can't write, gives 1.
        std::cerr << "battle-sim: " << game::oneLine(e.message) << '\n';
        return 2;
    } catch (const std::runtime_error& e) {
        std::cerr << "battle-sim: " << game::oneLine(e.what()) << '\n';
        return 1;
    }
    return 0;
}
