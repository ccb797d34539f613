#pragma once
// The UI's link to the screen: the canvas size, element rectangles in pixels, hit testing and
// pointer delivery.
//
// Screen pixels have their origin at the top-left corner of the window and y pointing down (as
// window systems report the mouse); reference units have theirs at the bottom-left with y up
// (see RectTransform.h). One reference unit is the smaller of screenWidth / 1080 and
// screenHeight / 1920 pixels wide and high, so the 1080 x 1920 design always fits: a phone taller
// than the design shows more height, a window wider than it (a tablet, a desktop) more width,
// and nothing grows past what the screen's shorter side allows.
//
// Who gets the pointer: the topmost element under it that is active in the hierarchy and a
// raycast target (an enabled Image or Text with raycastTarget set, or an enabled Button) on a
// root canvas (higher sort order first, then later in hierarchy order; inside a canvas, children
// over their parent and later siblings over earlier ones). The event goes to the nearest object
// from that element upwards with an enabled Button or PointerReceiver; an element with neither
// above it swallows the event (a popup's darkened background keeps clicks off the screen under
// it). A button that is not interactable swallows the event too, its receivers included.
// Pointer-up goes to the object that took the pointer-down; its button is clicked when the
// pointer comes up over the same handler object.

#include <vector>

#include "platform/World.h"
#include "platform/ui/RectTransform.h"

namespace engine {

class UiService : public Service {
public:
    /// The design resolution: the canvas is at least this wide and at least kReferenceHeight high
    /// in reference units at any screen size; the other side follows the screen's aspect.
    static constexpr float kReferenceWidth = 1080;
    /// The design height.
    static constexpr float kReferenceHeight = 1920;

    /// Made by World::service on first use.
    explicit UiService(World& world);

    /// Sets the screen size in pixels (default 540 x 960); throws std::invalid_argument unless both are positive.
    void setScreenSize(int width, int height);
    /// Screen width in pixels.
    int screenWidth() const { return screenWidth_; }
    /// Screen height in pixels.
    int screenHeight() const { return screenHeight_; }
    /// Pixels per reference unit: the smaller of the width and height ratios to the design.
    float scaleFactor() const;
    /// The root canvas rectangle in reference units: the screen at scaleFactor (at least 1080 x 1920).
    Rect canvasRect() const;

    /// The element's rectangle in reference units (its own and its ancestors' scales applied).
    Rect referenceRect(const RectTransform& rt) const;
    /// The element's rectangle in screen pixels (minimum corner = top-left).
    Rect screenRect(const RectTransform& rt) const;
    /// A screen pixel point in reference units.
    Vec2 screenToReference(Vec2 pixel) const;

    /// The topmost raycast target under the pixel point, or nullptr.
    GameObject* hitTest(float x, float y) const;
    /// The root canvas drawn last among those that host popups, or nullptr.
    Canvas* topCanvas() const;

    /// Queues a press at a pixel point, delivered at the start of the next frame.
    void pointerDown(float x, float y);
    /// Queues a release at a pixel point, delivered at the start of the next frame.
    void pointerUp(float x, float y);
    /// Queues the end of the current press at a pixel point with no click (the press became a
    /// drag of something else), delivered at the start of the next frame.
    void pointerCancel(float x, float y);
    /// Delivers a press and a release at a pixel point at once (tools and tests).
    void click(float x, float y);
    /// The object that took the current pointer-down, or nullptr when the pointer is up.
    GameObject* pressedObject() const { return pressed_.get(); }
    /// Where the pointer was last pressed or released, in pixels.
    Vec2 pointerPosition() const { return pointer_; }

    /// Does its work in its own phase of the frame; ignores the others.
    void frame(FramePhase phase) override;

private:
    struct PointerEvent {
        bool down;
        Vec2 pixel;
        bool mayClick = true;  // a release that clicks what it was pressed on
    };

    std::vector<GameObject*> rootCanvasesTopFirst() const;
    void deliverDown(Vec2 pixel);
    void deliverUp(Vec2 pixel, bool mayClick);

    World& world_;
    int screenWidth_ = 540;
    int screenHeight_ = 960;
    std::vector<PointerEvent> queue_;
    ObjectRef pressed_;
    Vec2 pointer_{};
};

}  // namespace engine
