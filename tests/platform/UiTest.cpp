// UI kit: layout in reference units and pixels, hit testing, buttons and pointer events.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "WorldFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerReceiver.h"
#include "platform/ui/UiElements.h"
#include "platform/ui/UiService.h"

using namespace engine;
using enginetest::WorldFixture;

namespace {

struct Counter : ComponentImpl<Counter, Behaviour> {
    int ones = 0;
    int tens = 0;
    void addOne() { ++ones; }
    void addTen() { tens += 10; }
    static void describe(ClassInfo::Builder<Counter>& b) { b.op("addOne", &Counter::addOne).op("addTen", &Counter::addTen); }
};

struct Pad : ComponentImpl<Pad, PointerReceiver> {
    int downs = 0;
    int ups = 0;
    void onPointerDown() override { ++downs; }
    void onPointerUp() override { ++ups; }
};

struct UiFixture : WorldFixture {
    UiService& ui = world.service<UiService>();
    GameObject& canvas = makeCanvas("Canvas", 0);

    GameObject& makeCanvas(const char* name, int sortOrder) {
        GameObject& g = world.createObject(name);
        g.addComponent<Canvas>().sortOrder = sortOrder;
        g.addComponent<RectTransform>();  // left at 100 x 100: a root canvas must ignore it
        return g;
    }
    // A centred element of the given size at `pos` from the parent's centre.
    GameObject& element(const char* name, GameObject& parent, Vec2 pos, Vec2 size) {
        GameObject& g = world.createObject(name, &parent);
        auto& rt = g.addComponent<RectTransform>();
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        return g;
    }
    GameObject& image(const char* name, GameObject& parent, Vec2 pos, Vec2 size) {
        GameObject& g = element(name, parent, pos, size);
        g.addComponent<Image>();
        return g;
    }
    Vec2 centreOf(const GameObject& g) const { return ui.screenRect(*g.getComponent<RectTransform>()).center(); }
    void clickOn(const GameObject& g) {
        Vec2 c = centreOf(g);
        ui.click(c.x, c.y);
    }
};

void expectRect(const Rect& got, const Rect& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

}  // namespace

TEST(UiTest, LayoutFollowsAnchorsPivotAndScaleInReferenceUnitsAndPixels) {
    UiFixture f;  // 540 x 960 pixels: half a pixel per reference unit, canvas 1080 x 1920
    auto& centred = *f.element("centred", f.canvas, {0, 0}, {200, 100}).getComponent<RectTransform>();
    auto& stretched = *f.element("stretched", f.canvas, {0, 0}, {-100, -200}).getComponent<RectTransform>();
    stretched.anchorMin = {0, 0};
    stretched.anchorMax = {1, 1};
    auto& corner = *f.element("corner", f.canvas, {-20, -30}, {100, 50}).getComponent<RectTransform>();
    corner.anchorMin = corner.anchorMax = corner.pivot = {1, 1};
    GameObject& panel = f.element("panel", f.canvas, {0, 0}, {400, 400});
    panel.setLocalScale({2, 2, 1});
    auto& inScaled = *f.element("inScaled", panel, {0, 0}, {100, 100}).getComponent<RectTransform>();
    inScaled.anchorMin = inScaled.anchorMax = inScaled.pivot = {0, 0};

    struct Case {
        const RectTransform* rt;
        Rect reference;
        Rect pixels;  // top-left origin, y down
    };
    const Case cases[] = {
        {&centred, {440, 910, 200, 100}, {220, 455, 100, 50}},
        {&stretched, {50, 100, 980, 1720}, {25, 50, 490, 860}},
        {&corner, {960, 1840, 100, 50}, {480, 15, 50, 25}},
        {&inScaled, {140, 560, 200, 200}, {70, 580, 100, 100}},
    };
    for (const Case& c : cases) {
        const char* name = c.rt->gameObject().name().c_str();
        expectRect(f.ui.referenceRect(*c.rt), c.reference, name);
        expectRect(f.ui.screenRect(*c.rt), c.pixels, name);
    }

    // A taller phone keeps the full width and shows more height; the corner stays in its corner.
    f.ui.setScreenSize(1080, 2400);
    expectRect(f.ui.canvasRect(), {0, 0, 1080, 2400}, "tall canvas");
    expectRect(f.ui.screenRect(corner), {960, 30, 100, 50}, "tall corner");
    // A landscape window scales by its height: the design's height fits, the extra width shows,
    // and a corner element keeps its reference size (it does not grow with the width).
    f.ui.setScreenSize(1920, 1080);
    expectRect(f.ui.canvasRect(), {0, 0, 3413.333f, 1920}, "wide canvas");
    expectRect(f.ui.screenRect(corner), {1920 - 120 * 0.5625f, 30 * 0.5625f, 100 * 0.5625f, 50 * 0.5625f},
               "wide corner");
    EXPECT_THROW(f.ui.setScreenSize(0, 100), std::invalid_argument);
}

TEST(UiTest, HitTestFindsTheTopmostActiveRaycastTarget) {
    UiFixture f;
    GameObject& overlayCanvas = f.makeCanvas("Overlay", 5);  // made after, but sorts above by order
    overlayCanvas.setSiblingIndex(0);
    GameObject& back = f.image("back", f.canvas, {0, 0}, {400, 400});
    GameObject& front = f.image("front", f.canvas, {0, 0}, {200, 200});
    GameObject& badge = f.image("badge", back, {0, 0}, {50, 50});  // child of back, under front
    GameObject& cover = f.image("cover", overlayCanvas, {0, 0}, {100, 100});
    cover.setActive(false);
    Vec2 c = f.centreOf(front);
    Vec2 edge = f.centreOf(back) + Vec2{90, 0};  // inside back only (pixels: back spans 200 px)

    EXPECT_EQ(f.ui.hitTest(c.x, c.y), &front);  // later sibling over earlier one and its child
    EXPECT_EQ(f.ui.hitTest(edge.x, edge.y), &back);
    EXPECT_EQ(f.ui.hitTest(1, 1), nullptr);

    front.getComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(f.ui.hitTest(c.x, c.y), &badge);
    badge.getComponent<Image>()->setEnabled(false);
    EXPECT_EQ(f.ui.hitTest(c.x, c.y), &back);
    cover.setActive(true);
    EXPECT_EQ(f.ui.hitTest(c.x, c.y), &cover);  // the higher canvas wins over hierarchy order
    overlayCanvas.getComponent<Canvas>()->sortOrder = -1;
    EXPECT_EQ(f.ui.hitTest(c.x, c.y), &back);
}

TEST(UiTest, ClickCallsTheBoundOperationByNameOnlyWhenInteractable) {
    UiFixture f;
    Counter& counter = f.world.createObject("Game").addComponent<Counter>();
    GameObject& under = f.image("under", f.canvas, {0, 0}, {600, 600});
    under.addComponent<Button>().bind(counter, "addTen");
    GameObject& buy = f.image("buy", f.canvas, {0, 0}, {300, 120});
    Button& button = buy.addComponent<Button>();
    button.bind(counter, "addOne");
    int hooks = 0;
    button.onClickHook = [&] { ++hooks; };
    GameObject& label = f.element("label", buy, {0, 0}, {280, 100});
    label.addComponent<Text>().text = "Buy";  // catches the pointer; the button above handles it

    EXPECT_EQ(f.ui.hitTest(f.centreOf(buy).x, f.centreOf(buy).y), &label);
    f.clickOn(buy);
    EXPECT_EQ(counter.ones, 1);
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(counter.tens, 0);

    button.interactable = false;  // still covers what is under it, but does nothing
    f.clickOn(buy);
    button.press();
    EXPECT_EQ(f.ui.hitTest(f.centreOf(buy).x, f.centreOf(buy).y), &label);
    EXPECT_EQ(counter.ones, 1);
    EXPECT_EQ(counter.tens, 0);

    buy.setActive(false);
    f.clickOn(under);
    EXPECT_EQ(counter.tens, 10);

    EXPECT_THROW(button.bind(counter, "addOn"), std::invalid_argument);
}

TEST(UiTest, PointerEventsWaitForTheNextFrameAndReleaseElsewhereDoesNotClick) {
    UiFixture f;
    Counter& counter = f.world.createObject("Game").addComponent<Counter>();
    GameObject& deploy = f.image("deploy", f.canvas, {0, 0}, {200, 200});
    deploy.addComponent<Button>().bind(counter, "addOne");
    Pad& pad = deploy.addComponent<Pad>();
    Vec2 in = f.centreOf(deploy);
    Vec2 out{5, 5};

    f.ui.pointerDown(in.x, in.y);
    EXPECT_EQ(pad.downs, 0);
    f.step();
    EXPECT_EQ(pad.downs, 1);
    EXPECT_EQ(f.ui.pressedObject(), &deploy);
    f.ui.pointerUp(out.x, out.y);  // dragged off: released, not clicked
    f.step();
    EXPECT_EQ(pad.ups, 1);
    EXPECT_EQ(counter.ones, 0);

    f.ui.pointerDown(out.x, out.y);  // pressed elsewhere, released over the button
    f.ui.pointerUp(in.x, in.y);
    f.step();
    EXPECT_EQ(pad.downs, 1);
    EXPECT_EQ(counter.ones, 0);

    f.ui.pointerDown(in.x, in.y);
    f.ui.pointerUp(in.x, in.y);
    f.step();
    EXPECT_EQ(pad.downs, 2);
    EXPECT_EQ(pad.ups, 2);
    EXPECT_EQ(counter.ones, 1);
    EXPECT_EQ(f.ui.pressedObject(), nullptr);
}

TEST(UiTest, FillAmountIsHeldWithinZeroAndOne) {
    UiFixture f;
    Image& bar = *f.image("bar", f.canvas, {0, 0}, {10, 10}).getComponent<Image>();
    const std::pair<float, float> cases[] = {{-1, 0}, {0.25f, 0.25f}, {2, 1}, {std::nanf(""), 1}};
    for (auto [in, want] : cases) {
        bar.setFillAmount(in);
        EXPECT_EQ(bar.fillAmount(), want) << in;
    }
}
