/*
 * Works out an element's size and pivot position from its parent's rectangle.
 */
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {
Vec2 lerp(const Vec2& a, const Vec2& b, const Vec2& t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }
}  // namespace

void RectTransform::stretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

Vec2 RectTransform::sizeIn(const Rect& parentRect) const {
    // Anchors 0 and 1 in a parent 1080 wide span 1080; a sizeDelta of -40 leaves 1040.
    Vec2 span = (anchorMax - anchorMin).scaled(parentRect.size());
    return span + sizeDelta;
}

Vec2 RectTransform::pivotIn(const Rect& parentRect) const {
    Vec2 lo = parentRect.min() + parentRect.size().scaled(anchorMin);
    Vec2 hi = parentRect.min() + parentRect.size().scaled(anchorMax);
    // Equal anchors make lo and hi coincide, so the pivot fraction drops out.
    return lerp(lo, hi, pivot) + anchoredPosition;
}

}  // namespace engine
