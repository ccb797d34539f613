// The army search: the campaign's buying rules as the search applies them, the armies it
// proposes, the round-robin player, and one answer for one seed whatever the workers.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "battle/BattleEvents.h"
#include "common/ShippedContent.h"
#include "content/GameContent.h"
#include "tools/SimSolve.h"

using namespace game;
using json = nlohmann::json;

namespace {

const GameContent& content() { return testctx::shippedContent(); }

sim::CampaignEnemy threeLineEnemy(int32_t cost) {
    using K = unitIdentification;
    return {0, {{K::heavy, 10}, {K::twoHanded, 4}, {K::landmine, 2}}, cost};
}

}  // namespace

TEST(CampaignRulesTest, RefusesWhatTheSelectionScreenWouldAndNothingElse) {
    struct Case {
        const char* army;
        int32_t enemyCost;
        const char* refusal;  // a part of the reason, or nullptr: accepted
    };
    const Case cases[] = {
        {"karate:10,spear:5,hammer:2", 10000, nullptr},
        {"karate:20,spear:1,hammer:1", 10000, nullptr},  // a line worth exactly 4000
        {"karate:21,spear:1,hammer:1", 10000, "costs 4200, over 4000"},
        {"hammer:8,spear:1,karate:1", 10000, nullptr},  // 4000 again, at another price
        {"hammer:9,spear:1,karate:1", 10000, "costs 4500, over 4000"},
        {"karate:20,heavy:19,spear:1", 20000, nullptr},  // the 40th unit
        {"karate:20,heavy:19,spear:2", 20000, "41 units, over 40"},
        {"karate:10,spear:10,hammer:2", 5200, nullptr},  // the enemy's cost exactly
        {"karate:11,spear:10,hammer:2", 5200, "costs 5400, over the enemy's 5200"},
        {"karate:10,spear:5", 10000, "2 lines, under 3"},
        {"heavy:1,twoHanded:1,landmine:1", 10000, "the enemy's very kinds"},
        {"landmine:1,heavy:5,twoHanded:1", 10000, "the enemy's very kinds"},  // in any order
        {"heavy:1,twoHanded:1,landmine:1,karate:1", 10000, nullptr},         // a fourth line
        {"heavy:1,twoHanded:1,karate:1", 10000, nullptr},
    };
    for (const Case& c : cases) {
        const auto army = sim::parseSpec(c.army, "--player");
        const auto why = sim::campaignRefusal(army, threeLineEnemy(c.enemyCost));
        if (!c.refusal) {
            EXPECT_FALSE(why) << c.army << ": " << *why;
        } else {
            ASSERT_TRUE(why) << c.army;
            EXPECT_NE(why->find(c.refusal), std::string::npos) << c.army << ": " << *why;
        }
    }
    // Lines parseSpec never makes.
    using K = unitIdentification;
    EXPECT_NE(sim::campaignRefusal({{K::karate, 1}, {K::spear, 1}, {K::hammer, 1}, {K::knight, 1}, {K::brute, 1}, {K::heavy, 1}},
                                   threeLineEnemy(10000))
                  ->find("6 lines, over 5"),
              std::string::npos);
    EXPECT_NE(sim::campaignRefusal({{K::karate, 2}, {K::spear, 1}, {K::karate, 1}}, threeLineEnemy(10000))->find("two lines"),
              std::string::npos);
    EXPECT_NE(sim::campaignRefusal({{K::karate, 0}, {K::spear, 1}, {K::hammer, 1}}, threeLineEnemy(10000))->find("no units"),
              std::string::npos);
}

TEST(CampaignRulesTest, OneMoreUnitIsRefusedAtEachLimit) {
    using K = unitIdentification;
    struct Case {
        const char* army;
        K kind;
        int32_t enemyCost;
        bool accepted;
    };
    const Case cases[] = {
        {"karate:19,spear:1,hammer:1", K::karate, 10000, true},
        {"karate:20,spear:1,hammer:1", K::karate, 10000, false},  // the line would pass 4000
        {"karate:5,spear:1,hammer:1", K::knight, 10000, true},
        {"karate:1,spear:1,hammer:1,knight:1,brute:1", K::heavy, 10000, false},  // a sixth kind
        {"karate:1,spear:1,hammer:1,knight:1,brute:1", K::brute, 10000, true},   // a fifth line grows
        {"karate:4,spear:1,hammer:1", K::karate, 1720, true},                    // up to the enemy's cost exactly
        {"karate:4,spear:1,hammer:1", K::spear, 1720, false},
        {"karate:20,heavy:19,spear:1", K::spear, 20000, false},  // a 41st unit
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::canAdd(sim::parseSpec(c.army, "--player"), c.kind, c.enemyCost), c.accepted)
            << c.army << " + " << UnitsData::kindName(c.kind);
}

TEST(SolveTest, EveryProposedArmyIsOneThePlayerCouldBuy) {
    std::vector<unitIdentification> every;
    for (const UnitSpec& u : content().units()) every.push_back(u.id);
    for (int battle : {1, 2, 3, 4, 5, 6, 12, 53}) {
        const sim::CampaignEnemy enemy = sim::campaignEnemy(content(), battle);
        for (uint64_t seed : {1ull, 99ull}) {
            const auto armies = sim::candidateArmies(every, enemy, 40, seed);
            EXPECT_EQ(armies.size(), 40u) << "battle " << battle;
            std::set<std::string> seen;
            for (const auto& a : armies) {
                const auto why = sim::campaignRefusal(a, enemy);
                EXPECT_FALSE(why) << "battle " << battle << ": " << sim::armyText(a) << ": " << *why;
                EXPECT_TRUE(seen.insert(sim::armyText(a)).second) << "proposed twice: " << sim::armyText(a);
            }
        }
        const auto plain = sim::plainArmy(content(), enemy);
        ASSERT_TRUE(plain) << "battle " << battle;
        EXPECT_FALSE(sim::campaignRefusal(*plain, enemy));
    }
    // With only the enemy's own three kinds to buy, every army would be its very kinds: none is proposed.
    const sim::CampaignEnemy three = sim::campaignEnemy(content(), 3);
    ASSERT_EQ(three.lines.size(), 3u);
    std::vector<unitIdentification> own;
    for (const ArmyLine& l : three.lines) own.push_back(l.kind);
    EXPECT_TRUE(sim::candidateArmies(own, three, 10, 1).empty());
    // A search limited to a few kinds proposes those kinds only, and each army once.
    using K = unitIdentification;
    const auto few = sim::candidateArmies({K::karate, K::heavy, K::spear, K::hunter}, three, 50, 3);
    EXPECT_EQ(few.size(), 50u);
    for (const auto& a : few)
        for (const ArmyLine& l : a) EXPECT_TRUE(l.kind != K::knight && l.kind != K::hammer) << sim::armyText(a);
}

TEST(SolveTest, ThePlainArmyIsTheThreeCheapestMeleeKindsFilledInTurn) {
    const auto plain = sim::plainArmy(content(), sim::campaignEnemy(content(), 1));
    ASSERT_TRUE(plain);
    // Prices 200, 210 and 220: 40 units, one to each line in turn, the first line one ahead.
    EXPECT_EQ(sim::armyText(*plain), "karate:14,heavy:13,spear:13");
}

TEST(PlayerPolicyTest, RoundRobinTakesTheLinesInTurnAndItsPressesReplay) {
    sim::RunOptions o;
    o.mode = game::UiState::campaign;
    o.battle = 2;
    o.player = "hammer:3,knight:2,heavy:4";
    o.seed = 1;
    o.playerPolicy = sim::PlayerPolicy::roundRobin;
    std::vector<std::string> order;
    const sim::BattleResult turns = sim::simulateBattle(content(), o, [&](const BattleEvent& e) {
        if (e.player && e.kind == BattleEvent::Kind::spawn) order.push_back(e.kindName);
    });
    // One unit a line in turn; once knight is spent the turn goes to the second line left, so
    // heavy follows it, as the enemy commander's lines go.
    const std::vector<std::string> want = {"hammer", "knight", "heavy", "hammer", "knight",
                                           "heavy",  "hammer", "heavy", "heavy"};
    ASSERT_GE(order.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + static_cast<long>(want.size())), want);

    // The presses it made are a recording's presses: played as such, the battle is the same.
    sim::RunOptions pressed = o;
    pressed.playerPolicy = sim::PlayerPolicy::none;
    pressed.presses = turns.pressed;
    EXPECT_EQ(sim::simulateBattle(content(), pressed).summary, turns.summary);

    // Nobody pressing is the default, and deploys each line to its end.
    sim::RunOptions none = o;
    none.playerPolicy = sim::PlayerPolicy::none;
    std::vector<std::string> plain;
    const sim::BattleResult unpressed = sim::simulateBattle(content(), none, [&](const BattleEvent& e) {
        if (e.player && e.kind == BattleEvent::Kind::spawn) plain.push_back(e.kindName);
    });
    EXPECT_TRUE(unpressed.pressed.empty());
    ASSERT_GE(plain.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(plain.begin(), plain.begin() + 5),
              (std::vector<std::string>{"hammer", "hammer", "hammer", "knight", "knight"}));

    // Presses of one's own and the policy's cannot both be had.
    sim::RunOptions both = o;
    both.selects = {{3.0, 1}};
    EXPECT_THROW(sim::validate(both), sim::ArgumentError);
    EXPECT_EQ(sim::playerPolicyNamed("round-robin", "--player-policy"), sim::PlayerPolicy::roundRobin);
    EXPECT_THROW(sim::playerPolicyNamed("roundrobin", "--player-policy"), sim::ArgumentError);
}

TEST(SolveTest, OneSeedGivesOneAnswerWhateverTheWorkers) {
    auto solve = [](int jobs, uint64_t seed) {
        sim::SolveOptions o;
        o.battle = 1;
        o.candidates = 5;
        o.screenRuns = 1;
        o.finalists = 2;
        o.runs = 3;
        o.maxTime = 120;
        o.jobs = jobs;
        o.seed = seed;
        std::ostringstream out;
        sim::runSolve(content(), o, out, nullptr);
        json j = json::parse(out.str());
        j.erase("wall");
        return j;
    };
    const json one = solve(1, 7);
    EXPECT_EQ(solve(3, 7), one);
    // 6 armies (the plain one and 5 drawn), halved to 3 and then 2, the last measured afresh.
    EXPECT_EQ(one["search"]["candidates"], 6);
    EXPECT_EQ(one["search"]["rounds"], json::parse(R"([{"candidates":6,"battles_each":1},{"candidates":3,"battles_each":3},)"
                                                   R"({"candidates":2,"battles_each":7}])"));
    // The plain army is measured afresh too, when it is not a finalist already.
    ASSERT_EQ(one["finalists"].size(), 1u);
    const json plainArmy = one["plain"]["army"];
    const int finals = one["best"]["army"] == plainArmy || one["finalists"][0]["army"] == plainArmy ? 2 : 3;
    EXPECT_EQ(one["search"]["battles"], 6 * 1 + 3 * 2 + 2 * 4 + finals * 3);
    EXPECT_EQ(one["best"]["runs"], 3);
    EXPECT_EQ(one["plain"]["runs"], 3);
    EXPECT_NE(solve(1, 8)["best"], json()) << "another seed still answers";

    // Kinds that make no army the rules allow: the enemy's very kinds, and nothing else.
    sim::SolveOptions bad;
    bad.battle = 3;
    for (const ArmyLine& l : sim::campaignEnemy(content(), 3).lines)
        bad.kinds += (bad.kinds.empty() ? "" : ",") + std::string(UnitsData::kindName(l.kind));
    std::ostringstream out;
    EXPECT_THROW(sim::runSolve(content(), bad, out, nullptr), sim::ArgumentError);
}
