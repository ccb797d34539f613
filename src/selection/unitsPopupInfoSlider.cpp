/*
 * Slides the pages' shared parent sideways: each swipe stores its page in index, and slide() turns
 * that into a target position for the tween service.
 */
#include "selection/unitsPopupInfoSlider.h"

#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/ui/RectTransform.h"

namespace game {

void unitsPopupInfoSlider::describe(engine::ClassInfo::Builder<unitsPopupInfoSlider>& b) {
    b.op("leftSwipe", &unitsPopupInfoSlider::leftSwipe).op("rightSwipe", &unitsPopupInfoSlider::rightSwipe);
}

void unitsPopupInfoSlider::leftSwipe() {
    index = 0;
    slide();
}

void unitsPopupInfoSlider::rightSwipe() {
    index = 1;
    slide();
}

void unitsPopupInfoSlider::slide() {
    engine::GameObject* pages = pageParent.get();
    auto* rt = pages ? pages->getComponent<engine::RectTransform>() : nullptr;
    if (!rt) return;
    // Index 0 gives x = 0 and index 1 gives x = -2000, so the parent moves left to bring in the
    // second page.
    world().service<engine::TweenService>().anchorPosX(*rt, -kPageWidth * static_cast<float>(index), kSlideTime);
}

}  // namespace game
