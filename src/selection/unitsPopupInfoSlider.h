#pragma once
// The two pages of a unit info popup.

#include <cstdint>

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace game {

/// The two pages of a unit info popup, slid by 2000 reference units.
class unitsPopupInfoSlider : public engine::ComponentImpl<unitsPopupInfoSlider, engine::Behaviour> {
public:
    static constexpr float kPageWidth = 2000;
    static constexpr float kSlideTime = 0.5f;
    int32_t index = 0;
    engine::ObjectRef pageParent;
    template <class V>
    void fields(V& v) {
        v("index", index);
        v("pageParent", pageParent);
    }
    static void describe(engine::ClassInfo::Builder<unitsPopupInfoSlider>& b);
    void leftSwipe();
    void rightSwipe();

private:
    void slide();
};

}  // namespace game
