#pragma once
// The army search behind `battle-sim solve`: which army, bought within the campaign's rules,
// gives the best odds against a campaign battle's enemy, when the player presses the lines in a
// stated way. Candidates are drawn from a seeded generator, screened on a few battles each,
// halved round by round on more battles, and the last few measured on fresh battles for the
// odds and their interval. The battles run on the odds workers; the answer depends only on the
// options and the seed, never on the number of workers.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "tools/Sim.h"

namespace game::sim {

/// A campaign battle's enemy as the campaign generates it.
struct CampaignEnemy {
    int battle = 0;
    std::vector<ArmyLine> lines;
    int32_t cost = 0;  ///< the real cost: the player may spend up to it
};
CampaignEnemy campaignEnemy(const GameContent& content, int battle);

/// The limits on the army the player buys for a campaign battle.
inline constexpr int kMaxArmyLines = 5, kMinArmyLines = 3, kMaxArmyUnits = 40;
inline constexpr int32_t kMaxLineCost = 4000;

/// Why the selection screen would not let `army` be bought and launched against `enemy`, or
/// none when it would: a kind twice, a count below 1, more than five lines or fewer than three,
/// more than 40 units, a line worth more than 4000, more than the enemy's cost, or the enemy's
/// very kinds (as many lines as the enemy, each enemy kind among them).
std::optional<std::string> campaignRefusal(const std::vector<ArmyLine>& army, const CampaignEnemy& enemy);

/// Whether one more unit of `kind` may be added to `army` (the add button's rules: five lines,
/// the enemy's cost, 4000 a line, 40 units).
bool canAdd(const std::vector<ArmyLine>& army, unitIdentification kind, int32_t enemyCost);

/// The army a new player would buy first: the three cheapest melee kinds of the catalogue, a unit
/// to each line in turn until no line takes another. None when the catalogue has fewer than three
/// melee kinds or the rules refuse that army.
std::optional<std::vector<ArmyLine>> plainArmy(const GameContent& content, const CampaignEnemy& enemy);

/// `count` different armies, each legal under campaignRefusal, drawn from `seed`: three to five
/// different kinds of `kinds` in a drawn order, one unit each, then one unit at a time to a line
/// drawn by weights of its own until no line takes another. Fewer when the kinds do not allow
/// that many (every draw is tried a bounded number of times).
std::vector<std::vector<ArmyLine>> candidateArmies(const std::vector<unitIdentification>& kinds, const CampaignEnemy& enemy,
                                                   size_t count, uint64_t seed);

/// "kind:count,..." as --player takes it.
std::string armyText(const std::vector<ArmyLine>& army);

struct SolveOptions {
    int battle = 1;
    std::string kinds;           ///< "karate,spear,...": only these kinds (default: every kind of the catalogue)
    size_t candidates = 300;     ///< armies drawn (the plain army comes on top)
    uint64_t screenRuns = 4;     ///< battles of each candidate in the first round; each round doubles them
    size_t finalists = 4;        ///< halving stops at this many
    uint64_t runs = 200;         ///< fresh battles for each finalist and the plain army
    int jobs = 0;
    uint64_t seed = 1;
    double maxTime = 900;
    PlayerPolicy policy = PlayerPolicy::roundRobin;
};
/// The search's answer as one JSON object (throws ArgumentError for bad options).
void runSolve(const GameContent& content, const SolveOptions& o, std::ostream& out, std::ostream* progress);

}  // namespace game::sim
