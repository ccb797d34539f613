/*
 * Shrinks its own object once at start on a tablet and leaves the anchored position untouched.
 */
#include "flow/iPadButtonSelection.h"

#include "platform/World.h"
#include "flow/iPadLayout.h"

namespace game {

using tablet::onTablet;
using tablet::adjust;

void iPadButtonSelection::start() {
    if (onTablet(*this)) adjust(&gameObject(), engine::Vec3{0.75f, 0.75f, 1}, std::nullopt);
}

}  // namespace game
