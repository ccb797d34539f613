// How battles end with the shipped content: a unit of any kind wins at the enemy base while the
// enemy still has units to deploy, and a packed melee keeps fighting until one side is gone.

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "common/BattleContext.h"
#include "battle/AI.h"
#include "battle/Character.h"
#include "battle/BattleView.h"
#include "battle/GameManager.h"

using namespace testctx;
using engine::GameObject;
using game::BattleEvent;
using game::UiState;
using K = game::unitIdentification;

namespace {

const BattleEvent* gameOver(const BattleContext& f) {
    for (const auto& e : f.events)
        if (e.kind == BattleEvent::Kind::game_over) return &e;
    return nullptr;
}

class WinAtTheBase : public ::testing::TestWithParam<std::tuple<int, int>> {};

}  // namespace

// One unit of the kind against an enemy whose only line is still counting down: the unit runs to
// the enemy base point and wins there by itself, on every battlefield.
TEST_P(WinAtTheBase, LoneUnitWinsWhileTheEnemyHasUnitsToDeploy) {
    const auto kind = static_cast<K>(std::get<0>(GetParam()));
    const int location = std::get<1>(GetParam());
    BattleContext f;
    f.setUp(UiState::studio, location, {{kind, 1}}, {{K::karate, 3}});
    f.loadBattle();
    f.step();
    auto* ai = f.world.findIncludingInactive("EnemyAI")->getComponent<game::AI>();
    ASSERT_EQ(ai->WaitingTime.size(), 1u);
    ai->WaitingTime[0] = 1e6f;  // the enemy's first unit does not come during this battle

    ASSERT_TRUE(f.runUntilGameOver(120)) << "no win at the base";
    const BattleEvent* over = gameOver(f);
    EXPECT_TRUE(over->player);
    EXPECT_EQ(over->rule, game::EndRule::base) << "the event names the rule that ended the battle";
    game::GameManager* gm = game::GameManager::Instance(f.world).get();
    EXPECT_FALSE(gm->allEnemiesUnitsSpawned);
    EXPECT_EQ(f.count(BattleEvent::Kind::spawn), 1);
    GameObject* unit = gm->playerParent->child(0);
    ASSERT_NE(unit, nullptr);
    const game::Character* c = game::Character::of(unit);
    EXPECT_LE(engine::distance(c->basePos, unit->position()), 0.9f);
}

INSTANTIATE_TEST_SUITE_P(EveryKindEveryField, WinAtTheBase,
                         ::testing::Combine(::testing::Range(0, game::UnitsData::kKindCount), ::testing::Range(1, 9)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& p) {
                             return std::string(game::UnitsData::kindName(static_cast<K>(std::get<0>(p.param)))) +
                                    "_at_" + std::to_string(std::get<1>(p.param));
                         });

// Ten brutes a side pile up in the middle of the field. Units kept settled behind the crowd out of
// reach of their targets would freeze the battle with both sides standing; instead every battle
// goes on until one side has no unit left on the field (the battle then ends by either rule).
TEST(BattleEndTest, PackedMeleeMirrorFightsUntilOneSideIsGone) {
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        BattleContext f(seed);
        f.setUp(UiState::studio, 2, {{K::brute, 10}}, {{K::brute, 10}});
        f.loadBattle();
        ASSERT_TRUE(f.runUntilGameOver(900)) << "the battle froze";
        // The event names the rule: the loser's deployment at the end tells which one it was.
        const BattleEvent* over = gameOver(f);
        const bool loserDeployedAll = game::BattleView::of(f.world).deployedAll(!over->player);
        EXPECT_EQ(over->rule, loserDeployedAll ? game::EndRule::deployedAndEmpty : game::EndRule::base);
    }
}
