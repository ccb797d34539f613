// Screen flow: popups opened from templates, their close sequence, and scene transitions.

#include <gtest/gtest.h>

#include <stdexcept>

#include "WorldFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupOpener.h"
#include "platform/ui/SceneTransition.h"
#include "platform/ui/UiElements.h"
#include "platform/ui/UiService.h"

using namespace engine;
using enginetest::WorldFixture;

namespace {

// Popups and scene changes are driven here much as a player would drive them, with presses at
// screen positions, back-key input and the passing of frames. PopupFixture keeps its popup
// template in a separate world and opens popups through PopupOpener, so the popups under test are
// clones. FlowFixture registers two small scenes and follows a fade by the name and alpha of its
// overlay object. Closing and fading take time, so the tests advance the world between checks and
// use handles for objects that may be gone by then.
struct Counter : ComponentImpl<Counter, Behaviour> {
    int ones = 0;
    void addOne() { ++ones; }
    static void describe(ClassInfo::Builder<Counter>& b) { b.op("addOne", &Counter::addOne); }
};

// Anchors and pivot share one corner, so the rectangle lies inside its parent and touches that
// corner: {1, 1} with size 100 x 100 covers the last 100 units on both axes.
RectTransform& cornerRect(GameObject& g, Vec2 corner, Vec2 size) {
    auto& rt = g.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = corner;
    rt.sizeDelta = size;
    return rt;
}

// Members are initialised in the order written, and that order matters: makeTemplate needs the
// templates world, and the opener needs the canvas as its parent.
struct PopupFixture : WorldFixture {
    World templates{World::Kind::Templates};
    UiService& ui = world.service<UiService>();
    GameObject& canvas = world.createObject("Canvas");
    GameObject& popupTemplate = makeTemplate();
    PopupOpener& opener = world.createObject("PauseButton", &canvas).addComponent<PopupOpener>();
    int cues = 0;

    PopupFixture() {
        canvas.addComponent<Canvas>();
        opener.popupTemplate = popupTemplate.ref();
        // The callback holds a pointer to this fixture, so the fixture must stay where it was
        // built while the service can call it.
        world.service<PopupService>().setCloseCue([this] { ++cues; });
    }

    // A 600 x 400 popup with a close button in its top-right corner bound to its own close.
    GameObject& makeTemplate() {
        GameObject& root = templates.createObject("PausePopup");
        root.setTag("pausePopUp");
        root.addComponent<RectTransform>().sizeDelta = {600, 400};
        root.addComponent<Image>();
        Popup& popup = root.addComponent<Popup>();
        GameObject& close = templates.createObject("CloseButton", &root);
        cornerRect(close, {1, 1}, {100, 100});
        close.addComponent<Image>();
        // The target is the template's own popup; a clone's button has to be pointed at the
        // clone's popup instead, which the first test checks from both sides.
        close.addComponent<Button>().bind(popup, "close");
        return root;
    }
    void clickOn(const GameObject& g) {
        // Aims at a place on the screen instead of calling the button, so an element lying over g
        // can take the press.
        Vec2 c = ui.screenRect(*g.getComponent<RectTransform>()).center();
        ui.click(c.x, c.y);
    }
    Popup& open() {
        GameObject* g = opener.open();
        // Throws because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns a reference.
        if (!g || !g->getComponent<Popup>()) throw std::runtime_error("the opener made no popup");
        return *g->getComponent<Popup>();
    }
};

}  // namespace

TEST(PopupTest, OpenOverDarkenedBackgroundThenFullCloseSequence) {
    PopupFixture f;
    Counter& counter = f.world.createObject("Menu").addComponent<Counter>();
    GameObject& menuButton = f.world.createObject("MenuButton", &f.canvas);
    cornerRect(menuButton, {0, 0}, {200, 200});
    menuButton.addComponent<Button>().bind(counter, "addOne");
    // Shows that the button works, so an unchanged count under the popup later means that the
    // press was held back.
    f.clickOn(menuButton);
    EXPECT_EQ(counter.ones, 1);
    f.world.setTimeScale(0);  // a halted battle

    Popup& popup = f.open();
    GameObject& p = popup.gameObject();
    GameObject* bg = popup.background();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(Popup::current(f.world), &popup);
    EXPECT_EQ(popup.animationState, "Open");
    EXPECT_TRUE(p.compareTag("pausePopUp"));
    EXPECT_EQ(p.parent(), &f.canvas);
    EXPECT_EQ(bg->parent(), &f.canvas);
    // The background comes before the popup among the canvas's children, so the popup lies above
    // it and its button can still be pressed.
    EXPECT_LT(bg->siblingIndex(), p.siblingIndex());
    EXPECT_EQ(bg->getComponent<Image>()->color, (Color{0, 0, 0, 0.6f}));
    EXPECT_EQ(f.ui.screenRect(*bg->getComponent<RectTransform>()), (Rect{0, 0, 540, 960}));
    // The template stays a template: its button still closes the template's own popup.
    EXPECT_EQ(f.popupTemplate.findChild("CloseButton")->getComponent<Button>()->onClick[0].target.get(),
              f.popupTemplate.getComponent<Popup>());

    f.clickOn(menuButton);  // the background keeps the screen under the popup from presses
    EXPECT_EQ(counter.ones, 1);
    f.step();
    // Opening leaves the halt in place; it is closing that sets the scale back to 1.
    EXPECT_EQ(f.world.time().timeScale, 0.0f);

    f.clickOn(*p.findChild("CloseButton"));  // the clone's button closes the clone
    EXPECT_TRUE(popup.isClosing());
    EXPECT_EQ(f.world.time().timeScale, 1.0f);
    EXPECT_EQ(f.cues, 1);
    EXPECT_EQ(popup.animationState, "Close");
    EXPECT_FALSE(bg->activeSelf());
    EXPECT_EQ(Popup::current(f.world), nullptr);

    // A second close during the closing phase must not sound the cue again.
    popup.close();
    EXPECT_EQ(f.cues, 1);
    // Handles are taken now because popup, p and bg dangle once the objects are removed.
    ObjectRef popupRef = p.ref(), bgRef = bg->ref();
    // Both objects are still there 0.45 s after the close and gone by 0.55 s, so removal falls
    // between the two checks.
    f.run(0.45);
    EXPECT_TRUE(popupRef);
    EXPECT_TRUE(bgRef);
    f.run(0.1);
    EXPECT_FALSE(popupRef);
    EXPECT_FALSE(bgRef);
    EXPECT_EQ(f.cues, 1);
}

TEST(PopupTest, BackKeyClosesInItsFrameButNotThePopupItOpens) {
    PopupFixture f;
    GameObject& openButton = f.opener.gameObject();
    // The fixture gives the opener no rectangle, so it needs one here before it can be pressed.
    cornerRect(openButton, {0, 0}, {200, 200});
    openButton.addComponent<Button>().bind(f.opener, "open");

    // Opened by a press in the same frame as a back press: it stays open.
    Vec2 c = f.ui.screenRect(*openButton.getComponent<RectTransform>()).center();
    f.ui.pointerDown(c.x, c.y);
    f.ui.pointerUp(c.x, c.y);
    // Press and key both reach the same step, so a popup opened by the one could be closed by the
    // other.
    f.world.input().backKeyDown = true;
    f.step();
    Popup* popup = Popup::current(f.world);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isClosing());

    // No key is set this time: the earlier one must have ended with its frame, or the popup would
    // close now.
    f.step();
    EXPECT_FALSE(popup->isClosing());
    f.world.input().backKeyDown = true;
    f.step();
    EXPECT_TRUE(popup->isClosing());
    EXPECT_EQ(popup->animationState, "Close");
    EXPECT_EQ(f.cues, 1);
    // The popup is already closing, so another back press must not sound a second cue.
    f.world.input().backKeyDown = true;
    f.step();
    EXPECT_EQ(f.cues, 1);
}

TEST(PopupTest, OpenPopupIsTheLastCreatedOneThatIsNotClosing) {
    PopupFixture f;
    Popup& first = f.open();
    Popup& second = f.open();
    EXPECT_EQ(Popup::current(f.world), &second);
    EXPECT_EQ(f.world.service<PopupService>().openPopups(), (std::vector<Popup*>{&first, &second}));
    second.close();
    EXPECT_EQ(Popup::current(f.world), &first);
    // Long enough for second to be removed, which must leave first as the current popup.
    f.run(0.6);
    EXPECT_EQ(Popup::current(f.world), &first);
    first.close();
    EXPECT_EQ(Popup::current(f.world), nullptr);
}

TEST(PopupTest, OpensOnTheTopCanvasThatHostsPopupsOrMakesOne) {
    PopupFixture f;
    GameObject& hud = f.world.createObject("Hud");
    hud.addComponent<Canvas>().sortOrder = 2;
    GameObject& fade = f.world.createObject("Fade");
    Canvas& fadeCanvas = fade.addComponent<Canvas>();
    fadeCanvas.sortOrder = 100;
    // Fade has the highest order but takes no popups, so the choice falls on Hud, the next one
    // down.
    fadeCanvas.hostsPopups = false;
    EXPECT_EQ(f.open().gameObject().parent(), &hud);

    // This world starts without a canvas, so the opener has to make one for its popup.
    WorldFixture bare;
    PopupOpener& opener = bare.world.createObject("Opener").addComponent<PopupOpener>();
    EXPECT_EQ(opener.open(), nullptr);  // no template: a message, no popup
    // The template lives in the other fixture's template world; an opener can clone from there
    // into its own.
    opener.popupTemplate = f.popupTemplate.ref();
    GameObject* p = opener.open();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->parent(), nullptr);
    EXPECT_NE(p->parent()->getComponent<Canvas>(), nullptr);
    EXPECT_EQ(bare.world.service<UiService>().topCanvas(), p->parent()->getComponent<Canvas>());
}

namespace {

// Menu creates its Play object anew on each load, so changes a test makes to the transition are
// gone once the scene is loaded again.
struct FlowFixture : WorldFixture {
    FlowFixture() {
        world.registerScene("Menu", [](World& w) {
            auto& t = w.createObject("Play").addComponent<SceneTransition>();
            t.targetScene = "Game";
            t.color = {1, 0, 0, 1};
        });
        world.registerScene("Game", [](World& w) { w.createObject("Battlefield"); });
        world.loadSceneNow("Menu");
    }
    // Looked up on each call, since a scene load replaces the objects. It may be called only while
    // Menu is loaded, because Game has no Play object.
    SceneTransition& transition() { return *world.find("Play")->getComponent<SceneTransition>(); }
    int overlays() const {
        int n = 0;
        // Each comparison adds 0 or 1, and only top-level objects are looked at.
        for (const GameObject* g : world.rootObjects()) n += g->name() == "SceneFade";
        return n;
    }
    float cover() {
        GameObject* g = world.find("SceneFade");
        // Returns -1 for a missing overlay, so that it cannot be mistaken for a clear one at 0.
        return g ? g->getComponent<Image>()->color.a : -1;
    }
};

}  // namespace

TEST(PopupTest, SceneTransitionResumesTimeFadesAndLoadsAfterItsDuration) {
    FlowFixture f;  // 60 frames a second: the 1 s fade ends in frame 60
    f.world.setTimeScale(0);
    EXPECT_EQ(SceneTransition::sceneAhead(f.world), "");
    f.transition().perform();
    EXPECT_EQ(SceneTransition::sceneAhead(f.world), "Game");
    EXPECT_EQ(f.world.time().timeScale, 1.0f);
    EXPECT_EQ(f.cover(), 0.0f);
    GameObject* overlay = f.transition().overlay();
    f.transition().perform();  // a second press while fading changes nothing
    EXPECT_EQ(f.transition().overlay(), overlay);
    EXPECT_EQ(f.overlays(), 1);
    f.world.setTimeScale(0);  // halting the game mid-fade must not strand the player
    f.step(30);
    // After 30 of 60 frames the cover is one half; the tolerance is a little more than one frame's
    // share of 1/60.
    EXPECT_NEAR(f.cover(), 0.5f, 0.02f);
    // This makes 59 frames, one short of the load, so the next single step must change the scene.
    f.step(29);
    EXPECT_EQ(f.world.activeSceneName(), "Menu");
    EXPECT_EQ(SceneTransition::sceneAhead(f.world), "Game");
    f.step();
    EXPECT_EQ(f.world.activeSceneName(), "Game");
    EXPECT_EQ(SceneTransition::sceneAhead(f.world), "");
    EXPECT_NE(f.world.find("Battlefield"), nullptr);
    f.step();
    EXPECT_EQ(f.world.find("SceneFade"), nullptr);  // no fade-in asked for
}

TEST(PopupTest, SceneTransitionFadesBackInAndRefusesAnUnknownScene) {
    FlowFixture f;
    f.transition().fadeInDuration = 0.5f;
    f.transition().perform();
    // The overlay has to survive the scene load at full cover, as the fade back in starts from
    // there.
    f.run(1.0);
    ASSERT_EQ(f.world.activeSceneName(), "Game");
    EXPECT_NEAR(f.cover(), 1.0f, 0.02f);
    EXPECT_EQ(SceneTransition::sceneAhead(f.world), "");  // the overlay clears over a loaded scene
    // Half of the 0.5 s fade-in has passed, so the cover should be near 0.5; one frame changes it
    // by about 0.033, within the tolerance.
    f.run(0.25);
    EXPECT_NEAR(f.cover(), 0.5f, 0.04f);
    f.run(0.3);
    EXPECT_EQ(f.world.find("SceneFade"), nullptr);

    f.world.loadSceneNow("Menu");
    // No scene of this name is registered: time must still resume, but no overlay appears and no
    // scene is announced.
    f.transition().targetScene = "Nowhere";
    f.world.setTimeScale(0);
    f.transition().perform();
    EXPECT_EQ(f.world.time().timeScale, 1.0f);
    EXPECT_EQ(f.transition().overlay(), nullptr);
    EXPECT_EQ(SceneTransition::sceneAhead(f.world), "");
    // Twice the length of the fade, so a load that had been started after all would show by now.
    f.run(2);
    EXPECT_EQ(f.world.activeSceneName(), "Menu");
}
