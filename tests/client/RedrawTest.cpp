// The window presents a frame only when it would look otherwise than the one on screen: frames
// built and compared, headless, on the software renderer's surface.

#include <gtest/gtest.h>

#include <SDL.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/Clock.h"
#include "common/ShippedContent.h"
#include "common/StudioLaunch.h"
#include "client/App.h"
#include "client/FrameRenderer.h"
#include "client/Input.h"
#include "client/Offscreen.h"
#include "session/Session.h"
#include "play/Play.h"
#include "tools/Sim.h"

namespace {

// Matches the 255, 0, 255, 255 that mark() fills with. The two must change together, or marked()
// fails even on an untouched target.
const client::Rgba kMarker{255, 0, 255, 255};

// Lets a test tell whether a frame was drawn: mark() paints the target, drawIfChanged() runs, and
// marked() reports whether the paint survived. The renderer is built from the target's, so
// `target` has to stay declared before `frame`.
struct Redraw : ::testing::Test {
    game::Session session{testctx::shippedContent(), 5, 540, 960};
    client::OffscreenTarget target{540, 960};
    client::FrameRenderer frame{target.renderer()};

    engine::World& world() { return session.world(); }
    // Covers the target with a colour no frame has, so a frame drawn over it shows.
    void mark() {
        target.finish();  // what the renderer has queued goes first
        // SDL_FillRect fills only inside the surface's clip rectangle, so one left behind would
        // keep part of the old frame unpainted.
        SDL_SetClipRect(target.surface(), nullptr);  // the text and sprite copies leave theirs
        SDL_FillRect(target.surface(), nullptr, SDL_MapRGBA(target.surface()->format, 255, 0, 255, 255));
    }
    // Probes a point near the top left corner and the centre of the 540 by 960 target. A frame
    // that covers either one makes this false.
    bool marked() { return target.pixel(10, 10) == kMarker && target.pixel(270, 480) == kMarker; }
    // drawIfChanged after each of `frames` 60ths of a second: how many drew.
    int drawnOver(int frames) {
        int drawn = 0;
        for (int i = 0; i < frames; ++i) {
            world().step(1.0f / 60.0f);
            drawn += frame.drawIfChanged(world(), static_cast<float>(world().time().unscaledTime)) ? 1 : 0;
        }
        return drawn;
    }
};

TEST_F(Redraw, TheStillHomeScreenDrawsNothingAndTheSelectionScreensWalkingFigureEveryFrame) {
    std::vector<int> drawn;
    // Both start false, so a script that never reaches its "still" step fails the test.
    bool stillLeftAlone = false, sameAsDraw = false;
    game::play::PlayOptions o = game::play::playOptions(
        "", {"TutorialPlayed=1", "UI_TUTO_DONE=1", "force_campaign_first_time=1", "PPA=1"}, "",
        {"wait 1", "still now", "count 60", "press goCampaign", "until state=campaign", "press goToCompaignUnitSelection",
         "wait 1", "count 30"},
        "", {"still", "count"});
    o.contentDir = SL_CONTENT_DIR;
    // Draws the world the play run passes in, not the fixture's session; only `target` and `frame`
    // are shared with the fixture.
    o.custom = [&](engine::World& w, const game::play::PlayStep& step) -> std::optional<std::string> {
        const auto now = [&] { return static_cast<float>(w.time().unscaledTime); };
        if (step.op == "still") {
            // With no earlier frame to compare against, the next drawIfChanged() has to draw.
            frame.forgetLastFrame();
            EXPECT_TRUE(frame.drawIfChanged(w, now())) << "a forgotten frame is drawn";
            // Copied out before draw() paints over the target. The world is not stepped in
            // between, so both pictures show the same moment.
            const std::vector<uint8_t> drawnFrame = target.pixels();
            frame.draw(w, now());
            sameAsDraw = target.pixels() == drawnFrame;
            mark();
            EXPECT_FALSE(frame.drawIfChanged(w, now()));
            stillLeftAlone = marked();
        } else if (step.op == "count") {
            mark();
            int n = 0;
            // The step's argument is the number of frames, so "count 60" runs one second of world
            // time.
            for (int i = 0; i < std::stoi(step.arg); ++i) {
                w.step(1.0f / 60.0f);
                n += frame.drawIfChanged(w, now()) ? 1 : 0;
            }
            drawn.push_back(n);
            // Checked only at zero, since a drawn frame would have covered the marker.
            if (n == 0) {
                EXPECT_TRUE(marked()) << "frames found unchanged leave the target alone";
            }
        }
        return std::nullopt;
    };
    std::ostringstream out;
    ASSERT_EQ(game::play::runPlay(testctx::shippedContent(), o, out), 0) << out.str();
    EXPECT_TRUE(sameAsDraw) << "drawIfChanged draws what draw() draws";
    EXPECT_TRUE(stillLeftAlone) << "an unchanged frame leaves the target alone";
    // One entry per "count" step, in script order: 0 of 60 frames at home, then 30 of 30 on the
    // selection screen.
    EXPECT_EQ(drawn, (std::vector<int>{0, 30}));
}

TEST_F(Redraw, ABattleChangesEveryFrameUntilItIsPausedAndThePausePopupIsOpen) {
    session.startBattle(testctx::studioLaunch<game::sim::RunOptions>("karate:3,spear:2", "skeleton:4,brute:2", 1));
    testctx::runFor(world(), 4.0);
    EXPECT_EQ(drawnOver(15), 15) << "units walk: every frame differs";
    // Built by hand and passed straight to the handler, so the pause needs no real window to lose
    // focus.
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    client::handleEvent(lost, world(), client::InputContext{});
    // Two seconds for the popup to finish opening. These frames may still differ, so their count
    // is ignored and the marker goes on afterwards.
    drawnOver(120);
    mark();
    EXPECT_EQ(drawnOver(60), 0) << "a paused battle under its popup is still";
    EXPECT_TRUE(marked());
}

}  // namespace

TEST(RedrawWindowTest, TheWindowDrawsItselfWhereTheRendererWouldRasterizeOnTheCpuAnyway) {
    struct Case {
        const char* renderer;
        const char* gl;
        bool cpu;
    };
    // The renderer name alone does not decide it: "opengl" appears with both verdicts, depending
    // on the GL text beside it.
    const Case cases[] = {
        {"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"opengles2", "softpipe", true},
        {"opengl", "Mesa X11 Software Rasterizer", true},
        {"opengles2", "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)))", true},
        {"software", "", true},
        {"opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"opengles2", "Mali-G78", false},
        {"opengl", "", false},  // no GL_RENDERER text: trusted as it is
        {"metal", "", false},
        {"direct3d11", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(client::rasterizesOnTheCpu(c.renderer, c.gl), c.cpu) << c.renderer << " on " << c.gl;
}
