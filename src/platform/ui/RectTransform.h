#pragma once
// Layout of UI elements: a rectangle per scene object, placed inside its parent's rectangle by
// anchors, a pivot, an anchored position and a size delta (the usual parent-relative scheme).
//
// Units are reference units of a portrait 1080 x 1920 design. Reference space has its origin at
// the bottom-left corner of the canvas and y pointing up. The canvas always spans 1080 reference
// units across; its height follows the screen's aspect (the canvas matches the screen's width),
// so a taller phone shows more height, never less width. UiService converts to screen pixels.

#include <string>

#include "platform/Component.h"

namespace engine {

/// Two floats: a point or a size in reference units (or pixels, where stated).
struct Vec2 {
    float x = 0, y = 0;
    /// Component-wise sum, difference and scaling.
    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    /// Component-wise product.
    constexpr Vec2 scaled(const Vec2& o) const { return {x * o.x, y * o.y}; }
    constexpr bool operator==(const Vec2&) const = default;
};

/// An axis-aligned rectangle: its minimum corner and its size (width and height >= 0).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    /// The maximum corner's coordinates, the minimum corner, the size and the centre.
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 size() const { return {width, height}; }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// Whether `p` lies inside or on the border.
    constexpr bool contains(const Vec2& p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
    constexpr bool operator==(const Rect&) const = default;
};

/// A UI element's placement in its parent's rectangle. The object's local scale (x, y) scales
/// the element and everything under it about its pivot.
class RectTransform : public ComponentImpl<RectTransform, Component> {
public:
    /// Pivot offset from the anchor reference point (the anchors' span at the pivot), reference units.
    Vec2 anchoredPosition{0, 0};
    /// Size minus the anchors' span; the size itself when anchorMin == anchorMax. Reference units.
    Vec2 sizeDelta{100, 100};
    /// Lower-left anchor as a fraction of the parent's rectangle (0..1 each way).
    Vec2 anchorMin{0.5f, 0.5f};
    /// Upper-right anchor as a fraction of the parent's rectangle (0..1 each way).
    Vec2 anchorMax{0.5f, 0.5f};
    /// The point the element is placed, scaled and rotated about, as a fraction of its own rectangle.
    Vec2 pivot{0.5f, 0.5f};

    /// Makes the element fill its parent exactly (anchors 0..1, no offsets).
    void stretchToParent();
    /// Where the pivot lands, in the coordinates that `parentRect` is given in.
    Vec2 pivotIn(const Rect& parentRect) const;
    /// The element's size inside a parent of rectangle `parentRect`, before its own scale.
    Vec2 sizeIn(const Rect& parentRect) const;

    /// The values a template carries (references among them are remapped in clones).
    template <class V>
    void fields(V& v) {
        v("anchoredPosition", anchoredPosition);
        v("sizeDelta", sizeDelta);
        v("anchorMin", anchorMin);
        v("anchorMax", anchorMax);
        v("pivot", pivot);
    }
};

/// Marks the root of a UI tree. Canvases with no canvas above them are drawn and hit-tested in
/// ascending sort order (equal orders: hierarchy order); a canvas nested in another counts as a
/// plain element of it. A root canvas's own RectTransform is ignored: it covers the screen.
class Canvas : public ComponentImpl<Canvas, Component> {
public:
    /// Higher draws on top and receives the pointer first.
    int sortOrder = 0;
    /// Whether popups may open on this canvas (the scene-fade overlay says no).
    bool hostsPopups = true;

    /// The values a template carries (references among them are remapped in clones).
    template <class V>
    void fields(V& v) {
        v("sortOrder", sortOrder);
        v("hostsPopups", hostsPopups);
    }
};

}  // namespace engine
