// The battle scene built from the shipped content: environments, bases, widgets, deployers,
// overlays and whole battles.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "common/BattleContext.h"
#include "battle/Character.h"
#include "battle/GameManager.h"
#include "battle/Spawner.h"
#include "flow/Campaign.h"
#include "flow/SavedKeys.h"
#include "platform/NavAgent.h"
#include "platform/Rendering.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/UiElements.h"
#include "tools/Sim.h"
#include "battle/GlobalAudioManager.h"

using namespace testctx;
using engine::GameObject;
using engine::Vec3;
using game::BattleEvent;
using game::UiState;
using K = game::unitIdentification;

namespace {

// Sees switched-off objects too, such as the pause panel before a halt. A null result therefore
// means the object is gone from the world, not merely hidden, and the tests of removed widgets
// rely on that.
GameObject* found(BattleContext& f, const char* name) { return f.world.findIncludingInactive(name); }

// The icon is on the "Button" child where there is one, otherwise on the widget itself. The holder
// must have an Image. The reference points into that component, so it lasts only as long as the
// widget.
const engine::Sprite& iconOf(GameObject* widget) {
    GameObject* holder = widget->findChild("Button") ? widget->findChild("Button") : widget;
    return holder->getComponent<engine::Image>()->sprite;
}

}  // namespace

TEST(BattleSceneTest, StudioBattleKeepsItsEnvironmentPlacesTheBasesAndTrimsTheWidgets) {
    BattleContext f;
    f.setUp(UiState::studio, 3, {{K::spear, 4}, {K::hammer, 2}}, {{K::heavy, 4}, {K::knight, 2}});
    f.loadBattle();

    GameObject* envs = found(f, "envParents");
    ASSERT_NE(envs, nullptr);
    ASSERT_EQ(envs->childCount(), f.content.battlefields().size());
    std::vector<size_t> active;
    // Before the first frame all the battlefields are still present and only the chosen one is
    // switched on. Locations count from 1 and children from 0, so location 3 is child 2.
    for (size_t i = 0; i < envs->childCount(); ++i)
        if (envs->child(i)->activeSelf()) active.push_back(i);
    EXPECT_EQ(active, std::vector<size_t>{2});
    const game::BattlefieldSpec& field = f.content.battlefields()[2];
    EXPECT_EQ(envs->child(2)->name(), field.name);
    ASSERT_NE(game::GameManager::Instance(f.world).get(), nullptr);
    EXPECT_EQ(game::GameManager::Instance(f.world)->battleNumber, 2);

    GameObject* playerHolder = f.world.findWithTag("PlayerBasePlaceHolder");
    GameObject* enemyHolder = f.world.findWithTag("EnemyBasePlaceHolder");
    ASSERT_NE(playerHolder, nullptr);
    ASSERT_NE(enemyHolder, nullptr);
    // The other battlefields still exist at this point, so this checks that the tag lookup lands
    // in the chosen one.
    EXPECT_TRUE(playerHolder->isChildOf(*envs->child(2)));
    EXPECT_EQ(f.world.findWithTag("PlayerBase")->position(), (Vec3{field.playerBaseX, 0, field.playerBaseZ}));
    EXPECT_EQ(f.world.findWithTag("EnemyBase")->position(), (Vec3{field.enemyBaseX, 0, field.enemyBaseZ}));
    EXPECT_TRUE(f.world.service<engine::NavigationService>().built());

    // The first frame removes the unused environments. From here child(2) no longer names the
    // chosen one, so the checks by index have to come before this step.
    f.step();
    EXPECT_EQ(envs->childCount(), 1u);
    GameObject* enemyLines = found(f, "EnemyLines");
    GameObject* playerLines = found(f, "PlayerLines");
    // Each army was set up with two lines, so each side must be left with exactly two widgets.
    ASSERT_EQ(enemyLines->childCount(), 2u);
    ASSERT_EQ(playerLines->childCount(), 2u);
    // The line icons come from the setup record half a second into the battle.
    EXPECT_TRUE(iconOf(playerLines->child(0)).empty());
    f.run(0.5);
    EXPECT_EQ(iconOf(playerLines->child(0)).name, "spear");
    EXPECT_EQ(iconOf(playerLines->child(1)).name, "hammer");
    EXPECT_EQ(iconOf(enemyLines->child(0)).name, "heavy");
    EXPECT_EQ(iconOf(enemyLines->child(1)).name, "knight");
    EXPECT_EQ(playerLines->child(0)->findChild("Count")->getComponent<engine::Text>()->text, "4");
    EXPECT_EQ(enemyLines->child(1)->findChild("Count")->getComponent<engine::Text>()->text, "2");
    EXPECT_EQ(found(f, "TutorialParent"), nullptr);  // no overlays outside the tutorial
    EXPECT_EQ(found(f, "Tutorial2"), nullptr);
    engine::Camera* cam = engine::Camera::main(f.world);
    ASSERT_NE(cam, nullptr);
    // The orthographic size is half the visible height: 34.5 / 2 = 17.25. On a wider screen the
    // height is what limits the view, and the extra width is simply spare.
    EXPECT_FLOAT_EQ(cam->orthographicSize, 17.25f);  // the headless portrait screen is wider than 13 : 34.5
}

TEST(BattleSceneTest, EveryBattlefieldIsWalkableFromBaseToBase) {
    for (int location = 1; location <= 8; ++location) {
        SCOPED_TRACE(location);
        BattleContext f;
        f.setUp(UiState::studio, location, {{K::karate, 1}}, {{K::karate, 1}});
        f.loadBattle();
        auto& nav = f.world.service<engine::NavigationService>();
        ASSERT_TRUE(nav.built());
        engine::nav::NavWorld& mesh = nav.navWorld();
        Vec3 player = f.world.findWithTag("PlayerBase")->position();
        Vec3 enemy = f.world.findWithTag("EnemyBase")->position();
        // Each side's units head for the other side's base point, just behind its base.
        engine::nav::AgentId up = mesh.addAgent(player, {});
        engine::nav::AgentId down = mesh.addAgent(enemy, {});
        ASSERT_TRUE(up && down);
        // The goals lie 1.1 beyond each base along z, away from the agent's own side: the enemy's
        // base is at the higher z, so its offset is added and the player's subtracted.
        mesh.setDestination(up, enemy + Vec3{0, 0, 1.1f});
        mesh.setDestination(down, player - Vec3{0, 0, 1.1f});
        // Updates the navigation world directly, without stepping the game, so no units or
        // fighting get in the way. 600 updates of 0.05 s give each agent 30 s to cross the field.
        for (int i = 0; i < 600; ++i) mesh.update(0.05f);
        EXPECT_LT(engine::distance(mesh.position(up), enemy + Vec3{0, 0, 1.1f}), 0.9f);
        EXPECT_LT(engine::distance(mesh.position(down), player - Vec3{0, 0, 1.1f}), 0.9f);
    }
}

TEST(BattleSceneTest, DeployersPutTheFirstUnitsUnderTheirTeamRootsInTheirColours) {
    BattleContext f;
    f.setUp(UiState::studio, 5, {{K::karate, 3}, {K::spear, 2}}, {{K::heavy, 3}, {K::spear, 2}});
    f.loadBattle();
    // Two seconds falls after the first deployment at 1.5 s and before a second at 3.0 s, so the
    // units found below come from each side's first line.
    f.run(2.0);  // karate and heavy deploy every 1.5 s
    GameObject* players = f.world.findWithTag("PlayerParent");
    GameObject* enemies = f.world.findWithTag("EnemyParent");
    ASSERT_GE(players->childCount(), 1u);
    ASSERT_GE(enemies->childCount(), 1u);
    for (GameObject* u : players->children()) {
        EXPECT_EQ(game::Character::of(u)->id, K::karate);
        EXPECT_EQ(BattleContext::teamLook(*u), "team_blue");
        EXPECT_TRUE(u->getComponent<engine::NavAgent>()->onNavMesh());
    }
    for (GameObject* u : enemies->children()) {
        EXPECT_EQ(game::Character::of(u)->id, K::heavy);
        EXPECT_EQ(BattleContext::teamLook(*u), "team_red");
    }
    ASSERT_GE(f.count(BattleEvent::Kind::spawn), 2);
    EXPECT_EQ(f.events.front().kind, BattleEvent::Kind::spawn);
    // The player's widget fill follows its line's timer.
    auto* fill = found(f, "PlayerLines")->child(0)->findChild("Fill")->getComponent<engine::Image>();
    // At 2.0 s the line is about 0.5 s into its next 1.5 s wait, so a fill stuck at either end
    // fails.
    EXPECT_GT(fill->fillAmount(), 0.0f);
    EXPECT_LT(fill->fillAmount(), 1.0f);
}

TEST(BattleSceneTest, ButtonsReachTheDeployerAndTheBattleManager) {
    BattleContext f;
    f.setUp(UiState::studio, 1, {{K::karate, 3}, {K::spear, 2}, {K::heavy, 2}}, {{K::heavy, 3}});
    f.loadBattle();
    f.step();
    auto* spawner = found(f, "PlayerSpawner")->getComponent<game::Spawner>();
    found(f, "PlayerLines")->child(2)->findChild("Button")->getComponent<engine::Button>()->press();
    EXPECT_EQ(spawner->index, 2);

    game::GameManager& gm = *game::GameManager::Instance(f.world).get();
    gm.halt(false);
    GameObject* pause = found(f, "SpecialPauseStatus");
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_EQ(f.world.time().timeScale, 0.0f);
    // The clock stands still here, so Resume must hide the panel and restore the time scale within
    // the press, without waiting for a frame.
    pause->findChild("Resume")->getComponent<engine::Button>()->press();
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_EQ(f.world.time().timeScale, 1.0f);
}

TEST(BattleSceneTest, TutorialOverlayFreezesTheBattleAfterOneSecondUntilItsStartButton) {
    // Start pressed after the freeze, or by a quick player before it was due: the battle runs on.
    for (double pressAt : {1.2, 0.4}) {
        SCOPED_TRACE(pressAt);
        BattleContext f;
        // Takes the place of setUp: the tutorial prepares its own armies and location.
        f.catalogue().prepareTutorial();
        f.loadBattle();
        GameObject* overlay = found(f, "TutorialParent");
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(overlay->activeSelf());
        // The key is already stored once the scene is loaded, before Start is pressed, so leaving
        // the battle early still counts as having seen the tutorial.
        EXPECT_TRUE(f.prefs.hasKey(game::SavedKeys::TutorialPlayed));  // shown once
        EXPECT_EQ(game::GameManager::Instance(f.world)->battleNumber, 0);
        // The value 1.2 only selects this branch. The clock is first shown running at 0.9 s; 15
        // more frames, about 0.25 s at 1/60, then carry it over the one-second mark. Frames are
        // counted there because game time stops at the freeze.
        if (pressAt > 1) {
            f.runUntil(0.9);
            EXPECT_EQ(f.world.time().timeScale, 1.0f);
            f.step(15);
            EXPECT_EQ(f.world.time().timeScale, 0.0f);
        } else {
            f.runUntil(pressAt);
        }
        overlay->findChild("Start")->getComponent<engine::Button>()->press();
        EXPECT_EQ(f.world.time().timeScale, 1.0f);
        // For the early press this runs from 0.4 s to about 1.4 s, past the moment the freeze was
        // due, so a freeze still pending would show up here.
        f.run(1.0);
        EXPECT_EQ(f.world.time().timeScale, 1.0f) << "the battle froze with nothing on the screen";
        EXPECT_EQ(found(f, "TutorialParent"), nullptr);
        EXPECT_EQ(found(f, "Tutorial2"), nullptr);
    }
}

TEST(BattleSceneTest, SmallBattlesEndWithOnePopupAndTheLineControlsAndDeployersGone) {
    struct Case {
        std::vector<Line> player, enemy;
        int location;
    };
    for (const Case& c : {Case{{{K::karate, 3}}, {{K::karate, 3}}, 3}, Case{{{K::spear, 3}}, {{K::heavy, 3}}, 6},
                          Case{{{K::hunter, 1}}, {{K::karate, 4}}, 8}}) {
        SCOPED_TRACE(c.location);
        BattleContext f(11);
        f.setUp(UiState::studio, c.location, c.player, c.enemy);
        f.loadBattle();
        ASSERT_TRUE(f.runUntilGameOver(180.0));
        // The iterator can be dereferenced without a check because the assertion above has
        // established that the battle ended.
        const bool playerWon = std::find_if(f.events.begin(), f.events.end(), [](auto& e) {
                                   return e.kind == BattleEvent::Kind::game_over;
                               })->player;
        f.run(3.0);  // the popup opens 2.5 s after the end
        auto popups = f.world.findAllOfType<engine::Popup>();
        ASSERT_EQ(popups.size(), 1u);
        // The title is expected as the bare words "win" and "lose"; the popup tests, which install
        // the shipped localization, expect "Victory!" and "Defeat" instead.
        EXPECT_EQ(popups[0]->gameObject().findChild("Title")->getComponent<engine::Text>()->text,
                  playerWon ? "win" : "lose");
        EXPECT_EQ(game::GlobalAudioManager::Instance(f.world)->lastCue().empty(), false);
        EXPECT_EQ(found(f, "PlayerLines"), nullptr);
        EXPECT_EQ(found(f, "EnemyLines"), nullptr);
        EXPECT_EQ(found(f, "PlayerSpawner"), nullptr);  // the deployers stop at the end
        EXPECT_EQ(found(f, "EnemyAI"), nullptr);
        // Counted after the three extra seconds, so an end reported a second time while the popup
        // opens would be caught.
        EXPECT_EQ(f.count(BattleEvent::Kind::game_over), 1);
    }
}

TEST(BattleSceneTest, EqualArmiesOfTenThousandFightForOneToFourMinutes) {
    struct Case {
        std::vector<Line> player, enemy;
    };
    // The unit counts are written out rather than worked out from the prices, so they need redoing
    // by hand if the prices change.
    for (const Case& c : {Case{{{K::karate, 20}, {K::knight, 6}, {K::hunter, 2}},
                               {{K::spear, 18}, {K::hammer, 6}, {K::mage, 1}, {K::medik, 1}}},
                          Case{{{K::karate, 50}}, {{K::karate, 50}}},
                          Case{{{K::heavy, 10}, {K::brute, 4}, {K::thunder, 1}, {K::vortex, 1}},
                               {{K::twoHanded, 3}, {K::skeleton, 2}, {K::spider, 2}, {K::ak47, 1}}}}) {
        BattleContext f(3);
        f.setUp(UiState::studio, 4, c.player, c.enemy);
        f.loadBattle();
        // The limit of 240 s is the upper bound of the test and the check on the clock below is
        // the lower one, together one to four minutes.
        ASSERT_TRUE(f.runUntilGameOver(240.0));
        EXPECT_GE(f.world.time().time, 60.0);
    }
}

namespace {

// "kind:count" lines of about 2000 each for the kinds first, first + 1, ... (round the catalogue).
std::string fiveLines(int first) {
    std::string lines;
    for (int i = 0; i < 5; ++i) {
        // The remainder wraps past the end of the catalogue: with 22 kinds, first = 20 gives kinds
        // 20, 21, 0, 1 and 2.
        auto kind = static_cast<K>((first + i) % game::UnitsData::kKindCount);
        // Rounds to the nearest whole count, so a price of 300 gives 6.67 and thus 7 units. A
        // price above 4000 would round to 0; the minimum of 1 keeps that kind in the army.
        int count = std::max(1, static_cast<int>(std::lround(2000.0 / game::Campaign::getUnitPrice(kind))));
        lines += (lines.empty() ? "" : ",") + std::string(game::UnitsData::kindName(kind)) + ":" + std::to_string(count);
    }
    return lines;
}

}  // namespace

TEST(BattleSceneTest, MixedArmiesHoldingEveryKindOnBothSidesRunToTheirPopup) {
    // Five battles of five lines a side: the player's lines walk the catalogue from 0, the enemy's
    // from 11, so each kind fights on both sides and meets a different mix each time. The player
    // switches lines every few seconds, as a player would, so that every line takes the field.
    std::map<std::string, std::set<std::string>> deployed;  // side -> kinds
    for (int b = 0; b < 5; ++b) {
        SCOPED_TRACE(b);
        game::sim::RunOptions o;
        o.mode = game::UiState::studio;
        o.location = b + 1;
        // Over the five battles each side fills 25 consecutive places of the catalogue, the player
        // from 0 to 24 and the enemy from 11 to 35 before wrapping. That covers all 22 kinds,
        // three of them twice.
        o.player = fiveLines(5 * b);
        o.enemy = fiveLines(5 * b + 11);
        o.seed = static_cast<uint64_t>(17 + b);
        o.events = true;
        for (int k = 0; k < 60; ++k) o.selects.emplace_back(2.0 + 3.0 * k, k % 5);
        std::ostringstream out;
        game::sim::runBattle(shippedContent(), o, out);
        std::istringstream in(out.str());
        nlohmann::json summary;
        // Events and summary pass through the same variable. The summary is printed last, so it is
        // what remains after the loop.
        for (std::string line; std::getline(in, line);) {
            summary = nlohmann::json::parse(line);
            // A line without an "event" field reads as an empty string here instead of throwing.
            if (summary.value("event", "") == "spawn") deployed[summary["side"]].insert(summary["kind"]);
        }
        // A null winner means the run stopped undecided; the whole summary is then printed to show
        // why.
        ASSERT_FALSE(summary["winner"].is_null()) << summary.dump();
        EXPECT_EQ(summary["popup"], summary["winner"] == "player" ? "win" : "lose");
        EXPECT_GT(summary["game_over_time"].get<double>(), 30.0);
    }
    // The sets gather kinds from all five battles, so this can only be checked after the loop.
    // Both numbers are the size of the catalogue and must change with it, as must the starting
    // offsets if five battles no longer cover it.
    EXPECT_EQ(deployed["player"].size(), 22u);
    EXPECT_EQ(deployed["enemy"].size(), 22u);
}
