// The battle-end popups' controls: which of them a mode keeps, where next leads, and the
// campaign message.

#include <gtest/gtest.h>

#include <string>

#include "flow/Campaign.h"
#include "flow/SavedKeys.h"
#include "flow/battleEndControls.h"
#include "flow/uiUtilities.h"
#include "flow/randomNextLevel.h"
#include "flow/nextLevelButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/SceneTransition.h"
#include "platform/ui/UiElements.h"
#include "setup/CatalogueFixture.h"

using namespace game;
using engine::GameObject;

namespace {

// Builds a battle-end control in a small world where the two scenes it can lead to, the battle and
// the menu, are stubs that only count their loads. The tests set the mode and the armies in the
// shared record before they create a control, because what it keeps and where it leads depend on
// them. They then press its button, step past the transition, and read from the two counters, the
// record and the saved keys what the press did.
struct Popup : gametest::CatalogueFixture {
    int battleLoads = 0, menuLoads = 0;
    Popup() {
        world.registerScene("Game", [this](engine::World&) { ++battleLoads; });
        world.registerScene("LevelSelection", [this](engine::World&) { ++menuLoads; });
    }
    // A control with its operation and its transition bound in that order, as the content does.
    template <class Control>
    GameObject& control(const char* target) {
        GameObject& g = world.createObject("next");
        // Held inactive while its parts are added, so the control wakes with its transition and
        // button bindings already in place.
        g.setActive(false);
        auto& t = g.addComponent<engine::SceneTransition>();
        t.targetScene = target;
        t.duration = 0.1f;
        auto& c = g.addComponent<Control>();
        auto& b = g.addComponent<engine::Button>();
        // nextLevelButton is built with LevelSelection as its target, yet tutorial and random
        // presses must end in Game, so its own operation has to run before the transition
        // performs.
        b.bind(c, "pressNext");
        b.bind(t, "perform");
        g.setActive(true);
        return g;
    }
    // Sixty steps make a second: 0.5 gives 30 steps, well past the 0.1 second transition.
    void run(double seconds) { step(static_cast<int>(seconds * 60)); }
};

// Callers keep an ObjectRef across steps because a control can remove its own object; the
// reference then yields null instead of dangling.
bool alive(const engine::ObjectRef& g) { return g.get() != nullptr; }

}  // namespace

TEST(BattleEndControlsTest, EachModeKeepsItsOwnNextControls) {
    struct Case {
        UiState mode;
        bool parked;
        bool next, randomNext;
    };
    // The tutorial appears twice because the parked second army, not the mode alone, decides
    // whether the next control stays.
    for (const Case& c : {Case{UiState::campaign, false, true, false}, Case{UiState::studio, false, false, false},
                          Case{UiState::random, false, true, true}, Case{UiState::tutorial, true, true, false},
                          Case{UiState::tutorial, false, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Popup p;
        p.record->gameMode = c.mode;
        // An empty army is enough here: what counts is that the optional holds a value.
        if (c.parked) p.record->playerTroops2 = selectedUnitsDetails::Troops{};
        engine::ObjectRef next(&p.control<nextLevelButton>("LevelSelection"));
        engine::ObjectRef rnd(&p.control<randomNextLevel>("Game"));
        p.step();
        EXPECT_EQ(alive(next), c.next);
        EXPECT_EQ(alive(rnd), c.randomNext);
    }
}

TEST(BattleEndControlsTest, NextAfterACampaignWinStoresTheKeyAndReturnsToTheMenu) {
    Popup p;
    p.record->gameMode = UiState::campaign;
    p.record->locationIndex = 4;
    GameObject& next = p.control<nextLevelButton>("LevelSelection");
    next.getComponent<engine::Button>()->press();
    // Checked before any step, so the key must be stored by the press itself and not by the menu
    // load that follows.
    EXPECT_TRUE(p.prefs.hasKey(SavedKeys::next_level_campaign));
    p.run(0.5);
    EXPECT_EQ(p.menuLoads, 1);
    EXPECT_EQ(p.battleLoads, 0);
}

TEST(BattleEndControlsTest, NextAfterTheFirstTutorialBattleFightsTheParkedOne) {
    Popup p;
    p.catalogue->prepareTutorial();
    p.catalogue->prepareTutorial2();
    // Copied first, because the press moves this army into playerTroops and leaves playerTroops2
    // without a value.
    const auto parked = *p.record->playerTroops2;
    GameObject& next = p.control<nextLevelButton>("LevelSelection");
    next.getComponent<engine::Button>()->press();
    p.run(0.5);
    EXPECT_EQ(p.battleLoads, 1);
    EXPECT_EQ(p.menuLoads, 0);
    EXPECT_EQ(p.record->playerTroops, parked);
    EXPECT_FALSE(p.record->playerTroops2.has_value());
    EXPECT_FALSE(p.prefs.hasKey(SavedKeys::next_level_campaign));
}

TEST(BattleEndControlsTest, RandomNextControlsDrawNewArmiesAndABattlefieldAndResumeTime) {
    for (int which = 0; which < 2; ++which) {
        Popup p;
        p.record->gameMode = UiState::random;
        p.world.setTimeScale(0);
        GameObject& g = which == 0 ? p.control<nextLevelButton>("LevelSelection") : p.control<randomNextLevel>("Game");
        g.getComponent<engine::Button>()->press();
        EXPECT_EQ(p.world.time().timeScale, 1.0f);
        EXPECT_GE(p.record->locationIndex, 1);
        EXPECT_LE(p.record->locationIndex, 8);
        EXPECT_GE(p.record->playerTroops.size(), 4u);
        EXPECT_GE(p.record->enemyTroops.size(), 4u);
        EXPECT_NE(g.getComponent<Campaign>(), nullptr);  // the control received the generator
        p.run(0.5);
        EXPECT_EQ(p.battleLoads, 1) << which;
        EXPECT_EQ(p.menuLoads, 0);
    }
}

TEST(BattleEndControlsTest, UtilitiesKeepTheModesPartAndNumberTheCampaignMessage) {
    struct Case {
        UiState mode;
        const char* kept;
    };
    for (const Case& c : {Case{UiState::campaign, "message"}, Case{UiState::studio, "studio"},
                          Case{UiState::random, "random"}, Case{UiState::tutorial, "tutorial"}}) {
        SCOPED_TRACE(c.kept);
        Popup p;
        p.record->gameMode = c.mode;
        p.record->locationIndex = 12;
        GameObject& popup = p.world.createObject("popup");
        // The popup must stay inactive until its four part references are assigned below, since it
        // picks the part to keep from them.
        popup.setActive(false);
        auto& u = popup.addComponent<uiUtilities>();
        engine::ObjectRef parts[4];
        const char* names[] = {"message", "studio", "random", "tutorial"};
        for (int i = 0; i < 4; ++i) parts[i] = &p.world.createObject(names[i], &popup);
        engine::Text& text = p.world.createObject("text", parts[0].get()).addComponent<engine::Text>();
        // Both 1s give way to the battle number exactly once: with 12, a second pass over the
        // result would turn "12" into "122".
        text.text = "Battle 1 won! 1 more step";
        u.message = parts[0];
        u.studio = parts[1];
        u.random = parts[2];
        u.tutorial = parts[3];
        popup.setActive(true);
        p.step(2);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(alive(parts[i]), std::string(names[i]) == c.kept) << names[i];
        // The text sits under the message part, which is destroyed in the other modes, so reading
        // it there would touch a dead component.
        if (c.mode == UiState::campaign) {
            EXPECT_EQ(text.text, "Battle 12 won! 12 more step");
        }
    }
}
