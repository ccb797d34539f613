/*
 * Plays one matchup many times over and reduces the outcomes to win rates, battle times and mean
 * losses as JSON. runOdds checks its options, settles the number of workers and hands runMany a
 * function that plays battle i. The workers draw indices from a shared atomic counter and write
 * each outcome into the slot of its index, so the order in which battles finish leaves no trace in
 * the results. The totals are made on the calling thread once the workers have been joined.
 */
#include "tools/SimOdds.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "content/BattleScene.h"
#include "flow/Campaign.h"
#include "platform/Quantiles.h"
#include "platform/WorkerPool.h"
#include "setup/LaunchArguments.h"
#include "tools/SimCommon.h"
#include "tools/SimSolve.h"
#include "tools/SimStats.h"

namespace game::sim {

using json = nlohmann::ordered_json;

// On Linux the affinity mask is counted, so a process pinned to 2 of 16 processors gets 2.
// Elsewhere, or if that call fails, hardware_concurrency is asked; it may return 0 for unknown,
// hence the floor of 1.
int availableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// The result is at least 1, as runMany requires. With 8 cores, 0 gives 8, 3 gives 3, and 12 gives
// 8 with a warning if a stream was passed.
int workersFor(int jobs, std::ostream* warnings) {
    if (jobs < 0 || jobs > kMaxJobs)
        throw ArgumentError{"--jobs: must be a whole number from 0 to " + std::to_string(kMaxJobs) + " (got " +
                            std::to_string(jobs) + ")"};
    const int cores = availableCores();
    if (jobs == 0) return cores;
    if (jobs > cores) {
        if (warnings)
            *warnings << "battle-sim: --jobs " << jobs << ": this machine has " << cores << " cores; running " << cores
                      << " workers\n";
        return cores;
    }
    return jobs;
}

int workersUsed(uint64_t count, int jobs) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    (void)jobs;
    return count == 0 ? 0 : 1;
#else
    // The smaller value is taken in 64 bits, before narrowing, so a huge count cannot wrap. 8 jobs
    // for 3 battles give 3 workers.
    return static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(std::max(jobs, 0)), count));
#endif
}

namespace {

// The battles one after another in this process, for a build without threads (the WebAssembly
// one): the same outcomes and the same one-line failure as the workers give.
[[maybe_unused]] std::vector<BattleOutcome> runHere(uint64_t count, const std::function<BattleOutcome(uint64_t)>& battle,
                                                    const std::string& label) {
    std::vector<BattleOutcome> results(static_cast<size_t>(count));
    try {
        for (uint64_t i = 0; i < count; ++i) results[static_cast<size_t>(i)] = battle(i);
    } catch (const ArgumentError& e) {
        throw std::runtime_error(label + ": " + e.message);
    } catch (const std::exception& e) {
        throw std::runtime_error(label + ": " + e.what());
    }
    return results;
}

// What the worker threads share: the next battle to take, how many are done, the first failure.
struct SharedRun {
    std::atomic<uint64_t> next{0};
    // Counts battles that returned normally; it reaches the full count only if none threw.
    std::atomic<uint64_t> done{0};
    std::atomic<bool> failed{false};
    std::mutex lock;  // guards error
    std::string error;

    void fail(std::string message) {
        std::lock_guard hold(lock);
        // The exchange lets the first failure through and drops later ones. The flag is up before
        // the text is stored, so `error` is to be read only after the workers are joined.
        if (!failed.exchange(true)) error = std::move(message);
    }
};

// A worker: takes the next free index until none is left or another worker has failed. Every
// battle makes a world of its own, so the workers share nothing but the read-only content.
[[maybe_unused]] void workerMain(SharedRun& run, std::vector<BattleOutcome>& slots, uint64_t count,
                                 const std::function<BattleOutcome(uint64_t)>& battle) noexcept {
    // An exception leaving a thread's function would terminate the process, so each one is turned
    // into a message for the calling thread.
    try {
        while (!run.failed.load()) {
            // The increment is atomic, so no two workers get the same index. `next` may run past
            // count, by one for each worker that finds nothing left.
            const uint64_t i = run.next.fetch_add(1);
            if (i >= count) break;
            // Needs no lock: the vector is never resized while workers run, and each slot has a
            // single writer.
            slots[static_cast<size_t>(i)] = battle(i);
            run.done.fetch_add(1);
        }
    } catch (const ArgumentError& e) {
        run.fail(e.message);
    } catch (const std::exception& e) {
        run.fail(e.what());
    } catch (...) {
        run.fail("a battle failed");
    }
}

}  // namespace

std::vector<BattleOutcome> runMany(uint64_t count, int jobs, const std::function<BattleOutcome(uint64_t)>& battle,
                                   std::ostream* progress, const std::string& label) {
    if (jobs < 1) throw std::invalid_argument("workers: at least one is needed");
    std::vector<BattleOutcome> results(static_cast<size_t>(count));
    if (count == 0) return results;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    (void)progress;
    return runHere(count, battle, label);
#else
    const int workers = workersUsed(count, jobs);
    SharedRun run;
    std::vector<std::thread> threads;
    std::string failure;
    for (int w = 0; w < workers; ++w) {
        try {
            threads.emplace_back(workerMain, std::ref(run), std::ref(results), count, std::cref(battle));
        } catch (const std::system_error& e) {
            failure = "workers: could not start worker " + std::to_string(w + 1) + ": " + e.what();
            // Tells the workers already started to stop after their current battle. The loop is
            // left rather than the function, because those threads still have to be joined.
            run.failed.store(true);
            break;
        }
    }

    const auto start = std::chrono::steady_clock::now();
    auto lastReport = start;
    while (!threads.empty() && run.done.load() < count && !run.failed.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto now = std::chrono::steady_clock::now();
        if (progress && now - start >= std::chrono::seconds(1) && now - lastReport >= std::chrono::seconds(1)) {
            lastReport = now;
            const double secs = std::chrono::duration<double>(now - start).count();
            // After 5 s with 250 of 1000 done this prints 25 %, and 5 / 250 * 750 = about 15 s
            // left. With none done yet there is no estimate, as it would divide by zero.
            const uint64_t done = std::min(run.done.load(), count);
            *progress << label << ": " << done << "/" << count << " battles (" << (100 * done / count) << " %), "
                      << std::lround(secs) << " s";
            if (done > 0) *progress << ", about " << std::lround(secs / static_cast<double>(done) * static_cast<double>(count - done)) << " s left";
            *progress << std::endl;
        }
    }
    // Comes before any throw below: destroying a joinable thread terminates the process, and the
    // workers hold references to this function's locals.
    for (std::thread& t : threads) t.join();
    if (run.failed.load()) {
        // An error from a battle takes precedence over a thread that could not start.
        std::string message = run.error.empty() ? failure : run.error;
        if (message.empty()) message = "a worker failed";
        throw std::runtime_error(label + ": " + message);
    }
    if (run.done.load() != count) throw std::runtime_error(label + ": workers stopped before every battle was run");
    return results;
#endif
}

BattleOutcome outcomeOf(const BattleResult& r) {
    BattleOutcome b;
    // An empty playerWon means that no game over was seen, which becomes -1.
    b.winner = r.playerWon ? (*r.playerWon ? 1 : 0) : -1;
    b.time = r.gameOverTime;
    b.losses[0] = r.losses[0];
    b.losses[1] = r.losses[1];
    return b;
}

namespace {

json linesJson(const std::vector<ArmyLine>& lines) {
    json a = json::array();
    for (const ArmyLine& l : lines) a.push_back({{"kind", UnitsData::kindName(l.kind)}, {"count", l.count}});
    return a;
}

// Keeps six decimals, so 2 wins in 3 runs read 0.666667.
double rate(double x) { return std::round(x * 1e6) / 1e6; }

json wallJson(int jobs, double seconds, uint64_t battles) {
    return {{"jobs", jobs},
            {"seconds", tidy(seconds)},
            {"battles_per_second", seconds > 0 ? tidy(static_cast<double>(battles) / seconds) : 0.0}};
}

}  // namespace

// Options are checked before any worker starts. An ArgumentError thrown inside a battle would
// reach the caller as a std::runtime_error beginning "odds: ".
void runOdds(const GameContent& content, const OddsOptions& o, std::ostream& out, std::ostream* progress) {
    const bool campaign = o.battle != 0;
    const auto player = parseSpec(o.player, "--player");
    if (campaign && !o.enemy.empty())
        throw ArgumentError{"--enemy: a campaign battle's enemy is the campaign's; leave out --enemy or --battle"};
    if (campaign && o.allLocations)
        throw ArgumentError{"--all-locations: a campaign battle is fought on its own battlefield; leave it out"};
    if (!campaign && o.enemy.empty()) throw ArgumentError{"odds: give --enemy (a studio matchup) or --battle N"};
    // Has to precede campaignEnemy: any battle other than 0 counts as campaign, negative ones
    // included.
    checkedRange(o.battle, "--battle", 0, kMaxBattleNumber);
    std::vector<ArmyLine> enemy;
    if (campaign) {
        const CampaignEnemy e = campaignEnemy(content, o.battle);
        if (auto why = campaignRefusal(player, e))
            throw ArgumentError{"--player: battle " + std::to_string(o.battle) + " refuses " + armyText(player) + ": " + *why};
        enemy = e.lines;
    } else {
        enemy = parseSpec(o.enemy, "--enemy");
    }
    if (!o.allLocations && (o.location < 1 || o.location > 8)) throw ArgumentError{"--location: must be 1 to 8"};
    if (o.runs < 1 || o.runs > kMaxOddsRuns) throw ArgumentError{"--runs: must be 1 to 10000000"};
    checkedRange(o.maxTime, "--max-time", 1.0, kMaxGameTime);
    const int jobs = workersFor(o.jobs, progress);

    // The battles themselves are what runs side by side: each one's loops stay on its own thread.
    engine::WorkerPool oneThread(1);
    // Depends on i and the fixed options alone. Workers call it concurrently, and the --each
    // output calls it again to recover a battle's seed and location, so it must stay free of
    // state.
    auto optionsFor = [&](uint64_t i) {
        RunOptions r;
        r.workers = &oneThread;
        r.mode = campaign ? UiState::campaign : UiState::studio;
        r.battle = campaign ? o.battle : 1;
        r.player = o.player;
        r.enemy = o.enemy;
        r.playerPolicy = o.policy;
        // Battles 0 to 7 take locations 1 to 8, and battle 8 starts again at 1.
        r.location = o.allLocations ? 1 + static_cast<int>(i % 8) : o.location;
        r.seed = battleSeed(o.seed, i);
        r.maxTime = o.maxTime;
        return r;
    };
    prepareBattlefieldNavMeshes(content);  // once here, not in every worker
    // The clock starts after the navmeshes are ready, so battles_per_second leaves out that
    // preparation.
    const auto start = std::chrono::steady_clock::now();
    auto outcomes = runMany(o.runs, jobs, [&](uint64_t i) { return outcomeOf(simulateBattle(content, optionsFor(i))); },
                            progress, "odds");
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    uint64_t wins[2] = {0, 0}, unfinished = 0;
    double lost[2] = {0, 0};
    std::vector<double> times;
    for (uint64_t i = 0; i < outcomes.size(); ++i) {
        const BattleOutcome& b = outcomes[static_cast<size_t>(i)];
        // Unfinished battles must be split off first, since winner is used as an index below. They
        // add no battle time, but their losses still count.
        if (b.winner < 0) ++unfinished;
        else {
            ++wins[b.winner];
            times.push_back(b.time);
        }
        lost[0] += b.losses[0];
        lost[1] += b.losses[1];
        // Written after the whole run, in index order, so these lines do not depend on the number
        // of workers.
        if (o.each) {
            RunOptions r = optionsFor(i);
            out << json{{"battle", i},
                        {"seed", *r.seed},
                        {"location", campaign ? o.battle : r.location},
                        {"winner", b.winner < 0 ? json(nullptr) : json(sideName(b.winner == 1))},
                        {"game_over_time", b.winner < 0 ? json(nullptr) : json(tidy(b.time))},
                        {"losses", {{"player", b.losses[1]}, {"enemy", b.losses[0]}}}}
                       .dump()
                << '\n';
        }
    }
    // quantileOfSorted needs ascending times.
    std::sort(times.begin(), times.end());
    // At least 1 by the check on --runs. It includes unfinished battles: 60 wins, 30 defeats and
    // 10 unfinished give p_player 0.6, not 0.667.
    const auto n = static_cast<double>(o.runs);
    const Interval ci = wilsonInterval(wins[1], o.runs);
    json time = json::object();
    double sum = 0;
    for (double t : times) sum += t;
    time["finished"] = times.size();
    time["mean"] = times.empty() ? json(nullptr) : json(tidy(sum / static_cast<double>(times.size())));
    for (auto [name, q] : {std::pair{"p10", 0.1}, {"p25", 0.25}, {"p50", 0.5}, {"p75", 0.75}, {"p90", 0.9}}) {
        // With no finished battle there is no quantile to give, and the report says null, as it
        // does for the mean.
        auto v = engine::quantileOfSorted(times, q);
        time[name] = v ? json(tidy(*v)) : json(nullptr);
    }
    json j;
    j["player"] = linesJson(player);
    j["enemy"] = linesJson(enemy);
    if (campaign) j["battle"] = o.battle;
    j["location"] = campaign ? json(o.battle) : o.allLocations ? json("all") : json(o.location);
    j["player_policy"] = policyName(o.policy);
    j["seed"] = o.seed;
    j["runs"] = o.runs;
    j["player_wins"] = wins[1];
    j["enemy_wins"] = wins[0];
    j["unfinished"] = unfinished;
    j["p_player"] = rate(static_cast<double>(wins[1]) / n);
    j["p_low"] = rate(ci.low);
    j["p_high"] = rate(ci.high);
    j["battle_time"] = time;
    j["mean_losses"] = {{"player", tidy(lost[1] / n)}, {"enemy", tidy(lost[0] / n)}};
    // Holds the workers really used and the measured time, so it differs from run to run even with
    // equal seeds.
    j["wall"] = wallJson(workersUsed(o.runs, jobs), wall, o.runs);
    out << j.dump() << '\n';
}

}  // namespace game::sim
