// The read-only battle view: line widgets, units, field looks, the end and the cue slots, read
// from battles built by the real scene builder.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "battle/BattleView.h"
#include "common/BattleContext.h"
#include "setup/UiState.h"
#include "platform/World.h"

using namespace testctx;
using game::BattleView;
using game::FieldLook;
using game::unitIdentification;
using K = unitIdentification;

namespace {

// Walks the whole scene with an explicit stack. The children of g are read after f has run, so f
// may add children to it but must not destroy it.
void eachObject(engine::World& w, const std::function<void(engine::GameObject&)>& f) {
    std::vector<engine::GameObject*> stack(w.rootObjects().begin(), w.rootObjects().end());
    while (!stack.empty()) {
        engine::GameObject* g = stack.back();
        stack.pop_back();
        f(*g);
        for (engine::GameObject* c : g->children()) stack.push_back(c);
    }
}

}  // namespace

TEST(BattleViewTest, LinesShowCountTimerActiveAndRetiredInTheirOrder) {
    BattleContext b;
    b.setUp(game::UiState::studio, 3, {{K::karate, 2}, {K::knight, 1}}, {{K::spear, 3}});
    BattleView& v = BattleView::of(b.world);
    // The view can be fetched before there is a battle; it is expected to report one only after
    // loadBattle() and a step.
    EXPECT_FALSE(v.present());
    b.loadBattle();
    b.step();
    ASSERT_TRUE(v.present());
    auto lines = v.lines(true);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].kind, K::karate);
    EXPECT_EQ(lines[1].kind, K::knight);
    EXPECT_TRUE(lines[0].active);
    EXPECT_FALSE(lines[1].active);
    EXPECT_EQ(lines[0].count, 2);
    EXPECT_FLOAT_EQ(lines[0].cycle, 1.5f);
    ASSERT_NE(lines[0].timerFill, nullptr);
    ASSERT_NE(lines[0].selectionMark, nullptr);
    EXPECT_EQ(v.lines(false).size(), 1u);
    // Two karate and one knight are still waiting, since no timer has run out yet.
    EXPECT_EQ(v.toDeploy(true), 3);

    // Half of the 1.5 s cycle: the fill is near 0.5 and 0.75 s remain. The tolerance also covers
    // the step taken above.
    b.run(0.75);
    lines = v.lines(true);
    EXPECT_NEAR(lines[0].fill, 0.5f, 0.05f);
    EXPECT_NEAR(lines[0].secondsLeft, 0.75f, 0.05f);
    EXPECT_FLOAT_EQ(lines[1].fill, 0.0f);  // an inactive line's timer holds

    // 0.75 + 2.5 = 3.25 s in all, which is past the second karate at 3 s but too early for the
    // knight.
    b.run(2.5);  // both karate deployed: the line retires, the knight's line deploys next
    lines = v.lines(true);
    // A retired line stays in the list with count 0, so the size and the order do not change.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].retired);
    EXPECT_EQ(lines[0].count, 0);
    EXPECT_FALSE(lines[0].active);
    EXPECT_FALSE(lines[1].retired);
    EXPECT_TRUE(lines[1].active);
    EXPECT_EQ(lines[1].count, 1);
    EXPECT_EQ(v.alive(true), 2);
    EXPECT_EQ(v.toDeploy(true), 1);
}

TEST(BattleViewTest, UnitsShowSideKindLivesAndPoseAndTheEndShowsTheWinner) {
    BattleContext b;
    b.setUp(game::UiState::studio, 3, {{K::knight, 3}}, {{K::karate, 1}});
    b.loadBattle();
    // The knights come at 2 s and 4 s and the third would need 6 s, so exactly two are out.
    b.run(4.5);  // two knights out (2 s each), the karate too
    BattleView& v = BattleView::of(b.world);
    EXPECT_FALSE(v.battlefield().empty());
    int player = 0, enemy = 0;
    eachObject(b.world, [&](engine::GameObject& g) {
        auto u = v.unit(g);
        // unit() gives nothing for an object that is not a unit, which skips the rest of the
        // scene.
        if (!u) return;
        (u->player ? player : enemy) += 1;
        // Each side fields a single kind of its own, so the kind also proves that the side flag is
        // right.
        EXPECT_EQ(u->kind, u->player ? K::knight : K::karate);
        EXPECT_GT(u->maxLives, 0.0f);
        EXPECT_LE(u->lives, u->maxLives);
        EXPECT_NE(u->pose, game::UnitPose::none);
        EXPECT_GT(u->height, 0.5f);
    });
    EXPECT_EQ(player, 2);
    EXPECT_EQ(enemy, 1);
    EXPECT_FALSE(v.over());
    ASSERT_TRUE(b.runUntilGameOver(300));
    EXPECT_TRUE(v.over());
    EXPECT_TRUE(v.playerWon());
    // overAt() is an optional: it must hold a value before the next line dereferences it.
    ASSERT_TRUE(v.stats().overAt().has_value());
    EXPECT_GT(*v.stats().overAt(), v.stats().startedAt());
}

// A drawing finds each unit's parts once and reads them for thousands of frames: what it reads
// must follow the unit as a fresh look at it does (pose, clip, lives, side, death).
TEST(BattleViewTest, AUnitReadThroughThePartsFoundOnceFollowsItThroughTheBattle) {
    BattleContext b;
    b.setUp(game::UiState::studio, 3, {{K::knight, 3}, {K::medik, 1}}, {{K::karate, 3}, {K::brute, 1}});
    b.loadBattle();
    BattleView& v = BattleView::of(b.world);
    std::map<uint64_t, game::UnitSource> found;  // by instance: an object's address may be reused
    std::set<game::UnitPose> poses;
    // At most 5400 steps; the loop ends earlier when the battle is over.
    for (int frame = 0; frame < 60 * 90 && !v.over(); ++frame) {
        b.step();
        eachObject(b.world, [&](engine::GameObject& g) {
            auto fresh = v.unit(g);
            if (!fresh) return;
            // try_emplace leaves an existing entry alone, so the parts stay those of the first
            // sighting until current() rejects them and the next line looks them up again.
            auto it = found.try_emplace(g.instanceId(), *v.unitSource(g)).first;
            if (!it->second.current(g)) it->second = *v.unitSource(g);
            const game::UnitView kept = v.unit(it->second);
            // Both views are read in the same frame with no step between them, so even the times
            // must match exactly, without a tolerance.
            EXPECT_EQ(kept.pose, fresh->pose);
            EXPECT_EQ(kept.poseTime, fresh->poseTime);
            EXPECT_EQ(kept.clipLength, fresh->clipLength);
            EXPECT_EQ(kept.lives, fresh->lives);
            EXPECT_EQ(kept.player, fresh->player);
            EXPECT_EQ(kept.dead, fresh->dead);
            poses.insert(kept.pose);
        });
    }
    // Equal views would prove little if the units had only stood idle, so the battle must have
    // shown these four poses.
    for (game::UnitPose p : {game::UnitPose::idle, game::UnitPose::running, game::UnitPose::attacking, game::UnitPose::die})
        EXPECT_TRUE(poses.count(p)) << "pose " << static_cast<int>(p) << " was seen";

    struct Named {
        const char* state;
        game::UnitPose pose;
    };
    // An empty state name gives none, while an unknown one falls back to idle. The match is
    // case-sensitive: "running" is unknown and yields idle.
    for (const Named& n : {Named{"", game::UnitPose::none}, Named{"Idle", game::UnitPose::idle},
                           Named{"Running", game::UnitPose::running}, Named{"Walk", game::UnitPose::walk},
                           Named{"Attacking", game::UnitPose::attacking}, Named{"Block", game::UnitPose::block},
                           Named{"Die", game::UnitPose::die}, Named{"Win", game::UnitPose::win},
                           Named{"Crouch", game::UnitPose::crouch}, Named{"Dance", game::UnitPose::idle},
                           Named{"running", game::UnitPose::idle}})
        EXPECT_EQ(game::unitPoseOf(n.state), n.pose) << n.state;
}

TEST(BattleViewTest, FieldObjectsShowTheirLookAndSide) {
    BattleContext b;
    // Each expected look comes from one side only: mines and shells from the player, gas from the
    // enemy.
    b.setUp(game::UiState::studio, 3, {{K::landmine, 2}, {K::grenade, 2}}, {{K::karate, 1}, {K::gas, 2}});
    b.loadBattle();
    BattleView& v = BattleView::of(b.world);
    std::set<std::pair<FieldLook, bool>> seen;
    for (int frame = 0; frame < 60 * 60 && !v.over(); ++frame) {
        b.step();
        // Frames 0, 3, 6 and so on are inspected, so a look has to last three frames to be sure of
        // being seen.
        if (frame % 3) continue;
        eachObject(b.world, [&](engine::GameObject& g) {
            if (auto f = v.field(g)) {
                EXPECT_TRUE(f->sided);
                // Look and side are stored as a pair, so a mine shown on the wrong side would not
                // satisfy the checks below.
                seen.insert({f->look, f->player});
            }
            // An object may be a unit or a field object, but not both at once.
            EXPECT_FALSE(v.unit(g) && v.field(g));
        });
    }
    EXPECT_TRUE(seen.count({FieldLook::mine, true})) << "the player's mines";
    EXPECT_TRUE(seen.count({FieldLook::shell, true})) << "the player's shells";
    EXPECT_TRUE(seen.count({FieldLook::scorch, true})) << "a shell gone off";
    EXPECT_TRUE(seen.count({FieldLook::gasBall, false})) << "the enemy's gas";
}

