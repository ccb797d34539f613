/*
 * Applies fixed scales and anchored positions to the panel's parts once at start, and only on a
 * tablet. Children are addressed by index, so reordering them in the scene gives the values to
 * other parts.
 */
#include "flow/iPadStageSelectionPanel.h"

#include "platform/World.h"
#include "platform/ui/RectTransform.h"
#include "flow/iPadLayout.h"

namespace game {

using tablet::onTablet;
using tablet::adjust;

void iPadStageSelectionPanel::start() {
    if (!onTablet(*this)) return;
    engine::GameObject& g = gameObject();
    // These are absolute values, not offsets, so the result does not depend on where the scene
    // placed the part.
    adjust(g.child(0), engine::Vec3{0.9f, 0.8f, 1}, engine::Vec2{0, -20});
    adjust(g.child(1), engine::Vec3{1, 0.9f, 1}, engine::Vec2{0, 400});
    adjust(g.child(3), engine::Vec3{1, 0.9f, 1}, std::nullopt);
    adjust(g.child(4), engine::Vec3{1, 0.9f, 1}, engine::Vec2{0, -60});
    adjust(g.child(5), std::nullopt, engine::Vec2{29.5f, -200});
    adjust(staticObj.get(), engine::Vec3{1, 0.9f, 1}, engine::Vec2{0, -35});
    adjust(handObj.get(), std::nullopt, engine::Vec2{450, -750});
}

}  // namespace game
