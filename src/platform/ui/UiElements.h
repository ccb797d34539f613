#pragma once
// The visible and pressable UI elements: text, image, button, and the pointer call-ins that
// game behaviours receive. The client draws Text and Image from these fields; UiService
// delivers pointer events (see UiService.h for who receives them).

#include <functional>
#include <string>
#include <vector>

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

/// One thing a button press does: call the operation `op` (registered by name in the target's
/// class) on `target`.
struct ButtonBinding {
    Ref<Behaviour> target;
    std::string op;
};

/// A pressable element. Clicked on pointer-up over the button that got the pointer-down, only
/// when interactable and active and enabled. A button catches the pointer even without an image.
class Button : public ComponentImpl<Button, Behaviour> {
public:
    Button() = default;
    /// Copies the settings and bindings; the engine hook is not carried into clones.
    Button(const Button& o) : ComponentImpl(o), interactable(o.interactable), onClick(o.onClick) {}

    /// A button that is not interactable catches the pointer but does nothing.
    bool interactable = true;
    /// Called in order on each click; targets inside a cloned template point into the clone.
    std::vector<ButtonBinding> onClick;
    /// Engine code's own reaction to a click, run after the bindings. Runtime only.
    std::function<void()> onClickHook;

    /// Adds a binding; throws std::invalid_argument when the target's class has no operation `op`.
    void bind(Behaviour& target, std::string op);
    /// Clicks the button: runs the bindings then the hook. Does nothing when not interactable
    /// or not active and enabled. The pointer path ends here too.
    void press();

    /// The values a template carries (references among them are remapped in clones).
    template <class V>
    void fields(V& v) {
        v("interactable", interactable);
        for (ButtonBinding& b : onClick) v("onClick.target", b.target);
    }
};

/// Lays out a column of elements top to bottom in `frame`, leaving out those that are gone, going
/// or hidden when it wakes, and fits the frame's height to the rest: a popup whose controls depend
/// on the situation shows the ones it keeps together, with no gaps. Put it on an object made after
/// the items: a tree wakes object by object in order, so the items' own wake-ups (which may remove
/// them) have run by then.
class ColumnLayout : public ComponentImpl<ColumnLayout, Behaviour> {
public:
    ObjectRef frame;               ///< the element whose height is fitted (about its pivot)
    std::vector<ObjectRef> items;  ///< in column order; anchored to the frame's top edge
    float firstCentre = 0;         ///< reference units from the frame's top edge to the first item's centre
    float pitch = 0;               ///< from one item's centre to the next
    float below = 0;               ///< from the last item's centre to the frame's bottom edge

    void awake() override { layout(); }
    /// Places the items that are there now and fits the frame.
    void layout();

    template <class V>
    void fields(V& v) {
        v("frame", frame);
        for (ObjectRef& item : items) v("items", item);
        v("firstCentre", firstCentre);
        v("pitch", pitch);
        v("below", below);
    }
};

/// Base of behaviours that want the pointer's press and release on their object. A game
/// behaviour derives as `ComponentImpl<MyPad, PointerReceiver>`.
class PointerReceiver : public ComponentImpl<PointerReceiver, Behaviour> {
public:
    /// The pointer went down over this object (or a child that has no handler of its own).
    virtual void onPointerDown() {}
    /// The pointer that went down here came up, wherever it is now.
    virtual void onPointerUp() {}
};

/// A sideways drag over the element, by mouse or finger: the pointer goes down on it and comes up
/// at least kMinDistance reference units further left or right, more sideways than up or down.
/// A drag towards the left runs `onSwipeLeft` (the next page comes in from the right), one
/// towards the right `onSwipeRight`. Buttons inside the element keep their own clicks.
class SwipeArea : public ComponentImpl<SwipeArea, PointerReceiver> {
public:
    static constexpr float kMinDistance = 120;

    SwipeArea() = default;
    SwipeArea(const SwipeArea& o) : ComponentImpl(o), onSwipeLeft(o.onSwipeLeft), onSwipeRight(o.onSwipeRight) {}

    std::vector<ButtonBinding> onSwipeLeft, onSwipeRight;

    /// Adds a binding to `onSwipeLeft` or `onSwipeRight`; throws std::invalid_argument when the
    /// target's class has no operation `op`.
    void bind(bool towardsLeft, Behaviour& target, std::string op);
    /// Runs the bindings of a swipe one way (what a drag ends in; tools and tests).
    void swipe(bool towardsLeft);

    void onPointerDown() override;
    void onPointerUp() override;

    template <class V>
    void fields(V& v) {
        for (ButtonBinding& b : onSwipeLeft) v("onSwipeLeft.target", b.target);
        for (ButtonBinding& b : onSwipeRight) v("onSwipeRight.target", b.target);
    }

private:
    float downX_ = 0, downY_ = 0;  // where the pointer went down, in pixels
};

}  // namespace engine
