// The last armies in the preferences store: what a launch keeps and what a refill reads back,
// and damaged keys forgotten with one warning line each instead of being filled in.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/PreferencesStore.h"
#include "selection/KeptArmies.h"

using namespace game;
using K = unitIdentification;

namespace {

struct Store {
    std::ostringstream warnings;
    // A folder per test: ctest runs the tests of this file at once.
    std::filesystem::path file = std::filesystem::path(testing::TempDir()) /
                                 (std::string("kept-armies-") + testing::UnitTest::GetInstance()->current_test_info()->name()) /
                                 "preferences.json";
    engine::PreferencesStore prefs{(std::filesystem::remove_all(file.parent_path()), file), warnings};
};

}  // namespace

TEST(KeptArmiesTest, ALaunchedArmyComesBackAndALaterLaunchReplacesItWhole) {
    Store s;
    keptArmies::keep(s.prefs, true, {{{3, K::karate}, {999999, K::airstrike}}, {{1, K::spear}}, 5});
    std::optional<KeptArmy> studio = keptArmies::read(s.prefs, true);
    ASSERT_TRUE(studio);
    EXPECT_EQ(studio->player, (std::vector<unitSave>{{3, K::karate}, {999999, K::airstrike}}));
    EXPECT_EQ(studio->enemy, (std::vector<unitSave>{{1, K::spear}}));
    EXPECT_EQ(studio->place, 5);
    EXPECT_FALSE(keptArmies::read(s.prefs, false)) << "the campaign keeps its own army";
    // Fewer lines: the old third line must not come back; the file holds it at once.
    keptArmies::keep(s.prefs, false, {{{2, K::heavy}, {1, K::hammer}, {4, K::knight}}, {}, 7});
    keptArmies::keep(s.prefs, false, {{{1, K::brute}}, {}, 8});
    engine::PreferencesStore reread(s.file, s.warnings);
    std::optional<KeptArmy> campaign = keptArmies::read(reread, false);
    ASSERT_TRUE(campaign);
    EXPECT_EQ(campaign->player, (std::vector<unitSave>{{1, K::brute}}));
    EXPECT_EQ(campaign->place, 8);
    // A count the keys cannot hold forgets the studio army rather than keep a wrong one.
    keptArmies::keep(s.prefs, true, {{{1000000, K::karate}}, {{1, K::spear}}, 5});
    EXPECT_FALSE(keptArmies::read(s.prefs, true));
    EXPECT_EQ(s.warnings.str(), "");
}

TEST(KeptArmiesTest, ADamagedArmyIsForgottenWithAWarningNamingTheKey) {
    struct Case {
        bool studio;
        std::vector<std::pair<std::string, int32_t>> keys;
        std::string warning;  // expected in the one warning line
    };
    const Case cases[] = {
        {false, {{"lastArmy.campaign.battle", 1}, {"lastArmy.campaign.player0", 22000001}},
         "lastArmy.campaign.player0 = 22000001 names no unit kind"},
        {false, {{"lastArmy.campaign.battle", 1}, {"lastArmy.campaign.player0", -5}}, "= -5 names no unit kind"},
        {false, {{"lastArmy.campaign.battle", 1}, {"lastArmy.campaign.player0", 3000000}}, "= 3000000 holds no unit"},
        {false, {{"lastArmy.campaign.battle", 1}, {"lastArmy.campaign.player0", 1}, {"lastArmy.campaign.player1", 4}},
         "lastArmy.campaign.player1 = 4 repeats a kind"},
        {false, {{"lastArmy.campaign.battle", 1}, {"lastArmy.campaign.player0", 1}, {"lastArmy.campaign.player2", 2}},
         "lastArmy.campaign.player2 = 2 follows a missing line"},
        {false, {{"lastArmy.campaign.battle", 0}, {"lastArmy.campaign.player0", 1}}, "lastArmy.campaign.battle = 0 names no battle"},
        {false, {{"lastArmy.campaign.player0", 1}}, "lastArmy.campaign.battle is missing"},
        {false, {{"lastArmy.campaign.battle", 3}}, "lastArmy.campaign.player0 is missing"},
        {false, {{"lastArmy.campaign.battle", 3}, {"lastArmy.campaign.player0", 1}, {"lastArmy.campaign.enemy0", 1}},
         "lastArmy.campaign.enemy0 = 1 is an enemy line outside the studio"},
        {true, {{"lastArmy.studio.battlefield", 9}, {"lastArmy.studio.player0", 1}}, "battlefield = 9 names no battlefield"},
        {true, {{"lastArmy.studio.battlefield", 2}, {"lastArmy.studio.player0", 1}, {"lastArmy.studio.enemy1", 1}},
         "lastArmy.studio.enemy1 = 1 follows a missing line"},
    };
    for (const Case& c : cases) {
        Store s;
        for (const auto& [key, value] : c.keys) s.prefs.setInt(key, value);
        s.prefs.setInt("battleNumber", 4);
        EXPECT_FALSE(keptArmies::read(s.prefs, c.studio)) << c.warning;
        const std::string w = s.warnings.str();
        EXPECT_NE(w.find(c.warning), std::string::npos) << w;
        EXPECT_EQ(std::count(w.begin(), w.end(), '\n'), 1) << w;
        EXPECT_NE(w.find("army is forgotten"), std::string::npos) << w;
        // Forgotten: a second read is silent, and the other keys are left alone.
        EXPECT_FALSE(keptArmies::read(s.prefs, c.studio));
        EXPECT_EQ(s.warnings.str(), w);
        EXPECT_EQ(s.prefs.entries(), (std::vector<std::pair<std::string, int32_t>>{{"battleNumber", 4}})) << c.warning;
    }
}
