// Many-battle runs: per-battle seeds, the Wilson interval, quantiles, the worker pool, and odds
// that do not depend on how many workers ran them.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "common/ScratchDir.h"

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "common/ShippedContent.h"
#include "content/GameContent.h"
#include "tools/SimOdds.h"
#include "tools/SimStats.h"

using namespace game;
using json = nlohmann::json;

namespace {

const game::GameContent& content() { return testctx::shippedContent(); }

}  // namespace

// A double holds integers exactly up to 2^53, so a seed kept to 53 bits survives a JSON reader
// that stores numbers as doubles.
TEST(BattleSeedTest, DependsOnlyOnTheBaseAndIndexAndStaysExactAsADouble) {
    // SplitMix64's first output for seed 0 is 0xE220A8397B1DCDAF; we keep its top 53 bits.
    EXPECT_EQ(sim::battleSeed(0, 0), 0xE220A8397B1DCDAFull >> 11);
    // A pinned literal catches a changed mixing formula, which the repeat call below would miss
    // because a new formula still agrees with itself.
    EXPECT_EQ(sim::battleSeed(7, 999), 5333178770296319ull);
    EXPECT_EQ(sim::battleSeed(7, 999), sim::battleSeed(7, 999));
    std::set<uint64_t> seen;
    for (uint64_t base : {0ull, 1ull, 2ull})
        for (uint64_t i = 0; i < 5000; ++i) {
            uint64_t s = sim::battleSeed(base, i);
            EXPECT_LT(s, 1ull << 53);
            seen.insert(s);
        }
    // 3 bases times 5000 indices. Were the seed merely base + index, base 1 index 0 would repeat
    // base 0 index 1 and only 5002 values would remain.
    EXPECT_EQ(seen.size(), 15000u) << "neighbouring bases and indices give different seeds";
}

TEST(WilsonIntervalTest, MatchesPublishedValues) {
    struct Case {
        uint64_t x, n;
        double low, high;
    };
    // Newcombe (1998), table I, and the usual textbook cases.
    for (const Case& c : {Case{81, 263, 0.2553, 0.3662}, Case{15, 148, 0.0624, 0.1605}, Case{0, 20, 0.0, 0.1611},
                          Case{1, 29, 0.0061, 0.1718}, Case{0, 10, 0.0, 0.2775}, Case{5, 10, 0.2366, 0.7634},
                          Case{10, 10, 0.7225, 1.0}, Case{50, 100, 0.4038, 0.5962}}) {
        // The tolerance is half a unit in the fourth decimal, the precision of the table. For 0 of
        // 20 the 95% upper bound is z²/(n + z²) = 3.8415 / 23.8415 = 0.1611.
        sim::Interval ci = sim::wilsonInterval(c.x, c.n);
        EXPECT_NEAR(ci.low, c.low, 5e-5) << c.x << "/" << c.n;
        EXPECT_NEAR(ci.high, c.high, 5e-5) << c.x << "/" << c.n;
        // The tolerance above would let a bound slip just outside 0..1 through rounding, so the
        // limits are checked exactly as well.
        EXPECT_GE(ci.low, 0.0);
        EXPECT_LE(ci.high, 1.0);
    }
    // With no battles nothing is known, so the interval is the whole range instead of the result
    // of dividing by zero.
    sim::Interval none = sim::wilsonInterval(0, 0);
    EXPECT_EQ(none.low, 0.0);
    EXPECT_EQ(none.high, 1.0);
}

TEST(WorkerPoolTest, ResultsComeBackInIndexOrderAndFailuresFailTheRun) {
    // Each field is computed from the index, so an outcome stored in the wrong slot shows up
    // below.
    auto battle = [](uint64_t i) {
        sim::BattleOutcome b;
        b.winner = static_cast<int8_t>(i % 2);
        b.time = static_cast<double>(i) * 1.5;
        b.losses[1] = static_cast<int32_t>(i);
        return b;
    };
    // One worker, several, and more workers than the 37 battles can occupy.
    for (int jobs : {1, 4, 64}) {
        auto r = sim::runMany(37, jobs, battle, nullptr, "test");
        ASSERT_EQ(r.size(), 37u);
        for (uint64_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].winner, static_cast<int8_t>(i % 2));
            EXPECT_EQ(r[i].time, static_cast<double>(i) * 1.5);
            EXPECT_EQ(r[i].losses[1], static_cast<int32_t>(i));
        }
    }
    // A battle that throws fails the whole run and says why, and no battle after it is taken.
    auto failure = [](uint64_t count, int jobs, const std::function<sim::BattleOutcome(uint64_t)>& b) {
        try {
            sim::runMany(count, jobs, b, nullptr, "test");
        } catch (const std::runtime_error& e) {
            // Battles may throw other types: the std::invalid_argument below is no
            // std::runtime_error, so it reaches this handler only if runMany rethrows it as one on
            // the calling thread.
            return std::string(e.what());
        }
        // This text contains none of the messages searched for below, so a run that wrongly
        // succeeds fails those checks.
        return std::string("the run did not fail");
    };
    const std::string thrown = failure(20, 3, [](uint64_t i) -> sim::BattleOutcome {
        if (i == 11) throw std::runtime_error("battle 11 broke");
        return {};
    });
    EXPECT_NE(thrown.find("battle 11 broke"), std::string::npos) << thrown;
    std::atomic<uint64_t> after{0};
    // One worker makes the order strict: battles 0 to 4 finish, 5 throws, and 6 to 19 must not
    // start. With more workers a later battle could already be under way when 5 throws, so the
    // count would prove nothing.
    const std::string first = failure(20, 1, [&after](uint64_t i) -> sim::BattleOutcome {
        if (i == 5) throw std::invalid_argument("battle 5 broke");
        if (i > 5) ++after;
        return {};
    });
    EXPECT_NE(first.find("test: battle 5 broke"), std::string::npos) << first;
    EXPECT_EQ(after.load(), 0u) << "battles were taken after the one that failed";
}

namespace {

// Parses the output line by line: with `each` set, the battles come first in index order and the
// totals are the last line.
std::vector<json> oddsLines(sim::OddsOptions o) {
    std::ostringstream out;
    sim::runOdds(content(), o, out, nullptr);
    std::vector<json> lines;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) lines.push_back(json::parse(l));
    return lines;
}

}  // namespace

TEST(OddsTest, TheSameWhateverTheWorkersAndEachBattleIsTheOneRunGives) {
    sim::OddsOptions o;
    o.player = "hunter:2,karate:4";
    o.enemy = "knight:3,spear:4";
    o.allLocations = true;
    o.runs = 10;
    o.seed = 5;
    o.each = true;
    o.jobs = 1;
    auto one = oddsLines(o);
    o.jobs = 4;
    auto four = oddsLines(o);
    // Ten battle lines and the totals.
    ASSERT_EQ(one.size(), 11u);
    ASSERT_EQ(four.size(), 11u);
    json a = one.back(), b = four.back();
    EXPECT_EQ(a["wall"]["jobs"], 1);
    EXPECT_EQ(b["wall"]["jobs"], std::min(4, sim::availableCores()));  // never more workers than cores
    // The worker count sits under "wall" and differs between the two runs, so that part has to go
    // before the rest can be compared.
    a.erase("wall");
    b.erase("wall");
    EXPECT_EQ(a, b);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(one[i], four[i]);

    EXPECT_EQ(a["runs"], 10);
    // Battles without a winner are counted apart, so the three counts together must account for
    // each run.
    EXPECT_EQ(a["player_wins"].get<int>() + a["enemy_wins"].get<int>() + a["unfinished"].get<int>(), 10);
    EXPECT_LE(a["p_low"].get<double>(), a["p_player"].get<double>());
    EXPECT_GE(a["p_high"].get<double>(), a["p_player"].get<double>());
    EXPECT_LE(a["battle_time"]["p25"].get<double>(), a["battle_time"]["p75"].get<double>());

    // Battle 3 of the run is `run` with its seed and battlefield.
    sim::RunOptions r;
    r.player = o.player;
    r.enemy = o.enemy;
    r.location = one[3]["location"];
    r.seed = one[3]["seed"].get<uint64_t>();
    // Battles are numbered from 0 and locations from 1, so battle 3 is fought at location 4.
    EXPECT_EQ(r.location, 4);
    sim::BattleResult alone = sim::simulateBattle(content(), r);
    // Must stop the test here, since the next line dereferences the optional.
    ASSERT_TRUE(alone.playerWon.has_value());
    EXPECT_EQ(one[3]["winner"], *alone.playerWon ? "player" : "enemy");
    EXPECT_NEAR(one[3]["game_over_time"].get<double>(), alone.gameOverTime, 1e-5);
    // Index 1 of the losses is the player's side.
    EXPECT_EQ(one[3]["losses"]["player"], alone.losses[1]);
}

TEST(OddsTest, EarlierBattlesInTheSameProcessLeaveNoTrace) {
    sim::RunOptions r;
    r.player = "grenade:2,karate:6";
    r.enemy = "spear:8,medik:1";
    r.location = 6;
    r.seed = 77;
    // The baseline has to be taken before the other modes run, or whatever they leave behind would
    // be in both summaries and go unnoticed.
    const std::string fresh = sim::simulateBattle(content(), r).summary;
    // A random battle, a campaign battle and the tutorial use the generator, the menu controller
    // in other states and other single instances; none of it may reach the next battle.
    sim::RunOptions random;
    random.mode = game::UiState::random;
    random.seed = 3;
    sim::simulateBattle(content(), random);
    sim::RunOptions campaign;
    campaign.mode = game::UiState::campaign;
    campaign.battle = 5;
    campaign.player = "brute:10";
    campaign.seed = 4;
    sim::simulateBattle(content(), campaign);
    sim::RunOptions tutorial;
    tutorial.mode = game::UiState::tutorial;
    tutorial.seed = 9;
    sim::simulateBattle(content(), tutorial);
    EXPECT_EQ(sim::simulateBattle(content(), r).summary, fresh);
}

// One-on-one mirrors of the casters: the two sides act in the same frames, so every battle is
// decided by an exact tie (the first conversion, the first swallow). Over seeds each side must
// get its share of them, and one seed must always give the same battle.
TEST(MirrorTest, ExactTiesGoEitherWayOverSeedsAndOneSeedGivesOneBattle) {
    // Each side needs at least 24 / 4 = 6 wins. A tie rule that favours one side would give 24 to
    // 0, while a fair coin falls below 6 for a given side about 0.3% of the time. The seeds are
    // fixed, so the outcome does not vary from run to run.
    constexpr int kSeeds = 24;
    for (const char* army : {"mage:1", "vortex:1", "vortex:2"}) {
        SCOPED_TRACE(army);
        sim::RunOptions r;
        r.player = army;
        r.enemy = army;
        r.location = 2;
        int player = 0, enemy = 0;
        std::string seedFive;
        for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
            r.seed = seed;
            const sim::BattleResult b = sim::simulateBattle(content(), r);
            ASSERT_TRUE(b.playerWon.has_value()) << "seed " << seed;
            (*b.playerWon ? player : enemy) += 1;
            if (seed == 5) seedFive = b.summary;
        }
        EXPECT_GE(player, kSeeds / 4);
        EXPECT_GE(enemy, kSeeds / 4);
        // Seed 5 is played again after the 19 battles of seeds 6 to 24, so state carried over
        // between battles would change its summary.
        r.seed = 5;
        EXPECT_EQ(sim::simulateBattle(content(), r).summary, seedFive) << "after other battles in between";
    }
}

TEST(OddsTest, BadOptionsNameTheArgument) {
    sim::OddsOptions o;
    o.player = "karate:3";
    o.enemy = "spear:3";
    // Expects an ArgumentError whose message contains `needle`; another exception type escapes and
    // fails the test too.
    auto fails = [&](sim::OddsOptions bad, const std::string& needle) {
        try {
            std::ostringstream out;
            sim::runOdds(content(), bad, out, nullptr);
            ADD_FAILURE() << needle;
        } catch (const sim::ArgumentError& e) {
            EXPECT_NE(e.message.find(needle), std::string::npos) << e.message;
        }
    };
    // Each case starts again from the valid options, so just one argument is wrong at a time and
    // the message can only be about that one.
    auto b = o;
    b.enemy = "ninja:2";
    fails(b, "--enemy");
    b = o;
    b.location = 0;
    fails(b, "--location");
    b = o;
    b.runs = 0;
    fails(b, "--runs");
    b = o;
    b.jobs = -2;
    fails(b, "--jobs");
}

namespace {

// Unlike the odds, the whole output is a single JSON document. An ArgumentError passes through to
// the caller, which the refusals at the end of the test rely on.
json balanceOf(sim::BalanceOptions o) {
    std::ostringstream out;
    sim::runBalance(content(), o, out, nullptr);
    return json::parse(out.str());
}

}  // namespace

TEST(BalanceTest, EqualCostArmiesAMatrixAndRanksThatDoNotDependOnTheWorkers) {
    sim::BalanceOptions o;
    o.kinds = "hunter,karate,brute";
    o.budget = 3000;
    o.runs = 2;
    o.jobs = 1;
    const auto png = testctx::scratchPath("balance-test.png");
    // A picture left by an earlier run would satisfy the size check at the end even if this run
    // wrote none.
    std::filesystem::remove(png);
    o.png = png.string();
    json a = balanceOf(o);
    o.jobs = 3;
    // Only the first run draws the picture, so the comparison also shows that drawing it leaves
    // the numbers alone.
    o.png.reset();
    json b = balanceOf(o);
    a.erase("wall");
    b.erase("wall");
    EXPECT_EQ(a, b);

    // Catalogue order; counts are floor(budget / price) and at least 1.
    ASSERT_EQ(a["kinds"].size(), 3u);
    EXPECT_EQ(a["kinds"][0]["kind"], "karate");
    // 15 units for 3000 means a price above 187.5 and at most 200; a price change beyond that
    // range changes this count.
    EXPECT_EQ(a["kinds"][0]["count"], 15);
    EXPECT_EQ(a["kinds"][1]["kind"], "brute");
    EXPECT_EQ(a["kinds"][1]["count"], 4);
    EXPECT_EQ(a["kinds"][2]["kind"], "hunter");
    EXPECT_EQ(a["kinds"][2]["count"], 2);
    EXPECT_EQ(a["matrix"]["win_rate"].size(), 3u);
    EXPECT_EQ(a["matrix"]["win_rate"][0].size(), 3u);

    // Every battle between two different kinds is one kind's win and the other's loss.
    int wins = 0, losses = 0;
    std::set<int> ranks;
    for (const json& k : a["kinds"]) {
        wins += k["wins"].get<int>();
        losses += k["losses"].get<int>();
        ranks.insert(k["rank"].get<int>());
        // Eight battles per kind: two opponents, with four battles against each when `runs` is 2.
        EXPECT_EQ(k["wins"].get<int>() + k["losses"].get<int>() + k["unfinished"].get<int>(), 2 * 2 * 2);
    }
    EXPECT_EQ(wins, losses);
    // A set of exactly 1, 2 and 3 means no rank is shared or skipped, even if scores tie.
    EXPECT_EQ(ranks, (std::set<int>{1, 2, 3}));
    for (const json& k : a["kinds"])
        for (const json& other : a["kinds"])
            if (k["rank"] < other["rank"]) {
                // Equal scores are allowed, since tied kinds still get different ranks.
                EXPECT_GE(k["score"].get<double>(), other["score"].get<double>());
            }
    // file_size throws if the file is missing, so this also proves that the picture was written.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    std::filesystem::remove(png);

    sim::BalanceOptions bad;
    // A single kind has no opponent to be ranked against.
    bad.kinds = "karate";
    EXPECT_THROW(balanceOf(bad), sim::ArgumentError);
    // A repeated kind is refused, not merged into one or matched against itself.
    bad.kinds = "karate,karate";
    EXPECT_THROW(balanceOf(bad), sim::ArgumentError);
    bad.kinds = "";
    // Counts are raised to at least 1, so a zero budget must be refused outright or it would still
    // field one unit a side.
    bad.budget = 0;
    EXPECT_THROW(balanceOf(bad), sim::ArgumentError);
}
