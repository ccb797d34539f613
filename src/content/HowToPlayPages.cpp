#include "content/HowToPlayPages.h"

#include <string>

#include "content/UiBuild.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupOpener.h"
#include "platform/ui/SceneTransition.h"
#include "selection/howToPlay.h"
#include "selection/tutorialUI.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using namespace game::ui;

namespace {

constexpr int kPages = 3;
constexpr int kFootprints = 10;
constexpr Color kFoot{0.45f, 0.3f, 0.18f, 1};

}  // namespace

void buildHowToPlayPages(engine::World& w, GameObject& home, GameObject& templates) {
    engine::Popup& popup = popupPanel(w, templates, "tutorialPages", {960, 1300});
    GameObject& p = popup.gameObject();
    auto& toBattle = p.addComponent<engine::SceneTransition>();
    toBattle.targetScene = "Game";
    toBattle.duration = 0.5f;
    auto& ui = p.addComponent<tutorialUI>();
    GameObject& title = topBox(w, p, "Title", {860, 110}, 30);
    addText(title, {}, 60, kInk);
    title.addComponent<engine::LocalizedText>().key = "how_to_play";
    // A way out without reading on (a phone need not have a back key).
    labelledButton(w, p, "Close", {290, 130}, 1110, -315, kQuiet, "close").bind(popup, "close");
    GameObject& pages = w.createObject("Pages", &p);
    stretch(pages);
    for (int i = 0; i < kPages; ++i) {
        GameObject& page = w.createObject("page" + std::to_string(i), &pages);
        stretch(page);
        page.setActive(false);
        GameObject& t = topBox(w, page, "Text", {860, 400}, 150);
        addText(t, {}, 52, kInk);
        t.addComponent<engine::LocalizedText>().key = "tutorial_page_" + std::to_string(i);
        // Child 1: the continue control (on page 1 it appears once the trail has walked).
        engine::Button& next = labelledButton(w, page, "Continue", {520, 130}, 1110, 165, i + 1 == kPages ? kGo : kButton,
                                      i + 1 == kPages ? "lets_go" : "continue");
        next.bind(ui, "pushButton");
        ui.buttonTexts.emplace_back(next.gameObject().child(0));
        if (i == 1) next.gameObject().setActive(false);
        // Child 2: where the player is among the pages.
        GameObject& count = topBox(w, page, "PageNumber", {300, 60}, 1000);
        addText(count, {}, 40, {0.35f, 0.36f, 0.4f, 1}).text = std::to_string(i + 1) + " / " + std::to_string(kPages);
    }
    // A trail across the page, left and right feet in turn.
    auto trail = [&](GameObject& parent, const char* name, Color color, bool shown) {
        GameObject& feet = topBox(w, parent, name, {800, 520}, 540);
        for (int i = 0; i < kFootprints; ++i) {
            GameObject& f = w.createObject("foot" + std::to_string(i), &feet);
            auto& rt = f.addComponent<engine::RectTransform>();
            rt.anchorMin = rt.anchorMax = {static_cast<float>(i) / (kFootprints - 1), 0.5f};
            rt.sizeDelta = {120, 64};  // pointing the way the trail goes
            rt.anchoredPosition = {0, i % 2 ? -50.0f : 50.0f};
            auto& print = f.addComponent<engine::Image>();
            print.color = color;
            print.sprite = engine::Sprite{"footprint"};
            print.raycastTarget = false;
            f.setActive(shown);
        }
        return &feet;
    };
    // The walked trail stays on its page, faint (a quarter of the print's colour on the paper),
    // once the walk is over and the walking prints have gone.
    if (GameObject* page1 = pages.child(1)) trail(*page1, "WalkedTrail", {0.825f, 0.7725f, 0.705f, 1}, true);
    GameObject& feet = *trail(p, "Footprints", kFoot, false);
    ui.textParent = &pages;
    ui.feetParent = &feet;

    engine::Button& open = labelledButton(w, home, "HowToPlay", {440, 130}, kHelpRowTop, -235, kSecondary, "how_to_play", 48);
    open.gameObject().addComponent<engine::PopupOpener>().popupTemplate = &p;
    open.bind(open.gameObject().addComponent<howToPlay>(), "open");
}

}  // namespace game
