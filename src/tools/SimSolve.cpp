/*
 * Searches for the army that wins a campaign battle most often and writes the answer as one JSON
 * object. runSolve drives it: the campaign's generated enemy sets the budget, armies are built
 * under it, and from then on an army is known by its index in one vector, with scores held in
 * parallel vectors. Each battle gets its army as text and returns a winner and losses, which Score
 * sums up. canAdd guides the building one unit at a time, while campaignRefusal has the last word
 * on a finished army, since some rules cannot be judged earlier.
 */
#include "tools/SimSolve.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <ostream>
#include <set>

#include <nlohmann/json.hpp>

#include "content/BattleScene.h"
#include "content/GameContent.h"
#include "flow/BattleLaunch.h"
#include "flow/Campaign.h"
#include "flow/SavedKeys.h"
#include "flow/UiManager.h"
#include "setup/LaunchArguments.h"
#include "tools/SimCommon.h"
#include "tools/SimOdds.h"
#include "tools/SimStats.h"

namespace game::sim {

using json = nlohmann::ordered_json;

CampaignEnemy campaignEnemy(const GameContent& content, int battle) {
    checkedRange(battle, "--battle", 1, kMaxBattleNumber);
    HeadlessWorld s(content, 1);
    UiManager& m = menu(s.world, UiState::campaign);
    // The number is stored before the Campaign component is added, because the enemy lines are
    // read straight after that and nothing else tells the component which battle is meant. The
    // search's own seed is not passed in, so it has no say in the enemy.
    s.prefs().setInt(SavedKeys::battleNumber, battle);
    Campaign& gen = m.gameObject().addComponent<Campaign>();
    CampaignEnemy e;
    e.battle = battle;
    for (const auto& l : gen.enemyUnitsForCurrentBattle) e.lines.push_back({l.id, l.count});
    e.cost = gen.getRealEnemyCost();
    if (e.lines.empty()) throw std::runtime_error("battle " + std::to_string(battle) + ": the campaign made no enemy army");
    return e;
}

namespace {

// The price is widened to 64 bits before the multiplication, so a large army cannot overflow on
// its way to the limit checks. A negative price would lower the total, which is why
// campaignRefusal and canAdd turn such kinds away first.
int64_t costOf(const std::vector<ArmyLine>& army) {
    int64_t total = 0;
    for (const ArmyLine& l : army) total += int64_t{Campaign::getUnitPrice(l.kind)} * l.count;
    return total;
}

int64_t unitsOf(const std::vector<ArmyLine>& army) {
    int64_t n = 0;
    for (const ArmyLine& l : army) n += l.count;
    return n;
}

std::string name(unitIdentification k) { return std::string(UnitsData::kindName(k)); }

}  // namespace

// Returns the first broken rule as text, so an empty optional means the army is legal. The loop
// over the lines has to come first: it makes sure that counts are at least 1 and prices are not
// negative, and the totals further down rely on both.
std::optional<std::string> campaignRefusal(const std::vector<ArmyLine>& army, const CampaignEnemy& enemy) {
    std::set<unitIdentification> kinds;
    for (const ArmyLine& l : army) {
        if (!kinds.insert(l.kind).second) return "kind " + name(l.kind) + " in two lines";
        if (l.count < 1) return "a line of " + name(l.kind) + " with no units";
        if (Campaign::getUnitPrice(l.kind) < 0) return "kind " + name(l.kind) + " has no price";
        const int64_t lineCost = int64_t{Campaign::getUnitPrice(l.kind)} * l.count;
        if (lineCost > kMaxLineCost)
            return "the line of " + name(l.kind) + " costs " + std::to_string(lineCost) + ", over " +
                   std::to_string(kMaxLineCost);
    }
    if (army.size() > static_cast<size_t>(kMaxArmyLines))
        return std::to_string(army.size()) + " lines, over " + std::to_string(kMaxArmyLines);
    if (army.size() < static_cast<size_t>(kMinArmyLines))
        return std::to_string(army.size()) + (army.size() == 1 ? " line" : " lines") + ", under " +
               std::to_string(kMinArmyLines);
    if (const int64_t units = unitsOf(army); units > kMaxArmyUnits)
        return std::to_string(units) + " units, over " + std::to_string(kMaxArmyUnits);
    if (const int64_t cost = costOf(army); cost > enemy.cost)
        return "it costs " + std::to_string(cost) + ", over the enemy's " + std::to_string(enemy.cost);
    // No kind is in the army twice by now, so with distinct enemy kinds, equal line counts and a
    // full match mean the same set of kinds; unit counts play no part. Against an enemy of three
    // kinds, those three are refused, but those three plus a fourth pass.
    if (army.size() == enemy.lines.size() &&
        std::all_of(enemy.lines.begin(), enemy.lines.end(), [&](const ArmyLine& l) { return kinds.count(l.kind) > 0; }))
        return "it has the enemy's very kinds";
    return std::nullopt;
}

// Judges a single step, so it does not look at the minimum number of lines or at the enemy's
// kinds; callers that build an army with it still need campaignRefusal at the end. Even a kind
// priced 0 is stopped by the unit limit, so adding for as long as this returns true comes to an
// end.
bool canAdd(const std::vector<ArmyLine>& army, unitIdentification kind, int32_t enemyCost) {
    const int64_t price = Campaign::getUnitPrice(kind);
    if (price < 0) return false;
    auto line = std::find_if(army.begin(), army.end(), [&](const ArmyLine& l) { return l.kind == kind; });
    if (line == army.end() && army.size() >= static_cast<size_t>(kMaxArmyLines)) return false;
    if (costOf(army) + price > enemyCost) return false;
    // Reaching the limit exactly is allowed. At a price of 150, a line of 25 may grow (26 x 150 =
    // 3900), but a line of 26 may not (27 x 150 = 4050).
    if (line != army.end() && price * (line->count + 1) > kMaxLineCost) return false;
    return unitsOf(army) + 1 <= kMaxArmyUnits;
}

namespace {

void add(std::vector<ArmyLine>& army, unitIdentification kind) {
    // Growing the line that is already there keeps one line per kind, as campaignRefusal demands.
    for (ArmyLine& l : army)
        if (l.kind == kind) {
            ++l.count;
            return;
        }
    army.push_back({kind, 1});
}

// The candidates' own generator (SplitMix64): the same draws on every platform and library.
struct Draws {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number from 0 to n - 1.
    size_t below(size_t n) {
        // The top 53 bits fit a double exactly and give a fraction from 0 up to, but not
        // including, 1: a fraction of 0.7 with n = 4 gives 2.8, so 2. The min holds the result at
        // n - 1 should the product round up to n. Callers pass an n of at least 1.
        const double u = static_cast<double>(next() >> 11) * 0x1.0p-53;
        return std::min(n - 1, static_cast<size_t>(u * static_cast<double>(n)));
    }
};

}  // namespace

std::optional<std::vector<ArmyLine>> plainArmy(const GameContent& content, const CampaignEnemy& enemy) {
    std::vector<unitIdentification> melee;
    for (const UnitSpec& u : content.units())
        if (u.type == UnitsData::unitType::melee && Campaign::getUnitPrice(u.id) > 0) melee.push_back(u.id);
    // The stable sort leaves kinds of equal price in catalogue order, so the choice of three is
    // the same with any standard library.
    std::stable_sort(melee.begin(), melee.end(), [](unitIdentification a, unitIdentification b) {
        return Campaign::getUnitPrice(a) < Campaign::getUnitPrice(b);
    });
    if (melee.size() < static_cast<size_t>(kMinArmyLines)) return std::nullopt;
    melee.resize(static_cast<size_t>(kMinArmyLines));
    std::vector<ArmyLine> army;
    // Deals one unit per kind in each pass and stops after a pass that adds nothing. With prices
    // 10, 20 and 30 and an enemy cost of 100, the passes end at 60, 90 (the third kind no longer
    // fits) and 100, giving counts of 3, 2 and 1.
    for (bool added = true; added;) {
        added = false;
        for (unitIdentification k : melee)
            if (canAdd(army, k, enemy.cost)) {
                add(army, k);
                added = true;
            }
    }
    // Filling the lines does not make the army legal: the money may have run out before the third
    // line was opened, or the enemy may have exactly these three kinds.
    if (campaignRefusal(army, enemy)) return std::nullopt;
    return army;
}

std::vector<std::vector<ArmyLine>> candidateArmies(const std::vector<unitIdentification>& kinds, const CampaignEnemy& enemy,
                                                   size_t count, uint64_t seed) {
    std::vector<std::vector<ArmyLine>> out;
    std::set<std::string> seen;
    Draws draws{seed};
    const size_t maxLines = std::min(kinds.size(), static_cast<size_t>(kMaxArmyLines));
    // Besides giving up early, this protects the unsigned subtraction below, which would wrap
    // around if maxLines were smaller than the minimum.
    if (maxLines < static_cast<size_t>(kMinArmyLines)) return out;
    // Repeats and refused draws are thrown back; a bounded number of tries keeps a small kind
    // list (which has few different armies) from drawing for ever.
    for (size_t tries = 0; out.size() < count && tries < 50 * count + 100; ++tries) {
        // With seven kinds, maxLines is 5 and below(3) gives 0 to 2, so 3 to 5 lines. With exactly
        // three kinds the answer is 3.
        const size_t lines = kMinArmyLines + draws.below(maxLines - kMinArmyLines + 1);
        std::vector<unitIdentification> pool = kinds, chosen;
        for (size_t i = 0; i < lines; ++i) {
            const size_t k = draws.below(pool.size());
            chosen.push_back(pool[k]);
            pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(k));
        }
        std::vector<ArmyLine> army;
        // One unit of each chosen kind goes in first. If one of them does not fit, the whole draw
        // is dropped instead of going on with fewer lines than were drawn.
        bool fits = true;
        for (unitIdentification k : chosen) {
            if (!canAdd(army, k, enemy.cost)) fits = false;
            else add(army, k);
        }
        if (!fits) continue;
        // Each line's weight from 1 to 4: some armies lean on one kind, some spread evenly.
        std::vector<size_t> weight(army.size());
        for (size_t& w : weight) w = 1 + draws.below(4);
        // Adds one unit per turn to a line picked in proportion to its weight, among the lines
        // that can still grow. With weights 3, 1 and 2 all open, the total is 6; a pick of 3
        // passes the first line, leaving 0, and lands on the second. The army does not change
        // between the two loops, so both skip the same full lines and the pick always finds a
        // line.
        for (;;) {
            size_t total = 0;
            for (size_t i = 0; i < army.size(); ++i)
                if (canAdd(army, army[i].kind, enemy.cost)) total += weight[i];
            if (total == 0) break;
            size_t pick = draws.below(total);
            for (size_t i = 0; i < army.size(); ++i) {
                if (!canAdd(army, army[i].kind, enemy.cost)) continue;
                if (pick < weight[i]) {
                    ++army[i].count;
                    break;
                }
                pick -= weight[i];
            }
        }
        if (campaignRefusal(army, enemy)) continue;
        // Repeats are spotted by their text, so the same lines in another order count as another
        // army. The text is made before the move empties the vector.
        if (seen.insert(armyText(army)).second) out.push_back(std::move(army));
    }
    return out;
}

// The text is also the key for spotting repeats and the player option of every simulated battle,
// so a change of format reaches those uses too.
std::string armyText(const std::vector<ArmyLine>& army) {
    std::string s;
    for (const ArmyLine& l : army) {
        if (!s.empty()) s += ',';
        s += name(l.kind) + ":" + std::to_string(l.count);
    }
    return s;
}

namespace {

struct Score {
    uint64_t wins = 0, runs = 0;
    int64_t enemyLosses = 0, playerLosses = 0;
    void add(const BattleOutcome& b) {
        ++runs;
        // Side 1 is the player and side 0 the enemy, in the winner as in the losses. A battle with
        // any other winner value still counts as a run, so it lowers the win rate.
        if (b.winner == 1) ++wins;
        enemyLosses += b.losses[0];
        playerLosses += b.losses[1];
    }
};

// Better first: more wins over the same battles, then more of the enemy killed for fewer of
// one's own, then the earlier candidate (so ties never depend on anything but the draw).
bool better(const Score& a, size_t ia, const Score& b, size_t ib) {
    if (a.wins != b.wins) return a.wins > b.wins;
    // With equal wins, 40 kills for 12 losses (28) rank above 45 kills for 20 losses (25).
    const int64_t ma = a.enemyLosses - a.playerLosses, mb = b.enemyLosses - b.playerLosses;
    if (ma != mb) return ma > mb;
    return ia < ib;
}

// The kinds a search may buy: the given list, or every priced kind of the catalogue. No kind is
// kept from the player until some battle: the inventory cards recruit any kind at any time.
std::vector<unitIdentification> kindsFor(const GameContent& content, const std::string& list) {
    if (!list.empty()) return parseKindList(list, static_cast<size_t>(kMinArmyLines));
    std::vector<unitIdentification> kinds;
    for (const UnitSpec& u : content.units())
        if (Campaign::getUnitPrice(u.id) > 0) kinds.push_back(u.id);
    return kinds;
}

json armyJson(const std::vector<ArmyLine>& army) {
    json a = json::array();
    for (const ArmyLine& l : army) a.push_back({{"kind", name(l.kind)}, {"count", l.count}});
    return a;
}

double rate(double x) { return std::round(x * 1e6) / 1e6; }

json measuredJson(const std::vector<ArmyLine>& army, const Score& s) {
    // With no runs the interval is 0 to 1 and the divisor below becomes 1, so nothing is divided
    // by zero. 150 wins in 200 runs give 0.75, with an interval of about 0.686 to 0.805.
    const Interval ci = wilsonInterval(s.wins, s.runs);
    const double n = static_cast<double>(std::max<uint64_t>(s.runs, 1));
    return {{"army", armyText(army)},
            {"lines", armyJson(army)},
            {"cost", costOf(army)},
            {"units", unitsOf(army)},
            {"runs", s.runs},
            {"wins", s.wins},
            {"p_player", rate(static_cast<double>(s.wins) / n)},
            {"p_low", rate(ci.low)},
            {"p_high", rate(ci.high)},
            {"mean_losses", {{"player", tidy(static_cast<double>(s.playerLosses) / n)},
                             {"enemy", tidy(static_cast<double>(s.enemyLosses) / n)}}}};
}

}  // namespace

void runSolve(const GameContent& content, const SolveOptions& o, std::ostream& out, std::ostream* progress) {
    // The lower bounds matter further down: measure divides by its number of battles, and
    // ranked.front() needs at least one finalist.
    checkedRange(o.maxTime, "--max-time", 1.0, kMaxGameTime);
    if (o.candidates < 1) throw ArgumentError{"--candidates: must be 1 or more"};
    if (o.finalists < 1) throw ArgumentError{"--finalists: must be 1 or more"};
    if (o.screenRuns < 1) throw ArgumentError{"--screen-runs: must be 1 or more"};
    if (o.runs < 1 || o.runs > kMaxOddsRuns) throw ArgumentError{"--runs: must be 1 to " + std::to_string(kMaxOddsRuns)};
    const std::vector<unitIdentification> kinds = kindsFor(content, o.kinds);
    const int jobs = workersFor(o.jobs, progress);
    const CampaignEnemy enemy = campaignEnemy(content, o.battle);

    // Three streams from the one seed: the candidates, the screening battles (the same for every
    // candidate of a round, so they are compared on equal terms), and the final battles (fresh, so
    // the finalists' odds are not lifted by the luck that got them through the screening).
    const uint64_t drawSeed = battleSeed(o.seed, 0), screenBase = battleSeed(o.seed, 1), finalBase = battleSeed(o.seed, 2);
    // The plain army is measured with the finalists whatever the kinds, as the yardstick of a
    // new player's first try; it competes only when its kinds are among those to buy.
    const auto plain = plainArmy(content, enemy);
    const bool plainCompetes = plain && std::all_of(plain->begin(), plain->end(), [&](const ArmyLine& l) {
        return std::find(kinds.begin(), kinds.end(), l.kind) != kinds.end();
    });
    std::vector<std::vector<ArmyLine>> armies;
    // A drawn army equal to the plain one is left out, so that army is not measured twice. Once
    // inserted below, index 0 is the plain army whenever `plain` holds a value.
    for (auto& a : candidateArmies(kinds, enemy, o.candidates, drawSeed))
        if (!plain || armyText(a) != armyText(*plain)) armies.push_back(std::move(a));
    if (armies.empty() && !plainCompetes)
        throw ArgumentError{"--kinds: no army of these kinds fits battle " + std::to_string(o.battle) + "'s rules"};
    if (plain) armies.insert(armies.begin(), *plain);  // candidate 0

    auto optionsFor = [&](const std::vector<ArmyLine>& army, uint64_t seed) {
        RunOptions r;
        r.mode = UiState::campaign;
        r.battle = o.battle;
        r.player = armyText(army);
        r.seed = seed;
        r.maxTime = o.maxTime;
        r.playerPolicy = o.policy;
        return r;
    };
    // Done before the workers and the clock start, so the reported seconds leave it out.
    prepareBattlefieldNavMeshes(content);
    const auto start = std::chrono::steady_clock::now();
    uint64_t battles = 0;
    int workers = 0;  // the most any round ran at once
    // Runs battles [from, from + n) of the stream `base` for each of `who`, adding them to `scores`.
    auto measure = [&](const std::vector<size_t>& who, uint64_t base, uint64_t from, uint64_t n, std::vector<Score>& scores,
                       const std::string& label) {
        // Jobs are numbered army by army: with who = {2, 5} and n = 4, job 5 is army 5 (5 / 4 = 1)
        // in battle from + 1 (5 % 4 = 1). The scores are summed after the workers finish, by job
        // number, so the order in which battles end does not matter.
        const auto outcomes = runMany(
            who.size() * n, jobs,
            [&](uint64_t i) {
                return outcomeOf(simulateBattle(content, optionsFor(armies[who[static_cast<size_t>(i / n)]], battleSeed(base, from + i % n))));
            },
            progress, label);
        for (size_t i = 0; i < outcomes.size(); ++i) scores[who[static_cast<size_t>(i / n)]].add(outcomes[i]);
        battles += outcomes.size();
        workers = std::max(workers, workersUsed(who.size() * n, jobs));
    };

    // Successive halving: every survivor fights the round's new battles, the better half (by all
    // its battles so far) goes on, and each round has twice the battles of the one before.
    std::vector<Score> screen(armies.size());
    std::vector<size_t> alive(armies.size());
    std::iota(alive.begin(), alive.end(), size_t{0});
    // The plain army leaves the screening but keeps its place in `armies`, so indices stay valid.
    // At least one other army remains, or the check above would have thrown.
    if (plain && !plainCompetes) alive.erase(alive.begin());
    json rounds = json::array();
    // `seen` is both the number of battles each survivor has fought and the offset of the next
    // ones: with screenRuns at 4, round 1 fights battles 0 to 3 and round 2 battles 4 to 11.
    uint64_t seen = 0, n = o.screenRuns;
    for (int round = 1;; ++round) {
        measure(alive, screenBase, seen, n, screen, "solve round " + std::to_string(round));
        seen += n;
        std::stable_sort(alive.begin(), alive.end(), [&](size_t a, size_t b) { return better(screen[a], a, screen[b], b); });
        rounds.push_back({{"candidates", alive.size()}, {"battles_each", seen}});
        if (alive.size() <= o.finalists) break;
        // Keeps the front of the sorted list. With 4 finalists, 301 armies shrink to 151, 76, 38,
        // 19, 10, 5 and 4. The list is longer than `finalists` here, so it gets shorter each time
        // and the loop ends.
        alive.resize(std::max(o.finalists, (alive.size() + 1) / 2));
        n *= 2;
    }

    std::vector<size_t> finals = alive;
    const bool plainIn = plain && std::find(finals.begin(), finals.end(), size_t{0}) == finals.end();
    if (plainIn) finals.push_back(0);
    std::vector<Score> final(armies.size());
    measure(finals, finalBase, 0, o.runs, final, "solve final");
    // Ranks `alive` and not `finals`, so a plain army added just to be measured cannot be named
    // best. The screening scores are not carried over; the final battles alone decide.
    std::vector<size_t> ranked = alive;
    std::stable_sort(ranked.begin(), ranked.end(), [&](size_t a, size_t b) { return better(final[a], a, final[b], b); });
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    json j;
    j["battle"] = o.battle;
    j["enemy"] = armyJson(enemy.lines);
    j["enemy_cost"] = enemy.cost;
    j["player_policy"] = policyName(o.policy);
    j["seed"] = o.seed;
    j["kinds"] = json::array();
    for (unitIdentification k : kinds) j["kinds"].push_back(name(k));
    // A plain army that did not compete is not counted as a candidate: 301 entries are then
    // reported as 300.
    j["search"] = {{"candidates", armies.size() - (plain && !plainCompetes ? 1 : 0)}, {"rounds", rounds}, {"final_runs", o.runs}, {"battles", battles}};
    j["best"] = measuredJson(armies[ranked.front()], final[ranked.front()]);
    // Starting from an array makes a single finalist give [] here and not null; the best army is
    // not repeated in this list.
    json others = json::array();
    for (size_t k = 1; k < ranked.size(); ++k) others.push_back(measuredJson(armies[ranked[k]], final[ranked[k]]));
    j["finalists"] = others;
    j["plain"] = plain ? measuredJson(*plain, final[0]) : json(nullptr);
    j["wall"] = {{"jobs", workers}, {"seconds", tidy(wall)}};
    out << j.dump() << '\n';
}

}  // namespace game::sim
