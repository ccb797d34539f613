// The selection screen's demonstration on a small screen of its own, and the tutorial pages with
// their footprint trail.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "selection/SelectionTutorial.h"
#include "selection/tutorialUI.h"
#include "platform/ui/Popup.h"
#include "platform/ui/SceneTransition.h"
#include "setup/CatalogueFixture.h"

using namespace game;
using engine::GameObject;

namespace {

// A screen with `models` selectable models, browsing that stops at the last one, and army lines
// of at most five kinds; `refuseAt` refuses the adds with that number (1-based).
class DemoScreen : public engine::ComponentImpl<DemoScreen, engine::Behaviour> {
public:
    engine::ObjectRef uiTutorial, tutorialSteps, campaignRecPopUp;
    int models = 20, shown = 0, refuseAt = 0, adds = 0, stopsAtEnd = 0;
    std::vector<std::pair<int, int>> lines;  // (model, count)
    std::vector<std::string> hintLog;

    void nextUnit() {
        if (shown + 1 < models)
            ++shown;
        else
            ++stopsAtEnd;
    }
    void addOneSelectedUnit() {
        if (++adds == refuseAt) return;
        for (auto& l : lines)
            if (l.first == shown) {
                ++l.second;
                return;
            }
        if (lines.size() < 5) lines.emplace_back(shown, 1);
    }
    engine::Routine selectionTutorial() { co_await selectionTutorialSteps(*this); }
    void onDisable() override { selectionTutorialInterrupted(*this); }
    static void describe(engine::ClassInfo::Builder<DemoScreen>& b) {
        b.routine("selectionTutorial", &DemoScreen::selectionTutorial);
    }
};

struct Demo : gametest::CatalogueFixture {
    GameObject* panel = nullptr;
    GameObject* overlay = nullptr;
    engine::ObjectRef overlayRef;  // reads none once the demonstration has destroyed the overlay
    GameObject* steps = nullptr;
    DemoScreen* screen = nullptr;

    explicit Demo(int models = 20) {
        GameObject& popup = world.createObject("campaignRecPopUp");
        popup.setActive(false);
        popup.addComponent<engine::Popup>();
        panel = &world.createObject("SelectionPanel");
        overlay = &world.createObject("uiTutorial", panel);
        overlay->setActive(false);
        world.createObject("page0", overlay);
        world.createObject("page1", overlay).setActive(false);
        steps = &world.createObject("tutorialSteps", panel);
        for (int i = 0; i < 4; ++i) world.createObject("hint" + std::to_string(i), steps).setActive(false);
        screen = &panel->addComponent<DemoScreen>();
        screen->models = models;
        screen->uiTutorial = overlay;
        overlayRef = overlay;
        screen->tutorialSteps = steps;
        screen->campaignRecPopUp = &popup;
        menu->tutorialRunning = true;
    }
    std::string hints() const {
        std::string s;
        for (GameObject* h : steps->children()) s += h->activeSelf() ? '1' : '0';
        return s;
    }
    void run(double seconds) { step(static_cast<int>(seconds * 60 + 0.5)); }
};

bool alive(const engine::ObjectRef& g) { return g.get() != nullptr; }

}  // namespace

TEST(TutorialScreensTest, TheDemonstrationBuildsFiveLinesAndHandsOverAfterItsLastStep) {
    Demo d;
    d.screen->startRoutine("selectionTutorial");
    EXPECT_TRUE(d.overlay->activeSelf());
    EXPECT_EQ(d.hints(), "0000");
    d.run(1.1);
    EXPECT_EQ(d.hints(), "1000");  // browsing
    d.run(1.0);
    EXPECT_EQ(d.screen->shown, 2);
    d.run(0.5);
    EXPECT_EQ(d.hints(), "0100");  // adding
    // The wrap-up starts 20.05 s in, the last step 28.05 s in.
    d.run(18.4);
    EXPECT_EQ(d.hints(), "0001");  // the wrap-up hint
    EXPECT_EQ(engine::Popup::current(d.world), nullptr);
    d.run(2.2);
    EXPECT_EQ(d.hints(), "0010");  // the end's hint in the wrap-up's place, alone
    EXPECT_NE(engine::Popup::current(d.world), nullptr);  // campaignRecPopUp
    EXPECT_TRUE(d.menu->tutorialRunning);
    d.run(5.0);
    EXPECT_FALSE(d.menu->tutorialRunning);
    EXPECT_FALSE(alive(d.overlayRef));
    EXPECT_EQ(d.screen->shown, 16);
    const std::vector<std::pair<int, int>> army{{2, 9}, {5, 3}, {7, 2}, {9, 2}, {16, 1}};
    EXPECT_EQ(d.screen->lines, army);
}

TEST(TutorialScreensTest, AShortListStopsAtTheLastModelAndARefusedAddIsPassedOver) {
    Demo d(8);
    d.screen->refuseAt = 10;  // the first add of the second round
    d.screen->startRoutine("selectionTutorial");
    d.run(45);
    EXPECT_EQ(d.screen->shown, 7);
    EXPECT_GT(d.screen->stopsAtEnd, 0);
    EXPECT_EQ(d.screen->adds, 17);  // every add was tried
    const std::vector<std::pair<int, int>> army{{2, 9}, {5, 2}, {7, 5}};
    EXPECT_EQ(d.screen->lines, army);
    EXPECT_FALSE(d.menu->tutorialRunning);
}

TEST(TutorialScreensTest, LeavingTheScreenDuringTheDemonstrationGivesTheBackKeyBack) {
    Demo d;
    d.menu->_state = UiState::campaign;
    d.menu->SelectionPanel = d.panel;
    d.screen->startRoutine("selectionTutorial");
    d.run(5);
    d.menu->goHome();  // a back control pressed mid-demonstration
    EXPECT_FALSE(d.menu->tutorialRunning);
    d.step();
    EXPECT_FALSE(alive(d.overlayRef));
    // Back in the panel: no overlay, and the back key leads home again.
    d.menu->_state = UiState::campaign;
    d.panel->setActive(true);
    d.world.input().backKeyDown = true;
    d.step();
    EXPECT_EQ(d.menu->_state, UiState::home);
}

TEST(TutorialScreensTest, OverlayControlsTurnThePageAndOpenTheRecommendation) {
    Demo d;
    d.overlay->setActive(true);
    selectionTutorialPage2(*d.screen);
    EXPECT_FALSE(d.overlay->child(0)->activeSelf());
    EXPECT_TRUE(d.overlay->child(1)->activeSelf());
    selectionTutorialPage3(*d.screen);
    EXPECT_FALSE(d.overlay->activeSelf());
    EXPECT_NE(engine::Popup::current(d.world), nullptr);
}

namespace {

struct Pages : gametest::CatalogueFixture {
    GameObject* pages = nullptr;
    GameObject* feet = nullptr;
    tutorialUI* ui = nullptr;
    int battleLoads = 0;

    Pages(int pageCount, int footprints) {
        world.registerScene("Game", [this](engine::World&) { ++battleLoads; });
        GameObject& root = world.createObject("tutorialUI");
        root.setActive(false);
        pages = &world.createObject("pages", &root);
        for (int i = 0; i < pageCount; ++i) {
            GameObject& p = world.createObject("page" + std::to_string(i), pages);
            p.setActive(false);
            world.createObject("text", &p);
            world.createObject("continue", &p).setActive(i != 1);
        }
        feet = &world.createObject("feet", &root);
        for (int i = 0; i < footprints; ++i) world.createObject("foot" + std::to_string(i), feet).setActive(false);
        auto& t = root.addComponent<engine::SceneTransition>();
        t.targetScene = "Game";
        t.duration = 0.1f;
        ui = &root.addComponent<tutorialUI>();
        ui->textParent = pages;
        ui->feetParent = feet;
        root.setActive(true);
        step();
    }
    std::string shown(GameObject* parent) const {
        std::string s;
        for (GameObject* c : parent->children()) s += c->activeSelf() ? '1' : '0';
        return s;
    }
};

}  // namespace

TEST(TutorialScreensTest, PagesTurnOneAtATimeAndTheLastLaunchesTheTutorialBattle) {
    Pages p(3, 10);
    EXPECT_EQ(p.ui->index, 0);
    EXPECT_EQ(p.shown(p.pages), "100");
    p.ui->pushButton();
    EXPECT_EQ(p.shown(p.pages), "010");
    // The trail starts on page 1 and walks two prints at a time, one step per 0.085 s wait (a
    // whole number of frames each), 9 steps for 10 prints, then page 1's follow-up shows.
    std::vector<std::string> walk{p.shown(p.feet)};
    int frames = 0;
    while (!p.pages->child(1)->child(1)->activeSelf() && frames < 600) {
        p.step();
        ++frames;
        if (p.shown(p.feet) != walk.back()) walk.push_back(p.shown(p.feet));
    }
    const std::vector<std::string> expected{"1100000000", "0110000000", "0011000000", "0001100000", "0000110000",
                                            "0000011000", "0000001100", "0000000110", "0000000011", "0000000000"};
    EXPECT_EQ(walk, expected);
    EXPECT_EQ(frames, 9 * 6);  // 0.085 s is six frames at 60 a second
    p.step(60);
    EXPECT_EQ(p.shown(p.feet), "0000000000");  // it runs once

    p.ui->pushButton();
    EXPECT_EQ(p.shown(p.pages), "001");
    EXPECT_EQ(p.battleLoads, 0);
    p.ui->pushButton();
    p.step(12);
    EXPECT_EQ(p.battleLoads, 1);
    EXPECT_EQ(p.record->gameMode, UiState::tutorial);
    EXPECT_FALSE(p.record->playerTroops2.has_value());  // only the first battle from the pages
}
