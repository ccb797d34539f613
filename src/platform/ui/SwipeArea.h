#pragma once
// A sideways drag over an element, by mouse or finger.

#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/PointerReceiver.h"

namespace engine {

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
