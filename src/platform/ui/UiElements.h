#pragma once
// The visible UI elements, text and image: the client draws them from these fields.

#include <string>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Sprite.h"

namespace engine {

/// Where a text sits inside its rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

/// A line or block of text drawn in its object's rectangle.
class Text : public ComponentImpl<Text, Component> {
public:
    /// What is shown (UTF-8).
    std::string text;
    Color color = Color::black();
    /// Glyph height in reference units.
    float fontSize = 40;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    /// Whether the text catches the pointer (and so hides what lies under it).
    bool raycastTarget = true;
    /// Whether a text of several words too wide for its rectangle may break into lines; false
    /// keeps it on one line, set narrower (a name on a small card).
    bool wrap = true;

    /// The values a template carries (references among them are remapped in clones).
    template <class V>
    void fields(V& v) {
        v("text", text);
        v("color", color);
        v("fontSize", fontSize);
        v("alignment", alignment);
        v("raycastTarget", raycastTarget);
        v("wrap", wrap);
    }
};

/// A sprite or a flat colour filling its object's rectangle, optionally only in part.
class Image : public ComponentImpl<Image, Component> {
public:
    /// How a partial fill is cut: None draws the whole image whatever the amount.
    enum FillMethod { None, Horizontal, Vertical, Radial };

    /// The picture; an empty sprite draws a flat rectangle of `color`.
    Sprite sprite;
    /// Tint (with the sprite) or the fill colour (without).
    Color color = Color::white();
    FillMethod fillMethod = None;
    /// Whether the image catches the pointer (and so hides what lies under it).
    bool raycastTarget = true;

    /// Part drawn, 0 (nothing) to 1 (all).
    float fillAmount() const { return fillAmount_; }
    /// Sets the part drawn, held within 0..1; a value that is not a number is refused with a message.
    void setFillAmount(float amount);

    /// The values a template carries (references among them are remapped in clones).
    template <class V>
    void fields(V& v) {
        v("sprite", sprite);
        v("color", color);
        v("fillMethod", fillMethod);
        v("raycastTarget", raycastTarget);
    }

private:
    float fillAmount_ = 1;
};

}  // namespace engine
