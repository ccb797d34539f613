/*
 * Turns a press and release into a sideways swipe and runs the operations bound to that direction.
 * onPointerDown must come first, as it stores the point onPointerUp measures from.
 */
#include "platform/ui/SwipeArea.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiService.h"

namespace engine {

void SwipeArea::bind(bool towardsLeft, Behaviour& target, std::string op) {
    if (!target.classInfo().findOp(op))
        throw std::invalid_argument("SwipeArea on \"" + gameObject().name() + "\": " + target.classInfo().name() +
                                    " has no operation named \"" + op + "\"");
    (towardsLeft ? onSwipeLeft : onSwipeRight).push_back(ButtonBinding{Ref<Behaviour>(&target), std::move(op)});
}

void SwipeArea::swipe(bool towardsLeft) {
    if (!isActiveAndEnabled()) return;
    // A copy, so an operation that changes the binding lists does not disturb the loop.
    const std::vector<ButtonBinding> calls = towardsLeft ? onSwipeLeft : onSwipeRight;
    for (const ButtonBinding& b : calls)
        if (Behaviour* target = b.target.get()) target->callOp(b.op);
}

void SwipeArea::onPointerDown() {
    const Vec2 p = world().service<UiService>().pointerPosition();
    downX_ = p.x;
    downY_ = p.y;
}

void SwipeArea::onPointerUp() {
    auto& ui = world().service<UiService>();
    const Vec2 up = ui.pointerPosition();
    const float scale = std::max(ui.scaleFactor(), 1e-6f);
    // Pixels become reference units: 70 pixels at scale 0.5 are 140 units, enough for the 120
    // minimum.
    const float dx = (up.x - downX_) / scale, dy = (up.y - downY_) / scale;
    if (std::abs(dx) < kMinDistance || std::abs(dx) <= std::abs(dy)) return;
    swipe(dx < 0);
}

}  // namespace engine
