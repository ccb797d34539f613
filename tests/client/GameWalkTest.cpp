// The whole game in the window's own drawing: home, the campaign's selection screen, an army
// bought with the hold buttons, the battle, the win popup, next, and the next battle's selection
// screen, driven by the same steps as battle-sim play. At a few points the frame is drawn and
// checked: the controls a player needs are inside the window and drawn where the UI says.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/ShippedContent.h"
#include "client/FrameRenderer.h"
#include "client/Offscreen.h"
#include "content/GameContent.h"
#include "platform/GameObject.h"
#include "platform/PreferencesStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiElements.h"
#include "platform/ui/UiService.h"
#include "play/Play.h"

namespace {

const game::GameContent& content() { return testctx::shippedContent(); }

// The visible buttons bound to `op`.
std::vector<const engine::GameObject*> controls(engine::World& w, const std::string& op) {
    std::vector<const engine::GameObject*> out;
    for (engine::Button* b : w.findAllOfType<engine::Button>())
        if (b->gameObject().activeInHierarchy())
            for (const auto& bind : b->onClick)
                if (bind.op == op) out.push_back(&b->gameObject());
    return out;
}

struct Walk {
    int width, height;
    client::OffscreenTarget target{width, height};
    client::FrameRenderer frame{target.renderer()};
    std::vector<std::string> checked;

    // The control bound to `op` lies inside the window and its own colour is drawn at its centre.
    void expectDrawn(engine::World& w, const std::string& op) {
        auto found = controls(w, op);
        ASSERT_FALSE(found.empty()) << "no visible control for " << op;
        const engine::GameObject& g = *found.front();
        engine::Rect r = w.service<engine::UiService>().screenRect(*g.getComponent<engine::RectTransform>());
        EXPECT_GE(r.x, 0.0f) << op;
        EXPECT_GE(r.y, 0.0f) << op;
        EXPECT_LE(r.xMax(), static_cast<float>(width)) << op;
        EXPECT_LE(r.yMax(), static_cast<float>(height)) << op;
        if (const auto* img = g.getComponent<engine::Image>()) {
            client::Rgba want = client::toRgba(img->color), got = target.pixel(static_cast<int>(r.x + 3), static_cast<int>(r.center().y));
            EXPECT_LT(std::abs(want.r - got.r) + std::abs(want.g - got.g) + std::abs(want.b - got.b), 40)
                << op << " is not drawn where the UI puts it (" << checked.back() << ")";
        }
    }

    std::optional<std::string> check(engine::World& w, const game::play::PlayStep& step) {
        frame.draw(w, static_cast<float>(w.time().unscaledTime));
        checked.push_back(step.arg);
        if (step.arg == "home") {
            for (const char* op : {"goCampaign", "goRandom", "goStudio"}) expectDrawn(w, op);
        } else if (step.arg == "selection") {
            for (const char* op : {"PlayGame", "nextUnit", "previousUnit"}) expectDrawn(w, op);
        } else if (step.arg == "won") {
            expectDrawn(w, "pressNext");
        } else if (step.arg == "next") {
            expectDrawn(w, "PlayGame");
            EXPECT_EQ(w.preferences().getInt("battleNumber"), 2);
        }
        return std::nullopt;
    }
};

TEST(GameWalkTest, HomeCampaignArmyBattleWinAndNextAtTwoWindowShapes) {
    const std::vector<std::string> steps = {
        "check home",       "press goCampaign", "until state=campaign", "press goToCompaignUnitSelection",
        "check selection",
        "press nextUnit",   "press nextUnit",   "press nextUnit",       "hold add 1.9",  // 8 hammer
        "press nextUnit",   "hold add 1.9",                                              // 8 knights
        "press previousUnit", "press previousUnit", "hold add 4.35",                     // 18 spears
        "press PlayGame",   "until scene=Game", "battle",               "check won",
        "press pressNext",  "until scene=LevelSelection",               "until state=campaign",
        "wait 1",           "check next",
    };
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1280, 720}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        Walk walk{w, h};
        game::play::PlayOptions o = game::play::playOptions(
            "", {"TutorialPlayed=1", "UI_TUTO_DONE=1", "force_campaign_first_time=1", "PPA=1"}, "", steps, "",
            {"check"});
        o.contentDir = SL_CONTENT_DIR;
        o.width = w;
        o.height = h;
        o.seed = 2;  // a battle this army wins (the menu also draws its music track from the generator)
        o.custom = [&](engine::World& world, const game::play::PlayStep& s) { return walk.check(world, s); };
        std::ostringstream out;
        ASSERT_EQ(game::play::runPlay(content(), o, out), 0) << out.str();
        EXPECT_EQ(walk.checked, (std::vector<std::string>{"home", "selection", "won", "next"}));
        EXPECT_NE(out.str().find("\"winner\":\"player\""), std::string::npos) << "the bought army wins battle 1";
        // Every step ran and none was refused.
        EXPECT_EQ(out.str().find("\"ok\":false"), std::string::npos) << out.str();
    }
}

}  // namespace
