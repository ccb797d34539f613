/*
 * Decides from the device's model text whether the tablet layout applies, and gives the layout
 * behaviours one way to set an element's scale and position.
 */
#include "flow/iPadLayout.h"

#include <optional>

#include "platform/Device.h"
#include "platform/World.h"
#include "platform/ui/RectTransform.h"

namespace game {

namespace tablet {

bool onTablet(const engine::Behaviour& b) { return isTabletModel(b.world().service<engine::Device>().model()); }

// A null object is skipped, so callers can pass a child or reference lookup straight in; an empty
// optional leaves that property as it is.
void adjust(engine::GameObject* g, std::optional<engine::Vec3> scale, std::optional<engine::Vec2> anchored) {
    if (!g) return;
    if (scale) g->setLocalScale(*scale);
    if (anchored)
        if (auto* rt = g->getComponent<engine::RectTransform>()) rt->anchoredPosition = *anchored;
}

}  // namespace tablet

bool isTabletModel(std::string_view model) { return model.find("iPad") != std::string_view::npos; }

}  // namespace game
