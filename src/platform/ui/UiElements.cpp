#include "platform/ui/UiElements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/UiService.h"

namespace engine {

void Image::setFillAmount(float amount) {
    if (std::isnan(amount)) {
        std::fprintf(stderr, "engine: Image on \"%s\": fill amount is not a number; kept %g\n",
                     gameObject().name().c_str(), static_cast<double>(fillAmount_));
        return;
    }
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void Button::bind(Behaviour& target, std::string op) {
    if (!target.classInfo().findOp(op))
        throw std::invalid_argument("Button on \"" + gameObject().name() + "\": " + target.classInfo().name() +
                                    " has no operation named \"" + op + "\"");
    onClick.push_back(ButtonBinding{Ref<Behaviour>(&target), std::move(op)});
}

void Button::press() {
    if (!interactable || !isActiveAndEnabled()) return;
    // A binding may change this button's bindings (or close its popup); run a snapshot.
    std::vector<ButtonBinding> calls = onClick;
    std::function<void()> hook = onClickHook;
    const std::string where = gameObject().name();
    for (const ButtonBinding& b : calls) {
        Behaviour* target = b.target.get();
        if (!target) continue;  // its object has gone: nothing to tell
        if (!target->callOp(b.op))
            std::fprintf(stderr, "engine: Button on \"%s\": %s has no operation named \"%s\"\n",
                         where.c_str(), target->classInfo().name().c_str(), b.op.c_str());
    }
    if (hook) hook();
}

void ColumnLayout::layout() {
    GameObject* f = frame.get();
    RectTransform* box = f ? f->getComponent<RectTransform>() : nullptr;
    if (!box) return;
    int placed = 0;
    for (ObjectRef& ref : items) {
        GameObject* g = ref.get();
        RectTransform* rt = g && !g->pendingDestroy() && g->activeSelf() ? g->getComponent<RectTransform>() : nullptr;
        if (!rt) continue;
        rt->anchorMin.y = rt->anchorMax.y = 1;
        rt->anchoredPosition.y = -(firstCentre + pitch * static_cast<float>(placed++));
    }
    box->sizeDelta.y = firstCentre + pitch * static_cast<float>(std::max(0, placed - 1)) + below;
}

void SwipeArea::bind(bool towardsLeft, Behaviour& target, std::string op) {
    if (!target.classInfo().findOp(op))
        throw std::invalid_argument("SwipeArea on \"" + gameObject().name() + "\": " + target.classInfo().name() +
                                    " has no operation named \"" + op + "\"");
    (towardsLeft ? onSwipeLeft : onSwipeRight).push_back(ButtonBinding{Ref<Behaviour>(&target), std::move(op)});
}

void SwipeArea::swipe(bool towardsLeft) {
    if (!isActiveAndEnabled()) return;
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
    const float dx = (up.x - downX_) / scale, dy = (up.y - downY_) / scale;
    if (std::abs(dx) < kMinDistance || std::abs(dx) <= std::abs(dy)) return;
    swipe(dx < 0);
}

}  // namespace engine
