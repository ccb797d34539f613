#pragma once
// Tablet layout: what the behaviours that rescale and move parts of the screens, once, when the
// device model text names a tablet of the "iPad" line (the test is case-sensitive), share.

#include <optional>
#include <string_view>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace game {

/// Whether the device model text names a tablet ("iPad" anywhere in it, case-sensitive).
bool isTabletModel(std::string_view model);

namespace tablet {

/// Whether the behaviour's world runs on a tablet.
bool onTablet(const engine::Behaviour& b);
/// Sets the scale and, when given, the anchored position of an element (an object without a
/// rectangle keeps its position).
void adjust(engine::GameObject* g, std::optional<engine::Vec3> scale, std::optional<engine::Vec2> anchored);

}  // namespace tablet

}  // namespace game
