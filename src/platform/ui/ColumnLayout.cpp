/*
 * Stacks the items that are present and active at a fixed pitch below the frame's top edge.
 */
#include "platform/ui/ColumnLayout.h"

#include <algorithm>

#include "platform/ui/RectTransform.h"

namespace engine {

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
    // With firstCentre 40, pitch 60, below 30 and three placed items this gives 190; max keeps an
    // empty column from subtracting a pitch.
    box->sizeDelta.y = firstCentre + pitch * static_cast<float>(std::max(0, placed - 1)) + below;
}

}  // namespace engine
