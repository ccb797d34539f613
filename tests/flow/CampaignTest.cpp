// Campaign enemy armies and unit prices.

#include <gtest/gtest.h>

#include <set>

#include "flow/Campaign.h"
#include "flow/SavedKeys.h"
#include "setup/CatalogueFixture.h"

using namespace game;
using gametest::CatalogueFixture;

namespace {

// Checks how a Campaign component turns a battle number and the menu state into an enemy army with
// a cost. Activation does the work, so a test sets the state and the stored number first and adds
// the component afterwards. Armies are compared as ordered lines of kind name and count, against
// fixed tables, budget shares or, in random mode, bounds. Later tests shrink the catalogue, call
// the forming step directly and add a second generator to the same world.
struct Line {
    std::string kind;
    int32_t count;
    bool operator==(const Line&) const = default;
};

// Keeps the army's order, so comparing two results also checks the sequence in which the pools
// were drawn from.
std::vector<Line> lines(const Campaign& c) {
    std::vector<Line> out;
    for (auto& l : c.enemyUnitsForCurrentBattle) out.push_back({std::string(UnitsData::kindName(l.id)), l.count});
    return out;
}

// A campaign generator activated in the campaign state with a stored battle number.
Campaign& campaignFor(CatalogueFixture& f, int battle) {
    // State and battle number have to be in place before addComponent, which activates the
    // generator and forms the army from them.
    f.menu->_state = UiState::campaign;
    f.prefs.setInt(SavedKeys::battleNumber, battle);
    engine::GameObject& g = f.world.createObject("campaign");
    return g.addComponent<Campaign>();
}

}  // namespace

TEST(CampaignTest, PriceTable) {
    EXPECT_EQ(Campaign::getUnitPrice(unitIdentification::karate), 200);
    EXPECT_EQ(Campaign::getUnitPrice(unitIdentification::thunder), 2500);
    EXPECT_EQ(Campaign::getUnitPrice(unitIdentification::airstrike), 2500);
    // An id without a price, whether too high or negative, answers -1, so callers must not
    // multiply it by a count unchecked.
    EXPECT_EQ(Campaign::getUnitPrice(static_cast<unitIdentification>(22)), -1);
    EXPECT_EQ(Campaign::getUnitPrice(static_cast<unitIdentification>(-1)), -1);
}

TEST(CampaignTest, CountRuleReachesTheShare) {
    struct Case {
        int32_t price;
        float share;
        int32_t count, cost;
    };
    // The count is the smallest whose cost reaches the share: 2500 / 200 is 12.5, so 13 units
    // costing 2600; 500 fits 2500 exactly with 5; a 2500 unit overshoots a share of 2000 with one;
    // three at 1300 make 3900, so 4000 needs a fourth.
    for (Case c : {Case{200, 2500, 13, 2600}, Case{500, 2500, 5, 2500}, Case{2500, 2000, 1, 2500},
                   Case{1300, 4000, 4, 5200}}) {
        int32_t cost = 0;
        EXPECT_EQ(Campaign::unitsForShare(c.price, c.share, cost), c.count) << c.price << " " << c.share;
        EXPECT_EQ(cost, c.cost);
    }
}

TEST(CampaignTest, KeyIsTheDecimalTextsCodeUnits) {
    auto seven = Campaign::generatorFor(7);
    uint32_t key7[] = {55};
    engine::Mt19937 ref7{std::span<const uint32_t>(key7)};
    EXPECT_EQ(seven.nextUInt32(), ref7.nextUInt32());
    auto hundred = Campaign::generatorFor(100);
    // The seed is the number's text, one array element per character: 100 becomes '1', '0', '0',
    // that is 49, 48, 48, and not the single value 100.
    uint32_t key100[] = {49, 48, 48};
    engine::Mt19937 ref100{std::span<const uint32_t>(key100)};
    EXPECT_EQ(hundred.nextUInt32(), ref100.nextUInt32());
}

// Expected armies computed outside this code base with an independent MT19937 (the reference
// init_by_array and 53-bit reals), the pools in catalogue order and the share rule.
TEST(CampaignTest, CampaignArmiesMatchAnIndependentReference) {
    const std::vector<std::pair<int, std::vector<Line>>> expected = {
        {1, {{"karate", 13}, {"twoHanded", 4}, {"ak47", 2}, {"skeleton", 2}}},
        {2, {{"heavy", 12}, {"twoHanded", 4}, {"landmine", 2}, {"grenade", 2}, {"vortex", 1}}},
        {3, {{"karate", 13}, {"hammer", 7}, {"kamikazi", 2}}},
        {4, {{"spear", 18}, {"hammer", 8}, {"spider", 3}, {"vortex", 2}}},
        {5, {{"heavy", 18}, {"brute", 4}, {"vortex", 2}, {"spider", 3}, {"airstrike", 2}}},
        {6, {{"spear", 18}, {"knight", 11}, {"ak47", 4}}},
        {100, {{"spear", 18}, {"brute", 5}, {"vortex", 2}, {"gas", 2}}},
    };
    // Costs exceed the budget because each line rounds up to whole units: battle 1 has four shares
    // of 2500, 10000 in all, but its army costs 12200.
    const std::map<int, int32_t> costs = {{1, 12200}, {2, 13620}, {3, 10100}, {4, 16860},
                                          {5, 20680}, {6, 15460}, {100, 16710}};
    for (auto& [battle, army] : expected) {
        // A fresh world for each battle, since a second generator in the same world would remove
        // its own object.
        CatalogueFixture f;
        Campaign& c = campaignFor(f, battle);
        EXPECT_EQ(c.getBattleNumber(), battle);
        EXPECT_EQ(lines(c), army) << "battle " << battle;
        EXPECT_EQ(c.getRealEnemyCost(), costs.at(battle)) << "battle " << battle;
        f.menu->_state = UiState::home;
    }
}

TEST(CampaignTest, SharesLineCountsAndTheSameArmyEveryTime) {
    // Budget shares per battle: the cost of each line reaches its share by less than one unit.
    const std::map<int, std::vector<float>> shares = {
        {1, {2500, 2500, 2500, 2500}},       {2, {2500, 2000, 2000, 2000, 2000}}, {3, {2500, 3500, 4000}},
        {4, {3750, 3750, 3750, 3750}},       {5, {3750, 3000, 3000, 3000, 3000}}, {6, {3750, 5250, 6000}},
    };
    for (auto& [battle, s] : shares) {
        CatalogueFixture f;
        Campaign& c = campaignFor(f, battle);
        // Fatal on a mismatch, because the loop below indexes both lists with the same i.
        ASSERT_EQ(c.enemyUnitsForCurrentBattle.size(), s.size()) << battle;
        int32_t total = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            auto& l = c.enemyUnitsForCurrentBattle[i];
            int32_t p = Campaign::getUnitPrice(l.id);
            EXPECT_GE(static_cast<float>(l.count * p), s[i]) << battle << ":" << i;
            // One unit fewer must miss the share. For 13 karate at 200 and a share of 2500, 2600
            // reaches it and 2400 does not.
            EXPECT_LT(static_cast<float>((l.count - 1) * p), s[i]) << battle << ":" << i;
            total += l.count * p;
        }
        EXPECT_EQ(c.getRealEnemyCost(), total);
        auto first = lines(c);
        // The same army after reactivation means the old lines are dropped and the generator is
        // seeded anew from the battle number; carrying on the old sequence or appending would show
        // here.
        c.gameObject().setActive(false);
        c.gameObject().setActive(true);  // activation generates again
        EXPECT_EQ(lines(c), first);
        f.menu->_state = UiState::home;
    }
}

TEST(CampaignTest, ActivationStoresBattleOneOnlyWhenAbsentAndOutsideTheCampaignLeavesTheArmyEmpty) {
    CatalogueFixture f;
    f.menu->_state = UiState::campaign;
    auto& c = f.world.createObject().addComponent<Campaign>();
    // Nothing was stored beforehand, so the 1 comes from the activation itself.
    EXPECT_EQ(f.prefs.getInt(SavedKeys::battleNumber), 1);
    EXPECT_EQ(c.getEnemyUnitCountForThisBattle(), 4);
    f.menu->_state = UiState::studio;
    c.gameObject().setActive(false);
    c.gameObject().setActive(true);
    // Reactivating in another state must also clear the four lines left from the campaign.
    EXPECT_EQ(c.getEnemyUnitCountForThisBattle(), 0);
    f.menu->_state = UiState::home;
}

TEST(CampaignTest, RandomModeBudgetLineCountsNoRepeatsNoExcludedKinds) {
    CatalogueFixture f;
    f.menu->_state = UiState::random;
    auto& c = f.world.createObject().addComponent<Campaign>();
    // Activation alone forms nothing in random mode; an army appears only when
    // randomFormEnemyTroops is called.
    EXPECT_EQ(c.getEnemyUnitCountForThisBattle(), 0);
    std::set<int> lineCounts;
    for (int i = 0; i < 300; ++i) {
        c.randomFormEnemyTroops();
        int n = c.getEnemyUnitCountForThisBattle();
        lineCounts.insert(n);
        // Holding at 4 or 5 over 300 calls also shows that each call replaces the previous army
        // instead of adding to it.
        ASSERT_TRUE(n == 4 || n == 5);
        EXPECT_GE(c.getBattleNumber(), 1);
        EXPECT_LE(c.getBattleNumber(), 99998);
        // The floor is the sum of the shares: four of 3750 make 15000, while 3750 and four of 3000
        // make 15750. Rounding up can only raise the cost.
        EXPECT_GE(c.getRealEnemyCost(), n == 4 ? 15000 : 15750);
        std::set<unitIdentification> kinds;
        for (auto& l : c.enemyUnitsForCurrentBattle) {
            EXPECT_TRUE(kinds.insert(l.id).second) << "kind repeated";
            EXPECT_NE(l.id, unitIdentification::freezer);
            EXPECT_NE(l.id, unitIdentification::mage);
            EXPECT_NE(l.id, unitIdentification::disruption);
            EXPECT_GE(l.count, 1);
        }
    }
    // Both sizes have to turn up over the 300 draws, or one branch went untested.
    EXPECT_EQ(lineCounts, (std::set<int>{4, 5}));
    // Budget 15000 even for a low battle number outside the campaign.
    c.battleNumber = 2;
    // In the campaign, battle 2 works from shares based on 10000; the random state ignores that
    // low number.
    EXPECT_EQ(c.getUnitsCostEstimation(), 15000);
    f.menu->_state = UiState::home;
}

TEST(CampaignTest, OneKindPoolsConsumeNoOutputAndTooSmallPoolsAppendNothing) {
    CatalogueFixture f;
    // Keep one kind per pool: karate (light), hammer (heavy), hunter (support).
    auto& all = f.catalogue->_unitsData;
    std::vector<UnitsData::DataRef> keep = {all[0], all[3], all[7]};
    // all refers to the catalogue's own list, so the kept entries are copied out before it is
    // overwritten.
    all = keep;
    f.menu->_state = UiState::campaign;
    auto& c = f.world.createObject().addComponent<Campaign>();  // battle 1: 4 lines need two support kinds
    EXPECT_EQ(c.getEnemyUnitCountForThisBattle(), 0);
    EXPECT_EQ(c.getRealEnemyCost(), 0);

    c.battleNumber = 3;  // 3 lines: one draw from each pool, each of one kind
    c.mrand = Campaign::generatorFor(3);
    ASSERT_TRUE(c.formEnemyTroops());
    EXPECT_EQ(lines(c), (std::vector<Line>{{"karate", 13}, {"hammer", 7}, {"hunter", 3}}));
    // The next output is still the first of a fresh generator, so picking from a pool of one kind
    // drew nothing. Drawing there would shift every later pick.
    EXPECT_EQ(c.mrand->nextUInt32(), Campaign::generatorFor(3).nextUInt32());
    int32_t cost = c.getRealEnemyCost();
    // Emptied by hand, so that an empty list after the failed call proves it added no partial
    // army.
    c.enemyUnitsForCurrentBattle.clear();
    c.battleNumber = 5;  // 5 lines need three support kinds
    c.mrand = Campaign::generatorFor(5);
    EXPECT_FALSE(c.formEnemyTroops());
    EXPECT_TRUE(c.enemyUnitsForCurrentBattle.empty());
    // A failed call also leaves the last successful cost standing, so the return value must be
    // checked before the cost is used.
    EXPECT_EQ(c.getRealEnemyCost(), cost);
    f.menu->_state = UiState::home;
}

TEST(CampaignTest, ADuplicateGeneratorRemovesItsObject) {
    CatalogueFixture f;
    auto& first = f.world.createObject("a").addComponent<Campaign>();
    engine::GameObject& second = f.world.createObject("b");
    second.addComponent<Campaign>();
    // Only a reference is kept, because the second object is gone after the next step while the
    // first stays the instance.
    engine::ObjectRef ref = second.ref();
    f.step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(Campaign::Instance(f.world).get(), &first);
}
