#pragma once
// Small helpers the scene builders share to lay out UI elements.

#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiElements.h"

namespace game::ui {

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
inline engine::GameObject& labelledButton(engine::World& w, engine::GameObject& parent, const std::string& name,
                                          engine::Vec2 size, float top, float x, engine::Color color,
                                          const std::string& key, float fontSize) {
    engine::GameObject& b = topBox(w, parent, name, size, top, x);
    addImage(b, color);
    b.addComponent<engine::Button>();
    if (!key.empty()) addLabel(w, b, key, fontSize);
    return b;
}

}  // namespace game::ui
