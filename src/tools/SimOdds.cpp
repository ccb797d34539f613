#include "tools/SimOdds.h"

#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "content/BattleScene.h"
#include "platform/WorkerPool.h"
#include "flow/Campaign.h"
#include "setup/LaunchArguments.h"
#include "tools/SimCommon.h"
#include "tools/SimSolve.h"
#include "tools/SimStats.h"

namespace game::sim {

using json = nlohmann::ordered_json;

int availableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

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

namespace {

static_assert(std::atomic<uint64_t>::is_always_lock_free, "workers share counters through plain memory");
static_assert(std::is_trivially_copyable_v<BattleOutcome>);

// What the workers and the parent share: a mapping made before the fork.
struct SharedRun {
    std::atomic<uint64_t> next{0};  // the next battle index to take
    std::atomic<uint64_t> done{0};
    std::atomic<int> failed{0};
    char error[512] = {};
};

class SharedMapping {
public:
    explicit SharedMapping(size_t bytes) : bytes_(bytes) {
        ptr_ = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (ptr_ == MAP_FAILED) throw std::runtime_error(std::string("workers: no shared memory: ") + std::strerror(errno));
    }
    ~SharedMapping() { ::munmap(ptr_, bytes_); }
    SharedMapping(const SharedMapping&) = delete;
    SharedMapping& operator=(const SharedMapping&) = delete;
    void* get() const { return ptr_; }

private:
    void* ptr_;
    size_t bytes_;
};

void recordFailure(SharedRun& run, const std::string& message) {
    int expected = 0;
    if (run.failed.compare_exchange_strong(expected, 1)) {
        std::strncpy(run.error, message.c_str(), sizeof(run.error) - 1);
        run.error[sizeof(run.error) - 1] = '\0';
    }
}

// A worker: takes the next free index until none is left or another worker has failed.
[[noreturn]] void workerMain(SharedRun& run, BattleOutcome* slots, uint64_t count,
                             const std::function<BattleOutcome(uint64_t)>& battle) {
    int status = 0;
    try {
        while (!run.failed.load()) {
            const uint64_t i = run.next.fetch_add(1);
            if (i >= count) break;
            slots[i] = battle(i);
            run.done.fetch_add(1);
        }
    } catch (const ArgumentError& e) {
        recordFailure(run, e.message);
        status = 1;
    } catch (const std::exception& e) {
        recordFailure(run, e.what());
        status = 1;
    } catch (...) {
        recordFailure(run, "a battle failed");
        status = 1;
    }
    // No static destructors and no second flush of the parent's buffers.
    ::_exit(status);
}

// The battles one after another in this process, for a build that cannot start processes (the
// WebAssembly one): the same outcomes and the same one-line failure as the workers give.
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

std::string describeStatus(int status) {
    if (WIFSIGNALED(status)) return std::string("stopped by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                                   strsignal(WTERMSIG(status)) + ")";
    return "exited with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

std::vector<BattleOutcome> runMany(uint64_t count, int jobs, const std::function<BattleOutcome(uint64_t)>& battle,
                                   std::ostream* progress, const std::string& label) {
    if (jobs < 1) throw std::invalid_argument("workers: at least one is needed");
    std::vector<BattleOutcome> results(static_cast<size_t>(count));
    if (count == 0) return results;
#if defined(__EMSCRIPTEN__)
    (void)progress;
    return runHere(count, battle, label);
#endif
    const auto workers = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(jobs), count));
    SharedMapping mapping(sizeof(SharedRun) + sizeof(BattleOutcome) * static_cast<size_t>(count));
    auto* run = new (mapping.get()) SharedRun();
    auto* slots = reinterpret_cast<BattleOutcome*>(static_cast<char*>(mapping.get()) + sizeof(SharedRun));
    std::uninitialized_default_construct_n(slots, count);

    std::cout.flush();
    std::cerr.flush();
    if (progress) progress->flush();
    std::vector<pid_t> pids;
    std::string failure;
    for (int w = 0; w < workers; ++w) {
        pid_t pid = ::fork();
        if (pid == 0) workerMain(*run, slots, count, battle);
        if (pid < 0) {
            failure = std::string("workers: could not start worker ") + std::to_string(w + 1) + ": " + std::strerror(errno);
            run->failed.store(1);
            break;
        }
        pids.push_back(pid);
    }

    const auto start = std::chrono::steady_clock::now();
    auto lastReport = start;
    size_t running = pids.size();
    std::vector<bool> reaped(pids.size(), false);
    while (running > 0) {
        for (size_t k = 0; k < pids.size(); ++k) {
            if (reaped[k]) continue;
            int status = 0;
            pid_t r = ::waitpid(pids[k], &status, WNOHANG);
            if (r == 0) continue;
            reaped[k] = true;
            --running;
            if (r < 0) continue;
            if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
                if (failure.empty()) failure = "worker " + std::to_string(k + 1) + " " + describeStatus(status);
                run->failed.store(1);
            }
        }
        if (running == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto now = std::chrono::steady_clock::now();
        if (progress && now - start >= std::chrono::seconds(1) && now - lastReport >= std::chrono::seconds(1)) {
            lastReport = now;
            const double secs = std::chrono::duration<double>(now - start).count();
            const uint64_t done = std::min(run->done.load(), count);
            *progress << label << ": " << done << "/" << count << " battles (" << (100 * done / count) << " %), "
                      << std::lround(secs) << " s";
            if (done > 0) *progress << ", about " << std::lround(secs / static_cast<double>(done) * static_cast<double>(count - done)) << " s left";
            *progress << std::endl;
        }
    }
    if (run->failed.load()) {
        std::string message = run->error[0] ? std::string(run->error) : failure;
        if (message.empty()) message = "a worker failed";
        throw std::runtime_error(label + ": " + message);
    }
    if (run->done.load() != count) throw std::runtime_error(label + ": workers stopped before every battle was run");
    std::copy_n(slots, count, results.begin());
    return results;
}

BattleOutcome outcomeOf(const BattleResult& r) {
    BattleOutcome b;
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

double rate(double x) { return std::round(x * 1e6) / 1e6; }

json wallJson(int jobs, double seconds, uint64_t battles) {
    return {{"jobs", jobs},
            {"seconds", tidy(seconds)},
            {"battles_per_second", seconds > 0 ? tidy(static_cast<double>(battles) / seconds) : 0.0}};
}

}  // namespace

void runOdds(const GameContent& content, const OddsOptions& o, std::ostream& out, std::ostream* progress) {
    const bool campaign = o.battle != 0;
    const auto player = parseSpec(o.player, "--player");
    if (campaign && !o.enemy.empty())
        throw ArgumentError{"--enemy: a campaign battle's enemy is the campaign's; leave out --enemy or --battle"};
    if (campaign && o.allLocations)
        throw ArgumentError{"--all-locations: a campaign battle is fought on its own battlefield; leave it out"};
    if (!campaign && o.enemy.empty()) throw ArgumentError{"odds: give --enemy (a studio matchup) or --battle N"};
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
    auto optionsFor = [&](uint64_t i) {
        RunOptions r;
        r.workers = &oneThread;
        r.mode = campaign ? "campaign" : "studio";
        r.battle = campaign ? o.battle : 1;
        r.player = o.player;
        r.enemy = o.enemy;
        r.playerPolicy = o.policy;
        r.location = o.allLocations ? 1 + static_cast<int>(i % 8) : o.location;
        r.seed = battleSeed(o.seed, i);
        r.maxTime = o.maxTime;
        return r;
    };
    prepareBattlefieldNavMeshes(content);  // once here, not in every worker
    const auto start = std::chrono::steady_clock::now();
    auto outcomes = runMany(o.runs, jobs, [&](uint64_t i) { return outcomeOf(simulateBattle(content, optionsFor(i))); },
                            progress, "odds");
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    uint64_t wins[2] = {0, 0}, unfinished = 0;
    double lost[2] = {0, 0};
    std::vector<double> times;
    for (uint64_t i = 0; i < outcomes.size(); ++i) {
        const BattleOutcome& b = outcomes[static_cast<size_t>(i)];
        if (b.winner < 0) ++unfinished;
        else {
            ++wins[b.winner];
            times.push_back(b.time);
        }
        lost[0] += b.losses[0];
        lost[1] += b.losses[1];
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
    std::sort(times.begin(), times.end());
    const auto n = static_cast<double>(o.runs);
    const Interval ci = wilsonInterval(wins[1], o.runs);
    json time = json::object();
    double sum = 0;
    for (double t : times) sum += t;
    time["finished"] = times.size();
    time["mean"] = times.empty() ? json(nullptr) : json(tidy(sum / static_cast<double>(times.size())));
    for (auto [name, q] : {std::pair{"p10", 0.1}, {"p25", 0.25}, {"p50", 0.5}, {"p75", 0.75}, {"p90", 0.9}}) {
        auto v = quantileOfSorted(times, q);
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
    j["wall"] = wallJson(jobs, wall, o.runs);
    out << j.dump() << '\n';
}

}  // namespace game::sim
