#include "content/SelectionTutorialOverlay.h"

#include <string>

#include "content/UiBuild.h"
#include "selection/characterSelectionManager.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using namespace game::ui;

void buildSelectionTutorialOverlay(engine::World& w, GameObject& panel, characterSelectionManager& screen) {
    // The overlay covers the screen without catching the pointer itself: children 0 and 1 are its
    // two pages of advice (a strip at the bottom), child 2 the four step hints the demonstration
    // shows, so the hints go with the overlay when the demonstration ends.
    GameObject& overlay = w.createObject("uiTutorial", &panel);
    stretch(overlay);
    overlay.setActive(false);
    for (int page = 0; page < 2; ++page) {
        GameObject& p = w.createObject("step" + std::to_string(page), &overlay);
        auto& rt = p.addComponent<engine::RectTransform>();
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 0};
        rt.pivot = {0.5f, 0};
        rt.sizeDelta = {0, 300};
        p.addComponent<engine::Image>().color = {0.1f, 0.1f, 0.14f, 0.88f};
        GameObject& t = topBox(w, p, "Text", {1000, 140}, 20);
        addText(t, {}, 42, Color::white());
        t.addComponent<engine::LocalizedText>().key = page == 0 ? "selection_tutorial_text" : "campaign_recommendation";
        labelledButton(w, p, "Next", {360, 100}, 180, 0, kButton, page == 0 ? "next" : "continue")
            .bind(screen, page == 0 ? "uiTutorial2" : "uiTutorial3");
        if (page == 1) p.setActive(false);
    }
    GameObject& steps = w.createObject("tutorialSteps", &overlay);
    stretch(steps);
    const char* hints[] = {"tutorial_browse_hint", "tutorial_add_hint", "tutorial_end_hint", "tutorial_wrap_hint"};
    const float tops[] = {860, 860, 1250, 1250};  // clear of the arrows and the add row they point at
    for (int i = 0; i < 4; ++i) {
        GameObject& h = topBox(w, steps, "hint" + std::to_string(i), {900, 120}, tops[i]);
        auto& img = h.addComponent<engine::Image>();
        img.color = {1, 0.85f, 0.2f, 0.92f};
        img.raycastTarget = false;
        addLabel(w, h, hints[i], 46, kInk);
        h.setActive(false);
    }
    screen.uiTutorial = &overlay;
    screen.tutorialSteps = &steps;
}

}  // namespace game
