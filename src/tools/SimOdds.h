#pragma once
// Many battles at once: the odds of one matchup over many seeds, and the balance report of every
// kind against every kind at equal cost. Battles run on worker threads in this process, each
// battle in a world of its own, sharing only the read-only content and navmeshes; each battle's
// seed depends only on the run's seed and its index, so the report is the same for any --jobs.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "tools/Sim.h"

namespace game::sim {

/// Workers used when none are asked for: the processors this process may run on.
int availableCores();

/// The most worker threads --jobs may ask for, and the most battles odds and balance run.
inline constexpr int kMaxJobs = 1024;
inline constexpr uint64_t kMaxOddsRuns = 10'000'000, kMaxBalanceRuns = 10'000;
/// The workers for --jobs `jobs`: 0 means every core; more than the cores are cut to the cores
/// (each battle keeps a core busy, so more workers would only take turns), said on `warnings`.
int workersFor(int jobs, std::ostream* warnings);
/// How many of `jobs` workers runMany starts for `count` battles: never more than there are
/// battles, and one where the build has no threads. Reports give this, not what was asked for.
int workersUsed(uint64_t count, int jobs);

/// One finished battle as the workers report it.
struct BattleOutcome {
    int8_t winner = -1;  ///< 1 player, 0 enemy, -1 unfinished at the time cap
    double time = 0;     ///< game-over time (finished battles)
    int32_t losses[2] = {0, 0};  ///< enemy, player
};

/// Runs battle(i) for every i below `count` on `jobs` worker threads (1 or more) and returns
/// the outcomes in index order. `progress` (when set) gets a line about once a second once the
/// run has taken a second. A battle that throws fails the whole run (the workers take no battle
/// after it) with std::runtime_error saying why.
std::vector<BattleOutcome> runMany(uint64_t count, int jobs, const std::function<BattleOutcome(uint64_t)>& battle,
                                   std::ostream* progress, const std::string& label);

/// What the odds count of one battle.
BattleOutcome outcomeOf(const BattleResult& r);

struct OddsOptions {
    std::string player, enemy;  ///< SPECs; no enemy with a campaign battle
    int battle = 0;             ///< a campaign battle (its enemy and battlefield), or 0 for a studio matchup
    PlayerPolicy policy = PlayerPolicy::none;
    int location = 1;           ///< 1 to 8
    bool allLocations = false;  ///< battle i on location 1 + i mod 8
    uint64_t runs = 1000;
    int jobs = 0;               ///< 0: every core
    uint64_t seed = 1;
    double maxTime = 900;
    bool each = false;          ///< one JSON line per battle before the summary
};
/// The odds of a studio matchup, or of an army against a campaign battle (which must be one the
/// campaign's rules let the player buy), as one JSON object (throws ArgumentError for bad options).
void runOdds(const GameContent& content, const OddsOptions& o, std::ostream& out, std::ostream* progress);

/// "karate,spear,hunter" as --kinds gives it: known kinds, none twice, at least `atLeast`; sorted
/// by identifier. Throws ArgumentError naming --kinds.
std::vector<unitIdentification> parseKindList(const std::string& list, size_t atLeast);

struct BalanceOptions {
    int budget = 10000;
    uint64_t runs = 16;  ///< per ordered pair of kinds
    int jobs = 0;
    uint64_t seed = 1;
    double maxTime = 900;
    std::string kinds;  ///< "karate,spear,...": only these kinds (default: all)
    std::optional<std::string> png;
};
/// Every kind against every kind at equal cost, as one JSON object (and a heatmap when asked).
void runBalance(const GameContent& content, const BalanceOptions& o, std::ostream& out, std::ostream* progress);

}  // namespace game::sim
