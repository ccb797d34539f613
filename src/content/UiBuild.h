#pragma once
// Small helpers the scene builders share to lay out UI elements.

#include <string>
#include <utility>
#include <vector>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiElements.h"

namespace game::ui {

// The menus' colours.
inline constexpr engine::Color kPanel{0.13f, 0.15f, 0.22f, 1};     ///< the menu screens' ground
inline constexpr engine::Color kButton{0.25f, 0.45f, 0.9f, 1};     ///< a control
inline constexpr engine::Color kQuiet{0.3f, 0.33f, 0.42f, 1};      ///< a control that goes back, closes or sets
inline constexpr engine::Color kSecondary{0.16f, 0.43f, 0.5f, 1};  ///< help, history, the local network: no battle mode
inline constexpr engine::Color kGo{0.2f, 0.7f, 0.3f, 1};           ///< play, accept, on
inline constexpr engine::Color kPaper{0.95f, 0.93f, 0.88f, 1};     ///< a popup's ground
inline constexpr engine::Color kInk{0.1f, 0.1f, 0.12f, 1};         ///< text on paper

// The home screen's rows under the mode controls (reference units from the top to their tops).
inline constexpr float kHelpRowTop = 1300;      ///< how to play, the local network
inline constexpr float kSoundRowTop = 1480;     ///< the music and effects toggles
inline constexpr float kLanguageRowTop = 1650;  ///< the languages
inline constexpr float kHistoryRowTop = 1790;   ///< the history

inline engine::RectTransform& place(engine::GameObject& g, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
                                    engine::Vec2 size, engine::Vec2 pos = {}, engine::Vec2 pivot = {0.5f, 0.5f}) {
    auto& rt = g.addComponent<engine::RectTransform>();
    rt.anchorMin = anchorMin;
    rt.anchorMax = anchorMax;
    rt.sizeDelta = size;
    rt.anchoredPosition = pos;
    rt.pivot = pivot;
    return rt;
}

/// Anchored at the point `anchor` of the parent, `size` reference units large, centred there.
inline engine::RectTransform& placeAt(engine::GameObject& g, engine::Vec2 anchor, engine::Vec2 size) {
    return place(g, anchor, anchor, size);
}

/// Fills the parent, `inset` reference units in from each edge.
inline void stretch(engine::GameObject& g, float inset = 0) { place(g, {0, 0}, {1, 1}, {-2 * inset, -2 * inset}); }

inline engine::Image& addImage(engine::GameObject& g, engine::Color color, engine::Sprite sprite = {},
                               bool catchesPointer = true) {
    auto& img = g.addComponent<engine::Image>();
    img.color = color;
    img.sprite = std::move(sprite);
    img.raycastTarget = catchesPointer;
    return img;
}

inline engine::Text& addText(engine::GameObject& g, std::string text, float size,
                             engine::Color color = engine::Color::white()) {
    auto& t = g.addComponent<engine::Text>();
    t.text = std::move(text);
    t.fontSize = size;
    t.color = color;
    t.raycastTarget = false;
    return t;
}

/// A text in the player's language: the text `key` of the language tables (its placeholders
/// filled with `args`), rebuilt whenever the language changes.
inline engine::LocalizedText& addLocalized(engine::GameObject& g, std::string key, float size,
                                           engine::Color color = engine::Color::white(),
                                           std::vector<std::string> args = {}) {
    addText(g, {}, size, color);
    auto& l = g.addComponent<engine::LocalizedText>();
    l.key = std::move(key);
    l.args = std::move(args);
    return l;
}

/// A child "Label" of `g` filling it, with the localized text `key`.
inline engine::LocalizedText& addLabel(engine::World& w, engine::GameObject& g, std::string key, float size,
                                       engine::Color color = engine::Color::white()) {
    engine::GameObject& l = w.createObject("Label", &g);
    stretch(l);
    return addLocalized(l, std::move(key), size, color);
}

/// A child of `parent` anchored at its top centre, `top` reference units down to its top edge and
/// `x` across.
inline engine::GameObject& topBox(engine::World& w, engine::GameObject& parent, const std::string& name,
                                  engine::Vec2 size, float top, float x = 0) {
    engine::GameObject& g = w.createObject(name, &parent);
    place(g, {0.5f, 1}, {0.5f, 1}, size, {x, -top}, {0.5f, 1});
    return g;
}

/// A button placed as topBox, in `color`, with the localized label `key` filling it (no label for
/// an empty key).
inline engine::Button& labelledButton(engine::World& w, engine::GameObject& parent, const std::string& name,
                                      engine::Vec2 size, float top, float x, engine::Color color,
                                      const std::string& key, float fontSize = 48) {
    engine::GameObject& b = topBox(w, parent, name, size, top, x);
    addImage(b, color);
    auto& button = b.addComponent<engine::Button>();
    if (!key.empty()) addLabel(w, b, key, fontSize);
    return button;
}

/// A page over the whole of `parent` on the menu's ground, hidden until its control shows it.
inline engine::GameObject& hiddenPage(engine::World& w, std::string name, engine::GameObject& parent) {
    engine::GameObject& page = w.createObject(std::move(name), &parent);
    stretch(page);
    page.addComponent<engine::Image>().color = kPanel;
    page.setActive(false);
    return page;
}

/// A popup template `name` under `templates`: a `size` panel of paper.
inline engine::Popup& popupPanel(engine::World& w, engine::GameObject& templates, const std::string& name,
                                 engine::Vec2 size) {
    engine::GameObject& p = w.createObject(name, &templates);
    p.addComponent<engine::RectTransform>().sizeDelta = size;
    addImage(p, kPaper);
    return p.addComponent<engine::Popup>();
}

}  // namespace game::ui
