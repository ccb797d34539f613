/*
 * Builds the two popups that end a battle and the control that pauses one: objects are created
 * under a parent, given components, and their buttons bound to operations by name. An end popup
 * starts out with the messages of all the modes and the controls that any of them may need;
 * components added here choose among them later, and a column layout closes the gaps. A change of
 * scene is made by a transition that sits on the pressed control itself. The pause popup is an
 * inactive template, built beside the button that opens it.
 */
#include "content/BattleEndPopups.h"

#include <string>
#include <vector>

#include "battle/GameManager.h"
#include "content/UiBuild.h"
#include "flow/Youtube_Solutions.h"
#include "flow/battleEndControls.h"
#include "flow/battleEndPopupBackKey.h"
#include "flow/uiUtilities.h"
#include "flow/randomNextLevel.h"
#include "flow/nextLevelButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColumnLayout.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupOpener.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SceneTransition.h"
#include "platform/ui/UiElements.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace {

constexpr Color kPaper{0.95f, 0.93f, 0.88f, 1};
constexpr Color kInk{0.12f, 0.12f, 0.16f, 1};
constexpr Color kGo{0.2f, 0.62f, 0.3f, 1};
constexpr Color kBlue{0.3f, 0.5f, 0.9f, 1};
constexpr Color kGrey{0.45f, 0.45f, 0.5f, 1};
constexpr Color kVideo{0.85f, 0.25f, 0.2f, 1};
constexpr float kTransition = 0.4f;  // seconds of fade between the scenes

// A text centred `fromTop` reference units below the top edge of `parent`.
GameObject& topText(engine::World& w, GameObject& parent, const char* name, const char* key, float fromTop, float size) {
    GameObject& g = w.createObject(name, &parent);
    ui::placeAt(g, {0.5f, 1}, {760, 120});
    g.getComponent<engine::RectTransform>()->anchoredPosition = {0, -fromTop};
    ui::addLocalized(g, key, size, kInk);
    return g;
}

// Unlike topText, takes `y` as a share of the parent's height, counted from the bottom: in the
// pause popup, 640 high, 0.8 puts the centre 512 up, 128 below the top edge.
GameObject& text(engine::World& w, GameObject& parent, const char* name, const char* key, float y, float size) {
    GameObject& g = w.createObject(name, &parent);
    ui::placeAt(g, {0.5f, y}, {760, 120});
    ui::addLocalized(g, key, size, kInk);
    return g;
}

// A button with its label and a scene transition to `scene`; the caller binds the operations.
struct Control {
    GameObject* object;
    engine::Button* button;
    // Null when the control was made without a scene, so bind its `perform` only where a scene was
    // given.
    engine::SceneTransition* transition;
};
// A press does nothing until the caller binds an operation, and that includes the transition:
// adding it here does not start it from the button.
Control control(engine::World& w, GameObject& parent, const char* name, const char* key, float y, Color color,
                const char* scene) {
    GameObject& g = w.createObject(name, &parent);
    ui::placeAt(g, {0.5f, y}, {560, 118});
    g.addComponent<engine::Image>().color = color;
    Control c{&g, nullptr, nullptr};
    if (scene) {
        c.transition = &g.addComponent<engine::SceneTransition>();
        c.transition->targetScene = scene;
        c.transition->duration = kTransition;
        c.transition->fadeInDuration = kTransition;
    }
    c.button = &g.addComponent<engine::Button>();
    ui::addLabel(w, g, key, 50);
    return c;
}

}  // namespace

// `win` picks the texts, the title's colour and the controls: Next, AnotherBattle and Home after a
// win; AnotherBattle, Retry, Youtube_Solutions and Home after a loss. `links` is read only for a
// loss.
GameObject& buildBattleEndPopup(engine::World& w, bool win, const LinkSettings& links) {
    GameObject& p = w.createObject(win ? "WinPopup" : "LosePopup");
    ui::placeAt(p, {0.5f, 0.5f}, {860, 1080});
    p.addComponent<engine::Image>().color = kPaper;
    auto& popup = p.addComponent<engine::Popup>();
    p.addComponent<battleEndPopupBackKey>();

    // The title says the result, in the banner's colours darkened for the paper.
    topText(w, p, "Title", win ? "win" : "lose", 130, 96).getComponent<engine::Text>()->color =
        win ? Color{0.7f, 0.5f, 0.05f, 1} : Color{0.72f, 0.2f, 0.15f, 1};
    auto& u = p.addComponent<uiUtilities>();
    // All four messages sit at the same place, 280 below the top edge, so they would print over
    // one another if more than one stayed.
    u.message = &topText(w, p, "message", win ? "campaign_won" : "campaign_lost", 280, 50);
    u.studio = &topText(w, p, "studio", "studio_over", 280, 50);
    u.random = &topText(w, p, "random", "random_over", 280, 50);
    u.tutorial = &topText(w, p, "tutorial", win ? "tutorial_won" : "tutorial_lost", 280, 50);

    // The controls, of which each mode keeps some: the column closes up over the ones that go.
    std::vector<GameObject*> column;
    if (win) {
        Control next = control(w, p, "Next", "next", 0.58f, kGo, "LevelSelection");
        // One press runs two operations, bound in this order: the choice of level, then the fade
        // to the scene.
        next.button->bind(next.object->addComponent<nextLevelButton>(), "pressNext");
        next.button->bind(*next.transition, "perform");
        column.push_back(next.object);
    }
    // Next takes the 0.58 place in the win popup, so this one moves down to 0.45. On a popup 1080
    // high that is 140 units lower, enough for controls 118 high not to overlap.
    Control another = control(w, p, "AnotherBattle", "new_battle", win ? 0.45f : 0.58f, kGo, "Game");
    another.button->bind(another.object->addComponent<randomNextLevel>(), "pressNext");
    another.button->bind(*another.transition, "perform");
    column.push_back(another.object);
    if (!win) {
        Control retry = control(w, p, "Retry", "retry", 0.45f, kBlue, "Game");
        // Retry has the transition alone: it enters the same scene as AnotherBattle, but without a
        // pressNext to choose another battle first.
        retry.button->bind(*retry.transition, "perform");
        Control video = control(w, p, "Youtube_Solutions", "watch_solution", 0.32f, kVideo, nullptr);
        auto& offer = video.object->addComponent<Youtube_Solutions>();
        offer.links = links.solutionVideos;
        video.button->bind(offer, "OpenVideo");
        column.push_back(retry.object);
        column.push_back(video.object);
    }
    Control home = control(w, p, "Home", "home", 0.12f, kGrey, "LevelSelection");
    home.button->bind(*home.transition, "perform");
    column.push_back(home.object);
    GameObject& layout = w.createObject("Column", &p);  // after the controls: they settle first
    auto& c = layout.addComponent<engine::ColumnLayout>();
    c.frame = &p;
    for (GameObject* g : column) c.items.emplace_back(g);
    // Centres 150 apart leave 32 units between controls 118 high. The four controls of a loss
    // reach from 460 to 910 below the top edge, within the popup's 1080.
    c.firstCentre = 460;
    c.pitch = 150;
    c.below = 115;
    (void)popup;
    return p;
}

// `gm` must exist already, as the button is bound to it here. The template and the button are both
// children of `canvas`, so they go when it goes.
void buildPauseControl(engine::World& w, GameObject& canvas, GameManager& gm) {
    GameObject& holder = w.createObject("PauseTemplate", &canvas);
    holder.setActive(false);  // a template: cloned, never shown itself
    // Only the holder is switched off; the popup is left active in itself and is hidden by its
    // parent alone.
    GameObject& p = w.createObject("pausePopUp", &holder);
    p.setTag("pausePopUp");
    ui::placeAt(p, {0.5f, 0.5f}, {760, 640});
    p.addComponent<engine::Image>().color = kPaper;
    auto& popup = p.addComponent<engine::Popup>();
    text(w, p, "Title", "paused", 0.8f, 80);
    Control resume = control(w, p, "Resume", "resume", 0.5f, kGo, nullptr);
    resume.button->bind(popup, "close");
    Control home = control(w, p, "Home", "home", 0.22f, kGrey, "LevelSelection");
    home.button->bind(*home.transition, "perform");

    GameObject& b = w.createObject("Pause", &canvas);
    auto& rt = b.addComponent<engine::RectTransform>();
    // Anchors and pivot share the top right corner, so the position below is that of the button's
    // own corner: it covers 250 to 360 units below the top edge.
    rt.anchorMin = rt.anchorMax = rt.pivot = {1, 1};
    rt.sizeDelta = {130, 110};
    rt.anchoredPosition = {-20, -250};  // clear of the marker under the enemy line widget above
    b.addComponent<engine::Image>().color = kGrey;
    auto& opener = b.addComponent<engine::PopupOpener>();
    opener.popupTemplate = &p;
    auto& btn = b.addComponent<engine::Button>();
    btn.bind(gm, "stopGame");
    btn.bind(opener, "open");
    GameObject& l = w.createObject("Label", &b);
    l.addComponent<engine::RectTransform>().stretchToParent();
    auto& t = l.addComponent<engine::Text>();
    t.text = "II";
    t.fontSize = 60;
    // The label covers the whole button; by not taking the pointer it leaves the press to the
    // button beneath.
    t.raycastTarget = false;
}

}  // namespace game
