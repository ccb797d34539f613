// The battle screen on every window shape: the field sits between the two rows of line widgets,
// so that zoomed out to the whole field no widget covers a base, and texts stay readable on
// small windows.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/ShippedContent.h"
#include "battle/BattleView.h"
#include "client/BattleHud.h"
#include "client/FieldCamera.h"
#include "client/FrameRenderer.h"
#include "client/Offscreen.h"
#include "session/Session.h"
#include "client/TextCache.h"
#include "client/UiDrawer.h"
#include "flow/LandscapeLayout.h"
#include "common/Clock.h"
#include "common/StudioLaunch.h"
#include "content/GameContent.h"
#include "battle/GameManager.h"
#include "platform/GameObject.h"
#include "platform/Rendering.h"
#include "platform/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/UiElements.h"
#include "platform/ui/UiService.h"
#include "play/Play.h"
#include "setup/Launch.h"

namespace {

const game::GameContent& content() { return testctx::shippedContent(); }

bool overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

// The screen rectangle a base is drawn in: its floor ring and its flag.
engine::Rect baseRect(const client::ObliqueView& v, const engine::GameObject& base) {
    const engine::Vec3 p = base.position();
    const float px = v.pixelsPerUnit();
    const engine::Vec2 floor = v.toScreen(p), flag = v.toScreen({p.x, 4.0f, p.z});
    const float rx = px * 2.3f, ry = rx * client::ObliqueView::kDepthSquash;
    return {floor.x - rx, flag.y, 2 * rx, floor.y + ry - flag.y};
}

// A short studio battle the player loses, played to its end popup and the popup's opening.
engine::World& playLostBattle(game::Session& session) {
    session.startBattle(testctx::studioLaunch("skeleton:1,karate:1,spear:1", "heavy:6,brute:4,knight:4", 3));
    engine::World& w = session.world();
    for (int i = 0; i < 60 * 300 && !engine::Popup::current(w); ++i) session.step();
    testctx::runFor(w, 1.0);
    return w;
}

// The field camera zoomed out as far as it goes: the whole field in view.
void showWholeField(engine::World& w) { w.local<client::FieldCamera>().set(0, std::nullopt); }

TEST(LayoutTest, NoLineWidgetCoversABaseAtAnyWindowShape) {
    struct Size {
        int w, h;
    };
    for (Size s : {Size{540, 960}, Size{360, 640}, Size{768, 1024}, Size{1280, 720}, Size{1920, 1080}, Size{1100, 620}}) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        game::Session session(content(), 5, s.w, s.h);
        session.startBattle(testctx::studioLaunch("karate:3,heavy:2,spear:2,hunter:2,mage:2",
                                                  "skeleton:4,brute:2,spear:1,hunter:1,ak47:1", 2));
        testctx::runFor(session.world(), 1.0);
        client::OffscreenTarget target(s.w, s.h);
        client::FrameRenderer frame(target.renderer());
        showWholeField(session.world());
        frame.draw(session.world(), 0.0f);

        engine::World& w = session.world();
        auto& ui = w.service<engine::UiService>();
        const engine::GameObject* bases[] = {w.findWithTag("PlayerBase"), w.findWithTag("EnemyBase")};
        int widgets = 0;
        for (bool player : {true, false})
            for (const game::LineView& l : game::BattleView::of(w).lines(player)) {
                if (!l.widget || !l.widget->activeInHierarchy()) continue;
                engine::Rect r = ui.screenRect(*l.widget->getComponent<engine::RectTransform>());
                EXPECT_GE(r.x, -0.5f);
                EXPECT_LE(r.xMax(), static_cast<float>(s.w) + 0.5f);
                for (const engine::GameObject* b : bases) {
                    ASSERT_NE(b, nullptr);
                    EXPECT_FALSE(overlaps(r, baseRect(frame.lastView(), *b))) << l.widget->name() << " over " << b->tag();
                }
                ++widgets;
            }
        EXPECT_EQ(widgets, 10);
        // Both bases are on screen.
        for (const engine::GameObject* b : bases) {
            engine::Rect r = baseRect(frame.lastView(), *b);
            EXPECT_GE(r.y, 0.0f);
            EXPECT_LE(r.yMax(), static_cast<float>(s.h));
        }
    }
}

// What a landscape window shows of the battle's controls: each side's line widgets, the pause and
// the speed control, by name.
std::vector<std::pair<std::string, engine::Rect>> battleControls(engine::World& w) {
    std::vector<std::pair<std::string, engine::Rect>> all;
    auto& ui = w.service<engine::UiService>();
    for (bool player : {true, false})
        for (const game::LineView& l : game::BattleView::of(w).lines(player))
            if (l.widget && l.widget->activeInHierarchy())
                all.emplace_back(l.widget->name(), ui.screenRect(*l.widget->getComponent<engine::RectTransform>()));
    for (const char* name : {"Pause", "SpeedControl"})
        if (const engine::GameObject* g = w.find(name))
            all.emplace_back(name, ui.screenRect(*g->getComponent<engine::RectTransform>()));
    return all;
}

// A landscape window, a phone's turned included: the rows of line widgets are drawn large enough
// for a thumb and read at a glance, with the pause and speed controls at their ends, all inside the
// window and apart; the strength bar sits between the enemy's row and the field, and the field's
// length fills the whole width at the first view, its bases clear of every control at the whole
// field's view.
TEST(LayoutTest, ALandscapeWindowsRowsAreLargeAndTheFieldTakesTheWidthBetweenThem) {
    struct Size {
        int w, h;
    };
    for (Size s : {Size{1280, 720}, Size{1920, 1080}, Size{960, 540}, Size{851, 393}, Size{1100, 620}, Size{1000, 960}}) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        const float W = static_cast<float>(s.w), H = static_cast<float>(s.h);
        game::Session session(content(), 5, s.w, s.h);
        session.startBattle(testctx::studioLaunch("karate:3,heavy:2,spear:2,hunter:2,mage:2",
                                                  "skeleton:4,brute:2,spear:1,hunter:1,ak47:1", 2));
        testctx::runFor(session.world(), 1.0);
        engine::World& w = session.world();
        client::OffscreenTarget target(s.w, s.h);
        client::FrameRenderer frame(target.renderer());
        frame.draw(w, 0.0f);

        const auto controls = battleControls(w);
        ASSERT_EQ(controls.size(), 12u);
        float enemyBottom = 0;
        for (size_t i = 0; i < controls.size(); ++i) {
            const auto& [name, r] = controls[i];
            EXPECT_GE(r.x, 0.0f) << name;
            EXPECT_GE(r.y, 0.0f) << name;
            EXPECT_LE(r.xMax(), W) << name;
            EXPECT_LE(r.yMax(), H) << name;
            for (size_t k = i + 1; k < controls.size(); ++k)
                EXPECT_FALSE(overlaps(r, controls[k].second)) << name << " over " << controls[k].first;
            if (name.rfind("PlayerLine", 0) == 0) {
                EXPECT_GE(std::min(r.width, r.height), 48.0f) << name << " is smaller than a thumb";
                // Never smaller than the portrait layout draws it, and a good part of the height
                // where the window is wider than 4:3 (nearer a square the field leaves height to spare).
                EXPECT_GE(r.height, 220 * std::min(W / 1080, H / 1920) - 0.01f) << name;
                if (W > H * 4 / 3) {
                    EXPECT_GE(r.height, 0.15f * H) << name;
                }
            }
            if (name.rfind("EnemyLine", 0) == 0) enemyBottom = std::max(enemyBottom, r.yMax());
        }
        const float unit = client::BattleHud::lineUnit(w);
        const engine::Rect bar = client::BattleHud::strengthBar(W, enemyBottom, unit);
        for (const auto& [name, r] : controls) EXPECT_FALSE(overlaps(r, bar)) << name << " over the strength bar";

        // The first view: the field's length from edge to edge of the window.
        const engine::Vec3 mid = engine::Camera::main(w)->gameObject().position();
        const client::ObliqueView& first = frame.lastView();
        ASSERT_TRUE(first.sideways());
        EXPECT_NEAR(first.toScreen({mid.x, 0, mid.z - 17.25f}).x, 0.0f, 1.0f);
        EXPECT_NEAR(first.toScreen({mid.x, 0, mid.z + 17.25f}).x, W, 1.0f);

        // The whole field: under the bar, and no control over a base.
        showWholeField(w);
        frame.draw(w, 0.0f);
        EXPECT_GE(frame.lastView().toScreen({mid.x - 6.5f, 0, mid.z}).y, bar.yMax()) << "the field's far edge under the bar";
        for (const char* tag : {"PlayerBase", "EnemyBase"}) {
            const engine::Rect b = baseRect(frame.lastView(), *w.findWithTag(tag));
            for (const auto& [name, r] : controls) EXPECT_FALSE(overlaps(r, b)) << name << " over " << tag;
        }
    }
}

// The window turned (or resized) from portrait to landscape and back: the rows follow, and the
// portrait layout comes back exactly as it was. A tablet keeps its own layout in any shape.
TEST(LayoutTest, AResizeLaysTheBattleOutForTheNewShapeAndBack) {
    for (const char* model : {"iPhone12,1", "iPad8,1"}) {
        SCOPED_TRACE(model);
        const bool tablet = std::string(model).find("iPad") != std::string::npos;
        game::Session session(content(), 5, 540, 960);
        session.setModel(model);
        session.startBattle(testctx::studioLaunch("karate:3,heavy:2,spear:2,hunter:2,mage:2", "skeleton:4,brute:2", 2));
        testctx::runFor(session.world(), 0.5);
        engine::World& w = session.world();
        const auto portrait = battleControls(w);
        ASSERT_EQ(portrait.size(), 9u);
        // The words on the speed control grow with it and come back to their size.
        auto speedWords = [&] { return w.find("SpeedControl")->getComponentsInChildren<engine::Text>().at(0)->fontSize; };
        const float words = speedWords();
        session.resize(1280, 720);
        testctx::runFor(w, 0.1);
        EXPECT_NEAR(speedWords(), tablet ? words : words * game::LandscapeLayout::kLargest, 0.01f);
        const auto landscape = battleControls(w);
        ASSERT_EQ(landscape.size(), portrait.size());
        const game::LandscapeLayout* layout = game::LandscapeLayout::of(w);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->active(), !tablet);
        // Laid out anew, the player's widgets are larger than the portrait layout gave the same
        // window (the tablet's stay at its three quarters).
        const float upright = 220 * 720.0f / 1920;
        EXPECT_NEAR(landscape[0].second.height, tablet ? upright * 0.75f : upright * game::LandscapeLayout::kLargest, 0.5f);
        session.resize(540, 960);
        testctx::runFor(w, 0.1);
        const auto back = battleControls(w);
        EXPECT_EQ(speedWords(), words);
        ASSERT_EQ(back.size(), portrait.size());
        for (size_t i = 0; i < back.size(); ++i) {
            EXPECT_EQ(back[i].first, portrait[i].first);
            EXPECT_NEAR(back[i].second.x, portrait[i].second.x, 0.01f) << back[i].first;
            EXPECT_NEAR(back[i].second.y, portrait[i].second.y, 0.01f) << back[i].first;
            EXPECT_NEAR(back[i].second.width, portrait[i].second.width, 0.01f) << back[i].first;
            EXPECT_NEAR(back[i].second.height, portrait[i].second.height, 0.01f) << back[i].first;
        }
    }
}

TEST(LayoutTest, TheEnemysNextLineMarkerStaysClearOfThePauseControl) {
    struct Size {
        int w, h;
    };
    for (Size s : {Size{540, 960}, Size{360, 640}, Size{320, 568}, Size{768, 1024}, Size{1280, 720}, Size{1100, 620}, Size{851, 393}}) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        game::Session session(content(), 5, s.w, s.h);
        session.startBattle(testctx::studioLaunch("karate:3,heavy:2,spear:2,hunter:2,mage:2",
                                                  "skeleton:4,brute:2,spear:1,hunter:1,ak47:1", 2));
        testctx::runFor(session.world(), 0.5);
        engine::World& w = session.world();
        auto& ui = w.service<engine::UiService>();
        const engine::GameObject* pause = w.find("Pause");
        ASSERT_NE(pause, nullptr);
        engine::Rect p = ui.screenRect(*pause->getComponent<engine::RectTransform>());
        p = {p.x - 2, p.y - 2, p.width + 4, p.height + 4};  // and a little air
        const float unit = client::BattleHud::lineUnit(w);
        int widgets = 0;
        // Whichever line the enemy makes its next, its marker is not on the control.
        for (const game::LineView& l : game::BattleView::of(w).lines(false)) {
            if (!l.widget || !l.widget->activeInHierarchy()) continue;
            const engine::Rect r = ui.screenRect(*l.widget->getComponent<engine::RectTransform>());
            EXPECT_FALSE(overlaps(client::BattleHud::enemyMarker(r, unit), p)) << l.widget->name();
            ++widgets;
        }
        EXPECT_EQ(widgets, 5);
    }
}

// A tablet's screen (here 768 x 1024) is wider for its height than the phone design: there the
// battle's rows of line widgets are drawn smaller, so the field is drawn larger, and a pennant of
// each side stands in the corners beside the field, clear of the widgets, the bases and the
// controls. Any other device model shows the phone's battle.
TEST(LayoutTest, ATabletDrawsTheFieldLargerWithPennantsBesideIt) {
    struct Seen {
        float pixelsPerUnit = 0, widgetWidth = 0;
        int pennants = 0;
    };
    auto battleOn = [](const std::string& model) {
        game::Session session(content(), 5, 768, 1024);
        session.setModel(model);
        session.startBattle(testctx::studioLaunch("karate:3,heavy:2", "spear:3,hunter:1", 2));
        testctx::runFor(session.world(), 1.0);
        client::OffscreenTarget target(768, 1024);
        client::FrameRenderer frame(target.renderer());
        showWholeField(session.world());
        frame.draw(session.world(), 0.0f);
        engine::World& w = session.world();
        auto& ui = w.service<engine::UiService>();
        Seen seen;
        seen.pixelsPerUnit = frame.lastView().pixelsPerUnit();
        std::vector<engine::Rect> clear;  // what a pennant must not cover
        for (const char* tag : {"PlayerBase", "EnemyBase"}) clear.push_back(baseRect(frame.lastView(), *w.findWithTag(tag)));
        for (bool player : {true, false})
            for (const game::LineView& l : game::BattleView::of(w).lines(player)) {
                if (!l.widget || !l.widget->activeInHierarchy()) continue;
                const engine::Rect r = ui.screenRect(*l.widget->getComponent<engine::RectTransform>());
                seen.widgetWidth = r.width;
                clear.push_back(r);
            }
        for (const char* control : {"Pause", "SpeedControl"}) {
            const engine::GameObject* g = w.find(control);
            EXPECT_NE(g, nullptr) << control;
            if (g) clear.push_back(ui.screenRect(*g->getComponent<engine::RectTransform>()));
        }
        // The first view lies between the pennants (within the whole width without them), centred:
        // as wide as holding both bases in view lets it be.
        w.local<client::FieldCamera>().reset();
        frame.draw(w, 0.0f);
        const engine::Vec3 mid = engine::Camera::main(w)->gameObject().position();
        const float fieldLeft = frame.lastView().toScreen({mid.x - 6.5f, 0, mid.z}).x,
                    fieldRight = frame.lastView().toScreen({mid.x + 6.5f, 0, mid.z}).x;
        float left = 0, right = 768;
        if (const engine::GameObject* decor = w.find("TabletDecor"))
            for (const engine::GameObject* p : decor->children()) {
                const engine::Rect r = ui.screenRect(*p->getComponent<engine::RectTransform>());
                EXPECT_GE(r.x, 0.0f);
                EXPECT_LE(r.xMax(), 768.0f);
                for (const engine::Rect& c : clear) EXPECT_FALSE(overlaps(r, c)) << p->name();
                ++seen.pennants;
                if (r.center().x < 384) left = std::max(left, r.xMax());
                else right = std::min(right, r.x);
            }
        EXPECT_GE(fieldLeft, left - 0.5f);
        EXPECT_LE(fieldRight, right + 0.5f);
        EXPECT_NEAR(fieldLeft + fieldRight, left + right, 1.0f);
        return seen;
    };
    const Seen tablet = battleOn("iPad8,1"), phone = battleOn("iPhone12,1");
    EXPECT_EQ(tablet.pennants, 4);
    EXPECT_EQ(phone.pennants, 0);
    EXPECT_NEAR(tablet.widgetWidth, phone.widgetWidth * 0.75f, 0.5f);
    EXPECT_GT(tablet.pixelsPerUnit, phone.pixelsPerUnit * 1.05f);
}

// The campaign level page on a tablet takes its tablet layout: its parts are rescaled and moved
// (the title lower, the picture shorter), and still none covers another or leaves the screen.
TEST(LayoutTest, TheCampaignLevelPageKeepsItsPartsApartOnATablet) {
    auto pageOn = [](const std::string& model) {
        std::vector<std::pair<std::string, engine::Rect>> parts;
        game::play::PlayOptions o = game::play::playOptions(
            "", {"TutorialPlayed=1", "UI_TUTO_DONE=1", "force_campaign_first_time=1", "PPA=1"}, model,
            {"press goCampaign", "until state=campaign", "wait 0.6", "check page"}, "", {"check"});
        o.contentDir = SL_CONTENT_DIR;
        o.width = 768;
        o.height = 1024;
        o.custom = [&](engine::World& world, const game::play::PlayStep&) -> std::optional<std::string> {
            auto& ui = world.service<engine::UiService>();
            const engine::GameObject* layout = world.find("Layout");
            if (!layout) return "no level page";
            for (const engine::GameObject* g : layout->children()) {
                // The header is a band across the page; its control is what is drawn.
                const engine::GameObject* part = g->name() == "Header" ? g->child(0) : g;
                parts.emplace_back(part->name(), ui.screenRect(*part->getComponent<engine::RectTransform>()));
            }
            return std::nullopt;
        };
        std::ostringstream out;
        EXPECT_EQ(game::play::runPlay(content(), o, out), 0) << out.str();
        return parts;
    };
    const auto tablet = pageOn("iPad8,1"), phone = pageOn("iPhone12,1");
    ASSERT_EQ(tablet.size(), phone.size());
    ASSERT_GE(tablet.size(), 8u);
    int moved = 0;
    for (size_t i = 0; i < tablet.size(); ++i) {
        const auto& [name, r] = tablet[i];
        EXPECT_GE(r.x, 0.0f) << name;
        EXPECT_GE(r.y, 0.0f) << name;
        EXPECT_LE(r.xMax(), 768.0f) << name;
        EXPECT_LE(r.yMax(), 1024.0f) << name;
        for (size_t k = i + 1; k < tablet.size(); ++k)
            EXPECT_FALSE(overlaps(r, tablet[k].second)) << name << " over " << tablet[k].first;
        const engine::Rect& p = phone[i].second;
        if (std::abs(r.y - p.y) > 1 || std::abs(r.height - p.height) > 1) ++moved;
    }
    EXPECT_GE(moved, 5);
}

TEST(LayoutTest, TextsAreNeverDrawnBelowAReadableSize) {
    // A 320 px wide window would make the widgets' 36-unit counts 11 px high.
    game::Session session(content(), 5, 320, 568);
    game::LaunchOptions o;
    o.mode = game::UiState::random;
    session.startBattle(o);
    testctx::runFor(session.world(), 0.5);
    client::OffscreenTarget target(320, 568);
    client::TextCache text(target.renderer());
    client::UiDrawer ui(text);
    client::TriangleBatch batch;
    ui.draw(session.world(), target.renderer(), batch, client::UiMarks{}, 0.0f);
    ASSERT_GE(ui.textsDrawn(), 10);  // both rows of counts at least
    EXPECT_EQ(ui.smallestTextDrawn(), client::UiDrawer::kMinTextPixels);
}

TEST(LayoutTest, BannersStayClearOfTheTutorialPageAndTheEndPopup) {
    {
        // The first tutorial battle opens under its page: "Fight!" waits for Start.
        game::Session session(content(), 5, 540, 960);
        game::LaunchOptions o;
        o.mode = game::UiState::tutorial;
        session.startBattle(o);
        client::OffscreenTarget target(540, 960);
        client::FrameRenderer frame(target.renderer());
        for (int i = 0; i < 90; ++i) {
            session.step();
            frame.draw(session.world(), 0.0f);
        }
        ASSERT_TRUE(game::BattleView::of(session.world()).covered());
        EXPECT_FALSE(frame.hud().bannerRect()) << "a banner over the tutorial page";
        game::GameManager::Instance(session.world()).get()->startTutorial1();
        for (int i = 0; i < 6; ++i) {
            session.step();
            frame.draw(session.world(), 0.0f);
        }
        EXPECT_TRUE(frame.hud().bannerRect()) << "no \"Fight!\" once the page is gone";
    }
    struct Size {
        int w, h;
    };
    for (Size s : {Size{540, 960}, Size{360, 640}, Size{768, 1024}, Size{1280, 720}, Size{1920, 1080}, Size{851, 393}, Size{1000, 960}}) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        game::Session session(content(), 5, s.w, s.h);
        engine::World& w = playLostBattle(session);
        engine::Popup* popup = engine::Popup::current(w);
        ASSERT_NE(popup, nullptr) << "the battle did not end";
        client::OffscreenTarget target(s.w, s.h);
        client::FrameRenderer frame(target.renderer());
        frame.draw(w, 0.0f);
        const engine::Rect pr = w.service<engine::UiService>().screenRect(*popup->gameObject().getComponent<engine::RectTransform>());
        const engine::Rect screen{0, 0, static_cast<float>(s.w), static_cast<float>(s.h)};
        const auto& banner = frame.hud().bannerRect();
        if (banner) {
            EXPECT_FALSE(overlaps(*banner, pr)) << "the banner covers the popup";
        }
        const auto& card = frame.hud().cardRect();
        ASSERT_TRUE(card);
        EXPECT_FALSE(overlaps(*card, pr)) << "the summary card covers the popup";
        if (banner) {
            EXPECT_FALSE(overlaps(*banner, *card));
        }
        EXPECT_GE(card->y, 0.0f);
        EXPECT_LE(card->yMax(), screen.yMax());
        // Both inside the window (a landscape one puts the card beside the popup).
        for (const engine::Rect& r : {*card, pr}) {
            EXPECT_GE(r.x, 0.0f);
            EXPECT_LE(r.xMax(), screen.xMax());
            EXPECT_GE(r.y, 0.0f);
            EXPECT_LE(r.yMax(), screen.yMax());
        }
    }
}

TEST(LayoutTest, FightShowsForItsTimeInEveryBattleOfARun) {
    // One window through three battles: each starts at game time 0, the one before ended under its
    // end popup, and "Fight!" shows for its 2.6 s in each, as in the first.
    game::Session session(content(), 5, 540, 960);
    client::OffscreenTarget target(540, 960);
    client::FrameRenderer frame(target.renderer());
    engine::World& w = session.world();
    for (int battle = 0; battle < 3; ++battle) {
        SCOPED_TRACE("battle " + std::to_string(battle + 1));
        if (battle == 2) session.startRandomBattle();
        else session.startBattle(testctx::studioLaunch("skeleton:1,karate:1,spear:1", "heavy:6,brute:4,knight:4", 3));
        int withBanner = 0;
        for (int i = 0; i < 60 * 6; ++i) {
            session.step();
            frame.draw(w, 0.0f);
            if (frame.hud().bannerRect() && !game::BattleView::of(w).over()) ++withBanner;
        }
        EXPECT_NEAR(withBanner, 156, 2) << "frames with \"Fight!\" in the first 6 s";
        for (int i = 0; i < 60 * 300 && !engine::Popup::current(w); ++i) session.step();
        ASSERT_NE(engine::Popup::current(w), nullptr) << "the battle did not end";
        for (int i = 0; i < 60; ++i) {
            session.step();
            frame.draw(w, 0.0f);
        }
    }
}

TEST(LayoutTest, EndPopupsCloseUpOverTheControlsTheirModeLeavesOutAndSayTheResultOnce) {
    // A studio battle lost keeps two of the lose popup's four controls, a random battle three.
    for (bool random : {false, true}) {
        SCOPED_TRACE(random ? "random" : "studio");
        game::Session session(content(), 4, 540, 960);
        engine::World& w = random ? session.world() : playLostBattle(session);
        if (random) {
            session.startRandomBattle();
            for (int i = 0; i < 60 * 300 && !engine::Popup::current(w); ++i) session.step();
            testctx::runFor(w, 1.0);
        }
        engine::Popup* popup = engine::Popup::current(w);
        ASSERT_NE(popup, nullptr) << "the battle did not end";
        client::OffscreenTarget target(540, 960);
        client::FrameRenderer frame(target.renderer());
        frame.draw(w, 0.0f);
        EXPECT_FALSE(frame.hud().bannerRect()) << "a banner over the popup that says the same";
        auto& ui = w.service<engine::UiService>();
        const engine::Rect pr = ui.screenRect(*popup->gameObject().getComponent<engine::RectTransform>());
        std::vector<engine::Rect> controls;
        for (engine::GameObject* g : popup->gameObject().children())
            if (g->activeInHierarchy() && !g->pendingDestroy() && g->getComponent<engine::Button>())
                controls.push_back(ui.screenRect(*g->getComponent<engine::RectTransform>()));
        std::sort(controls.begin(), controls.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
        ASSERT_EQ(controls.size(), random ? 3u : 2u);
        for (size_t i = 1; i < controls.size(); ++i)
            EXPECT_NEAR(controls[i].y - controls[i - 1].yMax(), controls[1].y - controls[0].yMax(), 1.0f) << "a gap";
        EXPECT_LT(controls[1].y - controls[0].yMax(), controls[0].height / 2);
        EXPECT_GT(pr.yMax(), controls.back().yMax());
        EXPECT_LT(pr.yMax() - controls.back().yMax(), controls.back().height) << "room left under the last control";
    }
}

TEST(LayoutTest, TheEndOfBattleCardSpeaksThePlayersLanguage) {
    // One ended battle drawn in English, then in French: every line of the card changes.
    game::Session session(content(), 5, 540, 960);
    session.installTexts(SL_CONTENT_DIR);
    engine::World& w = playLostBattle(session);
    ASSERT_NE(engine::Popup::current(w), nullptr) << "the battle did not end";
    auto cardLines = [&](const char* language) {
        EXPECT_TRUE(w.service<engine::LocalizationService>().localization().setLanguage(language));
        client::OffscreenTarget target(540, 960);
        client::FrameRenderer frame(target.renderer());
        frame.draw(w, 0.0f);
        return frame.hud().summaryLines();
    };
    const std::vector<std::string> en = cardLines("en"), fr = cardLines("fr");
    ASSERT_EQ(en.size(), fr.size());
    ASSERT_FALSE(en.empty());
    EXPECT_EQ(en[0].rfind("Battle time ", 0), 0u) << en[0];
    EXPECT_EQ(fr[0].rfind("Durée ", 0), 0u) << fr[0];
    for (size_t i = 0; i < en.size(); ++i) EXPECT_NE(en[i], fr[i]) << "line " << i << " stayed in English";
}

TEST(LayoutTest, ASqueezedLabelIsDrawnNoWiderThanAskedAndNoLower) {
    // A word too wide for its control is drawn narrower: its lit pixels end where asked, at the
    // same height as the label at full width.
    client::OffscreenTarget target(400, 60);
    client::TextCache text(target.renderer());
    const client::TextCache::Label* label = text.get("Schlachtfeld", 20, true);
    ASSERT_NE(label, nullptr);
    const int squeeze = label->width * 3 / 4;
    text.draw(*label, 10, 10, {255, 255, 255, 255}, squeeze);
    int right = -1, top = 1000, bottom = -1;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x)
            if (target.pixel(x, y).r > 60) {
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "nothing drawn";
    EXPECT_LT(right, 10 + squeeze);
    EXPECT_GT(right, 10 + squeeze * 8 / 10) << "drawn narrower than asked";
    EXPECT_GE(top, 10);
    EXPECT_LE(bottom, 10 + label->height);
    EXPECT_GT(bottom - top, label->height / 2) << "squeezed in height too";
}

TEST(LayoutTest, SelectionScreenLabelsStayInsideTheirControlsOnASmallWindow) {
    // The studio at 360 x 640, where every label is held at the readable size, in each language
    // (German's long words were cut at the controls' edges).
    for (const std::string language : {"en", "fr", "de", "es"}) {
        SCOPED_TRACE(language);
        int overflowing = -1, drawn = 0;
        game::play::PlayOptions o = game::play::playOptions(
            "", {"TutorialPlayed=1", "UI_TUTO_DONE=1", "force_campaign_first_time=1", "PPA=1"}, "",
            {"press setLanguage " + language, "press goStudio", "until state=studio", "wait 0.6", "check studio"},
            "", {"check"});
        o.contentDir = SL_CONTENT_DIR;
        o.width = 360;
        o.height = 640;
        o.custom = [&](engine::World& world, const game::play::PlayStep&) -> std::optional<std::string> {
            client::OffscreenTarget target(360, 640);
            client::TextCache text(target.renderer());
            client::UiDrawer ui(text);
            client::TriangleBatch batch;
            ui.draw(world, target.renderer(), batch, client::UiMarks{}, 0.0f);
            overflowing = ui.textsOverflowing();
            drawn = ui.textsDrawn();
            return std::nullopt;
        };
        std::ostringstream out;
        ASSERT_EQ(game::play::runPlay(content(), o, out), 0) << out.str();
        ASSERT_GE(drawn, 20) << out.str();
        EXPECT_EQ(overflowing, 0);
    }
}

}  // namespace
