// The client on a running battle, headless: frames drawn by the software renderer onto a surface,
// input fed as synthetic SDL events through the same function the window loop uses.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/ShippedContent.h"
#include "battle/BattleEvents.h"
#include "battle/GameManager.h"
#include "battle/Spawner.h"
#include "client/App.h"
#include "client/FieldCamera.h"
#include "client/FrameRenderer.h"
#include "client/Input.h"
#include "client/Offscreen.h"
#include "client/WebPage.h"
#include "session/Session.h"
#include "client/View.h"
#include "common/Clock.h"
#include "common/StudioLaunch.h"
#include "content/GameContent.h"
#include "platform/Rendering.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiService.h"
#include "play/Play.h"
#include "selection/unitsPopupInfoSlider.h"
#include "tools/Sim.h"

using client::Rgba;

namespace {

const game::GameContent& content() { return testctx::shippedContent(); }

// Each line string is a comma-separated list of kind:count entries, one entry per line, so
// "karate:3,heavy:2" asks for two lines.
game::sim::RunOptions studio(std::string player, std::string enemy, int location) {
    return testctx::studioLaunch<game::sim::RunOptions>(std::move(player), std::move(enemy), location);
}

// The integer mean of the three channels, 0 to 255, with no weighting for the eye: pure blue reads
// 85.
int brightness(Rgba c) { return (c.r + c.g + c.b) / 3; }
// The sum of the channel differences, from 0 to 765. A limit of 40 therefore allows about 13 steps
// of drift in each channel.
int distance(Rgba a, Rgba b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Builds a left-button event from UI coordinates, which are floats, rounded to SDL's whole pixels.
// A which of 0 keeps it distinct from mouse events that SDL makes out of touches.
SDL_Event mouse(bool down, float x, float y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(std::lround(x));
    e.button.y = static_cast<int>(std::lround(y));
    return e;
}

SDL_Event mouseMove(float x, float y, bool held) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = held ? SDL_BUTTON_LMASK : 0;
    e.motion.x = static_cast<int>(std::lround(x));
    e.motion.y = static_cast<int>(std::lround(y));
    return e;
}

SDL_Event wheel(float notches, float x, float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.preciseY = notches;
    e.wheel.mouseX = static_cast<Sint32>(std::lround(x));
    e.wheel.mouseY = static_cast<Sint32>(std::lround(y));
    return e;
}

// A finger at a pixel of the 540 x 960 frame (SDL gives its place as a fraction of the window).
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x / 540;
    e.tfinger.y = y / 960;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Zeroing the event leaves key.repeat at 0, so this is a fresh press; a test of a held key has to
// set repeat itself.
SDL_Event keyDown(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    return e;
}

// A battle with five player lines in a 540 x 960 frame, a few seconds in.
struct BattleFrame : ::testing::Test {
    game::Session session{content(), 7, 540, 960};
    client::OffscreenTarget target{540, 960};
    client::FrameRenderer frame{target.renderer()};

    void SetUp() override {
        session.startBattle(studio("karate:3,heavy:2,spear:2,hunter:2,mage:2", "skeleton:4,brute:2", 1));
        run(4.0);
    }
    engine::World& world() { return session.world(); }
    game::GameManager& manager() { return *game::GameManager::Instance(world()).get(); }
    void run(double seconds) { testctx::runFor(world(), seconds); }
    void draw() { frame.draw(world(), 0.0f); }
    engine::Rect rectOf(const engine::GameObject& g) {
        return world().service<engine::UiService>().screenRect(*g.getComponent<engine::RectTransform>());
    }
    const engine::GameObject& playerWidget(int line) { return *world().find("PlayerLine" + std::to_string(line)); }
    void send(const SDL_Event& e) { client::handleEvent(e, world(), client::InputContext{}); }
};

}  // namespace

TEST_F(BattleFrame, TheFrameShowsTheBattlefieldAndTheFivePlayerWidgetsWhereTheUiPlacesThem) {
    world().local<client::FieldCamera>().set(0, std::nullopt);  // zoomed out: the backdrop beside the field shows
    draw();
    // Not blank: many colours, and the backdrop beside the field differs from the field.
    std::set<uint32_t> colours;
    for (int y = 0; y < 960; y += 7)
        for (int x = 0; x < 540; x += 7) {
            Rgba c = target.pixel(x, y);
            colours.insert(uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b);
        }
    EXPECT_GT(colours.size(), 40u);

    // The ground of the environment in use, where the camera's view puts it.
    const engine::GameObject* ground = nullptr;
    for (auto* r : world().findAllOfType<engine::Renderer>())
        if (r->mesh == "ground") ground = &r->gameObject();
    ASSERT_NE(ground, nullptr);
    const Rgba groundColour = client::toRgba(ground->getComponent<engine::Renderer>()->material.color);
    client::ObliqueView view = frame.lastView();  // the view the frame drew with
    // Points spread over the ground's rectangle, clear of its obstacles' footprints.
    std::vector<const engine::GameObject*> obstacles;
    for (auto* r : world().findAllOfType<engine::Renderer>())
        if (r->mesh == "obstacle") obstacles.push_back(&r->gameObject());
    const engine::Vec3 centre = ground->position(), size = ground->lossyScale();
    int onGround = 0, samples = 0;
    for (float fx : {-0.38f, -0.19f, 0.19f, 0.38f})
        for (float fz : {-0.3f, -0.2f, 0.2f, 0.3f}) {
            const engine::Vec3 at{centre.x + fx * size.x, 0, centre.z + fz * size.z};
            const bool covered = std::any_of(obstacles.begin(), obstacles.end(), [&](const engine::GameObject* o) {
                const engine::Vec3 local = engine::Quat::euler(0, o->eulerAngles().y, 0).inverse() * (at - o->position());
                return std::abs(local.x) < o->lossyScale().x * 0.5f + 1 && std::abs(local.z) < o->lossyScale().z * 0.5f + 1;
            });
            if (covered) continue;
            engine::Vec2 p = view.toScreen(at);
            ++samples;
            if (distance(target.pixel(static_cast<int>(p.x), static_cast<int>(p.y)), groundColour) < 40) ++onGround;
        }
    EXPECT_GE(samples, 8);
    EXPECT_GE(onGround, samples * 2 / 3) << "most of the field shows its ground colour";
    engine::Vec2 outside = view.toScreen({centre.x - size.x * 0.5f - 2.5f, 0, centre.z});
    EXPECT_GT(distance(target.pixel(static_cast<int>(outside.x), static_cast<int>(outside.y)), groundColour), 60);

    // Each widget: its dark panel near the corner, its kind's pale icon disc in the middle.
    for (int line = 0; line < 5; ++line) {
        engine::Rect r = rectOf(playerWidget(line));
        ASSERT_GT(r.width, 40) << line;
        EXPECT_GT(r.y, 960 * 0.8f) << "the player's lines sit at the bottom";
        EXPECT_LT(brightness(target.pixel(static_cast<int>(r.x + 3), static_cast<int>(r.yMax() - 3))), 70) << line;
        engine::Vec2 c = r.center();
        EXPECT_GT(brightness(target.pixel(static_cast<int>(c.x - r.width * 0.3f), static_cast<int>(c.y))), 150) << line;
    }
}

TEST_F(BattleFrame, PressingTheThirdWidgetMakesLineTwoTheActiveLineAndHighlightsIt) {
    game::Spawner& deployer = *manager().playerAnimationScript.get();
    ASSERT_EQ(deployer.index, 0);
    draw();
    engine::Rect third = rectOf(playerWidget(2));
    // Two pixels above the widget's top edge, where the highlight frame shows. It is read before
    // the press so that the later colour has something to be compared with.
    const Rgba edgeBefore = target.pixel(static_cast<int>(third.center().x), static_cast<int>(third.y - 2));

    // Press and release are both queued before a single step, and the selection is checked only
    // after that step has run.
    send(mouse(true, third.center().x, third.center().y));
    send(mouse(false, third.center().x, third.center().y));
    world().step(1.0f / 60.0f);
    EXPECT_EQ(deployer.index, 2);

    draw();
    const Rgba edgeAfter = target.pixel(static_cast<int>(third.center().x), static_cast<int>(third.y - 2));
    EXPECT_GT(edgeAfter.r, 150) << "the active line's widget is framed in gold";
    // Gold means red well above blue; the first widget is checked below with the same margin the
    // other way round.
    EXPECT_GT(edgeAfter.r, edgeAfter.b + 80);
    EXPECT_GT(distance(edgeAfter, edgeBefore), 60);
    engine::Rect first = rectOf(playerWidget(0));
    Rgba firstEdge = target.pixel(static_cast<int>(first.center().x), static_cast<int>(first.y - 2));
    EXPECT_LT(firstEdge.r, firstEdge.b + 80) << "the first line is no longer framed";

    // A press on the battlefield selects nothing.
    send(mouse(true, 270, 480));
    send(mouse(false, 270, 480));
    world().step(1.0f / 60.0f);
    EXPECT_EQ(deployer.index, 2);
}

// A press that turns into a drag or a pinch pans or zooms the field and presses nothing, even
// when it starts and ends on a line widget; the wheel zooms about the pointer.
TEST_F(BattleFrame, DragsPinchesAndTheWheelMoveTheFieldAndPressNoLine) {
    game::Spawner& deployer = *manager().playerAnimationScript.get();
    ASSERT_EQ(deployer.index, 0);
    draw();
    auto& cam = world().local<client::FieldCamera>();
    cam.set(1, std::nullopt);  // the field's width fills the screen: room to pan along it
    draw();
    const engine::Vec2 third = rectOf(playerWidget(2)).center(), fourth = rectOf(playerWidget(3)).center();
    struct Step {
        const char* what;
        std::vector<SDL_Event> events;
        bool moves;  // the view changes
    };
    const std::vector<Step> steps = {
        {"the mouse dragged from a widget over the field and back onto it",
         {mouse(true, third.x, third.y), mouseMove(third.x, third.y - 150, true), mouseMove(third.x + 40, third.y - 300, true),
          mouseMove(third.x + 30, third.y + 20, true), mouse(false, third.x + 30, third.y + 20)},
         true},
        {"a finger dragged from a widget and back onto it",
         {finger(SDL_FINGERDOWN, 1, third.x, third.y), finger(SDL_FINGERMOTION, 1, third.x - 60, third.y - 200),
          finger(SDL_FINGERMOTION, 1, third.x - 30, third.y + 20), finger(SDL_FINGERUP, 1, third.x - 30, third.y + 20)},
         true},
        {"two fingers, the first on a widget, spread apart",
         {finger(SDL_FINGERDOWN, 1, third.x, third.y), finger(SDL_FINGERDOWN, 2, fourth.x, fourth.y - 300),
          finger(SDL_FINGERMOTION, 2, fourth.x + 60, fourth.y - 420), finger(SDL_FINGERUP, 2, fourth.x, fourth.y - 420),
          finger(SDL_FINGERUP, 1, third.x, third.y)},
         true},
        {"a pinch carried on by a finger put down on a widget after the first came up",
         {finger(SDL_FINGERDOWN, 1, third.x, third.y - 300), finger(SDL_FINGERDOWN, 2, fourth.x, fourth.y - 300),
          finger(SDL_FINGERUP, 1, third.x, third.y - 300), finger(SDL_FINGERDOWN, 3, third.x, third.y),
          finger(SDL_FINGERMOTION, 3, third.x, third.y + 4), finger(SDL_FINGERUP, 3, third.x, third.y + 4),
          finger(SDL_FINGERUP, 2, fourth.x, fourth.y - 300)},
         true},
        {"a mouse wobble within a few pixels is still a tap's", {mouse(true, 270, 480), mouseMove(273, 483, true),
                                                                 mouse(false, 273, 483)},
         false},
    };
    for (const Step& st : steps) {
        const float zoom = cam.zoom();
        const engine::Vec2 look = cam.lookAt();
        for (const SDL_Event& e : st.events) send(e);
        world().step(1.0f / 60.0f);
        EXPECT_EQ(deployer.index, 0) << st.what;
        const bool moved = cam.zoom() != zoom || cam.lookAt().x != look.x || cam.lookAt().y != look.y;
        EXPECT_EQ(moved, st.moves) << st.what;
        draw();
    }
    // Spreading the fingers zoomed in; a pinch's middle pans with it.
    EXPECT_GT(cam.zoom(), 1.05f);

    // The wheel: a notch toward the screen zooms in about the pointer, one away zooms back out
    // (from the width-filling zoom, where the field is held by its ends along its length only).
    cam.set(1, std::nullopt);
    draw();
    const float first = cam.zoom();
    const client::ObliqueView before = frame.lastView();
    const engine::Vec3 ground{1.0f, 0, -2.0f};
    const engine::Vec2 at = before.toScreen(ground);
    send(wheel(1, at.x, at.y));
    EXPECT_NEAR(cam.zoom(), first * client::kZoomPerNotch, 1e-4f);
    draw();
    EXPECT_NEAR(frame.lastView().toScreen(ground).x, at.x, 0.6f);
    EXPECT_NEAR(frame.lastView().toScreen(ground).y, at.y, 0.6f);
    send(wheel(-1, at.x, at.y));
    EXPECT_NEAR(cam.zoom(), first, 1e-4f);

    // And a plain tap on the widget still presses it.
    send(mouse(true, third.x, third.y));
    send(mouse(false, third.x, third.y));
    world().step(1.0f / 60.0f);
    EXPECT_EQ(deployer.index, 2);
}


// A full-screen page shown in a battle (a tutorial's page, the paused status) is no popup but
// covers the field as one does: a drag, a pinch or the wheel on it leaves the view as it was.
// Once the page is gone the same drag pans the field.
TEST(FieldGesturesTest, ADragOnAPageShownInABattleDoesNotPanTheField) {
    game::LaunchOptions tutorial;
    tutorial.mode = game::UiState::tutorial;
    const struct {
        const char* page;
        game::LaunchOptions launch;
    } cases[] = {{"TutorialParent", tutorial}, {"SpecialPauseStatus", studio("karate:3,spear:2", "skeleton:4", 1)}};
    for (const auto& c : cases) {
        game::Session s(content(), 7, 540, 960);
        s.startBattle(c.launch);
        testctx::runFor(s.world(), 1.0);
        game::GameManager& gm = *game::GameManager::Instance(s.world()).get();
        if (std::string(c.page) == "SpecialPauseStatus") gm.halt(false);  // the app lost focus
        testctx::runFor(s.world(), 0.1);
        engine::GameObject* page = s.world().find(c.page);
        ASSERT_NE(page, nullptr) << c.page;
        ASSERT_TRUE(page->activeInHierarchy()) << c.page;
        const engine::ObjectRef pageRef = page->ref();
        client::OffscreenTarget target{540, 960};
        client::FrameRenderer frame{target.renderer()};
        frame.draw(s.world(), 0.0f);
        auto& cam = s.world().local<client::FieldCamera>();
        cam.set(2, std::nullopt);  // room to pan every way
        frame.draw(s.world(), 0.0f);
        auto send = [&](const SDL_Event& e) { client::handleEvent(e, s.world(), client::InputContext{}); };
        const std::vector<std::pair<const char*, std::vector<SDL_Event>>> gestures = {
            {"a mouse drag", {mouse(true, 270, 200), mouseMove(270, 350, true), mouseMove(320, 500, true), mouse(false, 320, 500)}},
            {"a finger drag", {finger(SDL_FINGERDOWN, 1, 270, 200), finger(SDL_FINGERMOTION, 1, 200, 400), finger(SDL_FINGERUP, 1, 200, 400)}},
            {"a pinch", {finger(SDL_FINGERDOWN, 1, 200, 200), finger(SDL_FINGERDOWN, 2, 340, 400), finger(SDL_FINGERMOTION, 2, 400, 560),
                         finger(SDL_FINGERUP, 2, 400, 560), finger(SDL_FINGERUP, 1, 200, 200)}},
            {"the wheel", {wheel(-2, 270, 300)}},
        };
        for (const auto& [what, events] : gestures) {
            const float zoom = cam.zoom();
            const engine::Vec2 look = cam.lookAt();
            for (const SDL_Event& e : events) send(e);
            testctx::runFor(s.world(), 1.0 / 60);
            EXPECT_EQ(cam.zoom(), zoom) << c.page << ": " << what;
            EXPECT_EQ(cam.lookAt().x, look.x) << c.page << ": " << what;
            EXPECT_EQ(cam.lookAt().y, look.y) << c.page << ": " << what;
        }
        ASSERT_TRUE(page->activeInHierarchy()) << c.page << ": the gestures pressed nothing on it";

        // The page's own control closes it; then the field takes the drag.
        engine::GameObject* close = nullptr;
        for (engine::Button* b : s.world().findAllOfType<engine::Button>())
            if (b->gameObject().parent() == page) close = &b->gameObject();
        ASSERT_NE(close, nullptr) << c.page;
        const engine::Rect r = s.world().service<engine::UiService>().screenRect(*close->getComponent<engine::RectTransform>());
        send(mouse(true, r.center().x, r.center().y));
        send(mouse(false, r.center().x, r.center().y));
        testctx::runFor(s.world(), 0.2);
        const engine::GameObject* left = pageRef.get();  // a tutorial's page is gone for good
        ASSERT_TRUE(!left || !left->activeInHierarchy()) << c.page;
        frame.draw(s.world(), 0.0f);
        const engine::Vec2 look = cam.lookAt();
        for (const SDL_Event& e : gestures[0].second) send(e);
        EXPECT_NE(cam.lookAt().y, look.y) << c.page << ": with the page gone a drag pans";
    }
}
// A double tap or double click on the bare field goes back to the first view; taps too far apart
// in time or place, or on a control, do not.
TEST_F(BattleFrame, ADoubleTapOnTheBareFieldGoesBackToTheFirstView) {
    draw();
    const engine::Vec2 widget = rectOf(playerWidget(2)).center();
    auto tap = [](Uint32 ms, float x, float y) {
        SDL_Event down = finger(SDL_FINGERDOWN, 1, x, y), up = finger(SDL_FINGERUP, 1, x, y);
        down.tfinger.timestamp = ms;
        up.tfinger.timestamp = ms + 60;
        return std::vector<SDL_Event>{down, up};
    };
    auto click = [](Uint8 clicks, float x, float y) {
        SDL_Event down = mouse(true, x, y), up = mouse(false, x, y);
        down.button.clicks = up.button.clicks = clicks;
        return std::vector<SDL_Event>{down, up};
    };
    auto join = [](std::vector<SDL_Event> a, const std::vector<SDL_Event>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        bool resets;
    };
    const std::vector<Case> cases = {
        {"two taps on the field", join(tap(1000, 270, 480), tap(1250, 280, 470)), true},
        {"a double click on the field", join(click(1, 270, 480), click(2, 270, 480)), true},
        {"two taps too far apart in time", join(tap(1000, 270, 480), tap(1500, 270, 480)), false},
        {"two taps too far apart", join(tap(1000, 150, 480), tap(1200, 350, 480)), false},
        {"two taps on a line widget", join(tap(1000, widget.x, widget.y), tap(1200, widget.x, widget.y)), false},
        {"a single click", click(1, 270, 480), false},
    };
    auto& cam = world().local<client::FieldCamera>();
    cam.reset();
    const float first = cam.zoom();
    for (const Case& c : cases) {
        cam.set(2, std::nullopt);
        draw();
        for (const SDL_Event& e : c.events) send(e);
        EXPECT_FLOAT_EQ(cam.zoom(), c.resets ? first : 2.0f) << c.what;
        world().step(1.0f / 60.0f);
    }
}

TEST_F(BattleFrame, LosingFocusShowsThePauseScreenAndStopsGameTimeUntilResumed) {
    draw();
    const double before = world().time().time;
    send(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    run(1.0);
    ASSERT_NE(manager().SpecialPauseStatus.get(), nullptr);
    EXPECT_TRUE(manager().SpecialPauseStatus->activeInHierarchy());
    EXPECT_EQ(world().time().timeScale, 0.0f);
    // The clock may move by at most one 60 Hz frame before the pause takes hold; the tiny extra
    // absorbs floating-point error.
    EXPECT_NEAR(world().time().time, before, 1.0 / 60.0 + 1e-9);

    // The pause screen is drawn over the battle: darker, with its resume button.
    draw();
    const engine::GameObject* resume = world().find("Resume");
    ASSERT_NE(resume, nullptr);
    engine::Rect r = rectOf(*resume);
    Rgba button = target.pixel(static_cast<int>(r.x + 4), static_cast<int>(r.y + 4));
    EXPECT_GT(button.b, button.r + 60) << "the resume button is blue";
    EXPECT_LT(brightness(target.pixel(270, 300)), 60) << "the battle under the pause screen is dimmed";

    send(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    // The button's rectangle was measured while the pause screen was showing, and focus is given
    // back before the click.
    send(mouse(true, r.center().x, r.center().y));
    send(mouse(false, r.center().x, r.center().y));
    run(1.0);
    EXPECT_FALSE(manager().SpecialPauseStatus->activeInHierarchy());
    // Of the second just stepped, up to a tenth may be lost to handling the click, about six
    // frames.
    EXPECT_GT(world().time().time, before + 0.9);
}

TEST_F(BattleFrame, MinimisingHaltsAndTheBackKeyReachesTheFrame) {
    send(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    // Both events arrive before the same step, and the second must leave the battle halted, not
    // toggle it back.
    send(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    world().step(1.0f / 60.0f);
    EXPECT_EQ(world().time().timeScale, 0.0f);
    EXPECT_TRUE(manager().SpecialPauseStatus->activeInHierarchy());

    // In a battle Escape is the pause control: the pause popup opens over the halted battle.
    send(keyDown(SDLK_ESCAPE));
    // Checked before stepping, because a step clears the flag and would hide an Escape wrongly
    // taken as the back key.
    EXPECT_FALSE(world().input().backKeyDown);
    world().step(1.0f / 60.0f);
    world().step(1.0f / 60.0f);
    ASSERT_NE(world().findWithTag("pausePopUp"), nullptr);
    EXPECT_EQ(world().time().timeScale, 0.0f);
    // With the popup open Escape is the back key, which closes it and resumes the battle.
    send(keyDown(SDLK_ESCAPE));
    // The event sets the flag at once; the step below acts on it and then clears it.
    EXPECT_TRUE(world().input().backKeyDown);
    world().step(1.0f / 60.0f);
    EXPECT_FALSE(world().input().backKeyDown) << "the back key holds for one frame";
    EXPECT_EQ(world().time().timeScale, 1.0f);
}

TEST(InputTest, KeysRepeatsQuitResizeAndTouchMadeMouseEvents) {
    game::Session s(content(), 3, 540, 960);
    s.startMenu();
    client::InputContext playing;
    EXPECT_EQ(client::handleEvent(keyDown(SDLK_RETURN), s.world(), playing), client::ClientAction::None);
    EXPECT_EQ(client::handleEvent(keyDown(SDLK_ESCAPE), s.world(), playing), client::ClientAction::None);
    EXPECT_TRUE(s.world().input().backKeyDown) << "outside a battle Escape is the back key";
    s.world().step(1.0f / 60.0f);
    SDL_Event repeat = keyDown(SDLK_ESCAPE);
    repeat.key.repeat = 1;
    client::handleEvent(repeat, s.world(), playing);
    EXPECT_FALSE(s.world().input().backKeyDown) << "a held key does not press again";
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(client::handleEvent(quit, s.world(), playing), client::ClientAction::Quit);
    EXPECT_EQ(client::handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), s.world(), playing),
              client::ClientAction::Resized);
    SDL_Event touchMouse = mouse(true, 10, 10);
    touchMouse.button.which = SDL_TOUCH_MOUSEID;
    client::handleEvent(touchMouse, s.world(), playing);
    s.world().step(1.0f / 60.0f);
    EXPECT_EQ(s.world().service<engine::UiService>().pointerPosition().x, 0.0f) << "mouse events made from touches are dropped";
}

// On a landscape window the rows are laid out anew: a click on each line widget still makes its
// line the next, and the speed and pause controls at the rows' ends still answer.
TEST(InputTest, OnALandscapeWindowEachLineWidgetAndControlAnswersItsClick) {
    game::Session session(content(), 7, 1280, 720);
    session.startBattle(studio("karate:3,heavy:2,spear:2,hunter:2,mage:2", "skeleton:4,brute:2", 1));
    engine::World& w = session.world();
    testctx::runFor(w, 2.0);
    client::OffscreenTarget target(1280, 720);
    client::FrameRenderer frame(target.renderer());
    frame.draw(w, 0.0f);
    auto& ui = w.service<engine::UiService>();
    auto centreOf = [&](const std::string& name) {
        const engine::GameObject* g = w.find(name);
        EXPECT_NE(g, nullptr) << name;
        return g ? ui.screenRect(*g->getComponent<engine::RectTransform>()).center() : engine::Vec2{};
    };
    auto click = [&](engine::Vec2 at) {
        client::handleEvent(mouse(true, at.x, at.y), w, client::InputContext{});
        client::handleEvent(mouse(false, at.x, at.y), w, client::InputContext{});
        w.step(1.0f / 60.0f);
    };
    game::Spawner& deployer = *game::GameManager::Instance(w).get()->playerAnimationScript.get();
    for (int line : {4, 1, 3, 0, 2}) {
        click(centreOf("PlayerLine" + std::to_string(line)));
        EXPECT_EQ(deployer.index, line);
    }
    ASSERT_EQ(session.clock().speed(), 1.0);
    click(centreOf("SpeedControl"));
    EXPECT_EQ(session.clock().speed(), 2.0);
    ASSERT_EQ(engine::Popup::current(w), nullptr);
    click(centreOf("Pause"));
    const engine::Popup* popup = engine::Popup::current(w);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->gameObject().tag(), "pausePopUp");
    // The pause popup is drawn as much larger as the rows, its controls a thumb's height, and
    // its Resume answers there.
    w.step(1.0f / 60.0f);
    const engine::GameObject* resume = popup->gameObject().findChild("Resume");
    ASSERT_NE(resume, nullptr);
    const engine::Rect r = ui.screenRect(*resume->getComponent<engine::RectTransform>());
    EXPECT_GE(r.height, 48.0f);
    click(r.center());
    w.step(1.0f / 60.0f);
    EXPECT_EQ(engine::Popup::current(w), nullptr);
}

TEST(InputTest, TheFirstFingerDownIsThePointerUntilItComesUp) {
    // Fingers as SDL gives them at 540 x 960 (a place is a fraction of the window); after each
    // event and a frame, where the UI last saw the pointer, in pixels ({-1, -1}: never yet).
    struct Touch {
        SDL_FingerID finger;
        bool down;
        float fx, fy;
        engine::Vec2 seen;
    };
    struct Case {
        const char* what;
        std::vector<Touch> touches;
    };
    const engine::Vec2 none{-1, -1};
    const std::vector<Case> cases = {
        {"one tap", {{1, true, 0.5f, 0.5f, {270, 480}}, {1, false, 0.5f, 0.25f, {270, 240}}}},
        {"a second finger down and up while the first is down is not the pointer",
         {{1, true, 0.5f, 0.5f, {270, 480}}, {2, true, 0.1f, 0.1f, {270, 480}}, {2, false, 0.1f, 0.2f, {270, 480}},
          {1, false, 0.25f, 0.5f, {135, 480}}}},
        {"the first finger up while a second is down: the second stays off the pointer",
         {{1, true, 0.5f, 0.5f, {270, 480}}, {2, true, 0.1f, 0.1f, {270, 480}}, {1, false, 0.5f, 0.5f, {270, 480}},
          {2, false, 0.1f, 0.1f, {270, 480}}, {3, true, 0.75f, 0.75f, {405, 720}}}},
        {"a finger up that was never down", {{4, false, 0.5f, 0.5f, none}}},
    };
    for (const Case& c : cases) {
        game::Session s(content(), 3, 540, 960);
        s.startMenu();
        auto& ui = s.world().service<engine::UiService>();
        for (size_t i = 0; i < c.touches.size(); ++i) {
            const Touch& t = c.touches[i];
            SDL_Event e{};
            e.type = t.down ? SDL_FINGERDOWN : SDL_FINGERUP;
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = t.finger;
            e.tfinger.x = t.fx;
            e.tfinger.y = t.fy;
            if (i == 0) ui.click(-1, -1);  // a first place to tell "not moved" from "never pressed"
            client::handleEvent(e, s.world(), client::InputContext{});
            s.world().step(1.0f / 60.0f);
            EXPECT_EQ(ui.pointerPosition().x, t.seen.x) << c.what << ", event " << i;
            EXPECT_EQ(ui.pointerPosition().y, t.seen.y) << c.what << ", event " << i;
        }
    }
}

TEST(InputTest, ThePhonesBackKeyIsTheBackKey) {
    game::Session s(content(), 3, 540, 960);
    s.startMenu();
    client::handleEvent(client::backKeyEvent(), s.world(), client::InputContext{});
    EXPECT_TRUE(s.world().input().backKeyDown);
}

TEST(WebPageTest, AControlIsFoundByNameByPathOrByWhatItsButtonRuns) {
    // A fresh start: the consent popup over the home screen, as a browser test finds its controls.
    game::Session s(content(), 3, 540, 960);
    s.startMenu();
    for (int i = 0; i < 30 && !engine::Popup::current(s.world()); ++i) s.world().step(1.0f / 60.0f);
    ASSERT_NE(engine::Popup::current(s.world()), nullptr);
    engine::World& w = s.world();
    // Independently of the client's own test: the first button from the hit element upwards.
    auto& ui = w.service<engine::UiService>();
    auto reached = [&](engine::GameObject* g) {
        const engine::Vec2 c = ui.screenRect(*g->getComponent<engine::RectTransform>()).center();
        for (engine::GameObject* h = ui.hitTest(c.x, c.y); h; h = h->parent())
            if (h->getComponent<engine::Button>()) return h == g;
        return false;
    };
    engine::GameObject* quit = client::shownElement(w, "quitApp");
    ASSERT_NE(quit, nullptr) << "by the operation its button runs";
    EXPECT_TRUE(reached(quit));
    EXPECT_TRUE(client::tapReaches(w, *quit));
    EXPECT_EQ(client::shownElement(w, quit->name()), quit) << "by its name";
    EXPECT_EQ(client::shownElement(w, quit->parent()->name() + "/" + quit->name()), quit) << "by its path";
    EXPECT_EQ(client::shownElement(w, "NoSuchParent/" + quit->name()), nullptr);
    EXPECT_EQ(client::shownElement(w, "noSuchControl"), nullptr);
    // One under the popup is found all the same (the only one there is), though a tap at it would
    // land on the popup.
    engine::GameObject* random = client::shownElement(w, "goRandom");
    ASSERT_NE(random, nullptr);
    EXPECT_FALSE(reached(random));
    EXPECT_FALSE(client::tapReaches(w, *random)) << "the popup is over it";
}

TEST(InputTest, AFingerOrMouseDragAcrossTheInfoPopupTurnsItsPage) {
    // The window's events, as SDL gives them, on a campaign's info popup at 540 x 960.
    std::vector<float> pages;
    // Takes positions as fractions of the window for both devices. The mouse needs pixels, so 0.7
    // across becomes 378 of 540, while the finger event keeps the fraction.
    auto event = [](bool finger, bool down, float fx, float fy) {
        SDL_Event e = mouse(down, fx * 540, fy * 960);
        if (finger) {
            e = SDL_Event{};
            e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
            e.tfinger.x = fx;  // a finger's place is a fraction of the window
            e.tfinger.y = fy;
        }
        return e;
    };
    // The script walks from the menu to the info popup, then alternates drags with page readings.
    // The waits give the page time to settle before it is read, and the last list names the two
    // operations handled by the custom callback.
    game::play::PlayOptions o = game::play::playOptions(
        "", {"TutorialPlayed=1", "UI_TUTO_DONE=1", "force_campaign_first_time=1", "PPA=1"}, "",
        {"press goCampaign", "until state=campaign", "press goToCompaignUnitSelection", "press openUnitInfoPopup",
         "until popup=info:karate", "wait 0.6", "drag finger-left", "wait 0.8", "page now", "drag mouse-right", "wait 0.8",
         "page now", "drag mouse-left", "wait 0.8", "page now"},
        "", {"drag", "page"});
    o.contentDir = SL_CONTENT_DIR;
    o.custom = [&](engine::World& w, const game::play::PlayStep& step) -> std::optional<std::string> {
        if (step.op == "page") {
            // Only a slider that is active in the hierarchy is recorded, so hidden ones add no
            // entries to the expected list.
            for (auto* slider : w.findAllOfType<game::unitsPopupInfoSlider>())
                if (slider->gameObject().activeInHierarchy())
                    pages.push_back(slider->pageParent->getComponent<engine::RectTransform>()->anchoredPosition.x);
            return std::nullopt;
        }
        // The argument holds device and direction, as in "finger-left": the prefix picks the event
        // type and the rest decides which way the drag goes.
        const bool finger = step.arg.rfind("finger", 0) == 0, towardsLeft = step.arg.find("left") != std::string::npos;
        const float from = towardsLeft ? 0.7f : 0.3f, to = towardsLeft ? 0.3f : 0.7f;
        // No motion event is sent: the slider sees a press at one place and, a frame later, a
        // release at another. A left drag runs from 0.7 to 0.3 of the width, 378 to 162 pixels.
        client::handleEvent(event(finger, true, from, 0.45f), w, client::InputContext{});
        w.step(1.0f / 60.0f);
        client::handleEvent(event(finger, false, to, 0.46f), w, client::InputContext{});
        return std::nullopt;
    };
    std::ostringstream out;
    ASSERT_EQ(game::play::runPlay(content(), o, out), 0) << out.str();
    // Dragging left moves the page to -2000, right brings it back to 0, and left again returns it
    // to -2000, so finger and mouse give the same turn.
    EXPECT_EQ(pages, (std::vector<float>{-2000, 0, -2000}));
}

TEST(SessionTest, TheWindowsBattleIsTheSimulatorsBattle) {
    // Same options, seed and frame times: the same end at the same game time, drawn frames or not.
    game::sim::RunOptions o = studio("hunter:2,karate:6", "heavy:8,ak47:2", 5);
    o.seed = 11;
    std::ostringstream out;
    game::sim::runBattle(content(), o, out);
    nlohmann::json sim = nlohmann::json::parse(out.str());

    game::Session s(content(), 11, 540, 960);
    std::optional<game::BattleEvent> popup;
    s.world().service<game::BattleEvents>().setSink([&](const game::BattleEvent& e) {
        if (e.kind == game::BattleEvent::Kind::popup && !popup) popup = e;
    });
    s.startBattle(o);
    client::OffscreenTarget target(540, 960);
    client::FrameRenderer frame(target.renderer());
    for (int i = 0; i < 60 * 600 && !s.battleOver(); ++i) {
        s.world().step(1.0f / 60.0f);
        if (i % 5 == 0) frame.draw(s.world(), 0);
    }
    ASSERT_TRUE(popup.has_value());
    EXPECT_TRUE(s.battleOver());
    EXPECT_EQ(popup->flag ? "win" : "lose", sim["popup"].get<std::string>());
    EXPECT_NEAR(popup->time, sim["popup_time"].get<double>(), 1e-6);

    // The next battle starts in the same world.
    s.startRandomBattle();
    EXPECT_FALSE(s.battleOver());
    EXPECT_EQ(s.battles(), 2);
    EXPECT_NE(game::GameManager::Instance(s.world()).get(), nullptr);
}

TEST(SessionTest, AResizeReachesTheUiAndRefitsTheCamera) {
    game::Session s(content(), 5, 540, 960);
    s.startBattle(studio("karate:2", "karate:2", 4));
    s.world().step(1.0f / 60.0f);
    engine::Camera* cam = engine::Camera::main(s.world());
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 17.25f);
    s.resize(300, 1000);  // narrower than the field's 13 x 34.5: the camera zooms out
    EXPECT_EQ(s.world().service<engine::UiService>().screenWidth(), 300);
    EXPECT_NEAR(cam->orthographicSize, (13.0f / 34.5f) / 0.3f * 17.25f, 1e-3f);
    EXPECT_THROW(s.resize(0, 10), std::invalid_argument);
}

TEST(AppTest, WithNoDisplayTheReasonIsOneLineUnlessADriverIsChosen) {
    std::string saved[3];
    const char* names[3] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
    // Kept apart from the saved text so that a variable set to an empty string is not confused
    // with one that was unset.
    bool had[3];
    // The value is copied into a string because the pointer from getenv may not survive the setenv
    // and unsetenv calls that follow.
    for (int i = 0; i < 3; ++i)
        if ((had[i] = std::getenv(names[i]) != nullptr)) saved[i] = std::getenv(names[i]);
    for (const char* n : names) unsetenv(n);
    std::string why = client::missingDisplayReason();
    EXPECT_NE(why.find("DISPLAY"), std::string::npos);
    EXPECT_EQ(why.find('\n'), std::string::npos);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_EQ(client::missingDisplayReason(), "");
    // Cleared again so that the next check depends on WAYLAND_DISPLAY alone.
    unsetenv("SDL_VIDEODRIVER");
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_EQ(client::missingDisplayReason(), "");
    // The environment belongs to the whole process, so later tests would inherit these changes.
    // The checks above are EXPECT and not ASSERT, so a failed one still reaches this line.
    for (int i = 0; i < 3; ++i) had[i] ? setenv(names[i], saved[i].c_str(), 1) : unsetenv(names[i]);
}
