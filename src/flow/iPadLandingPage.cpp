/*
 * Lowers its object's vertical scale once at start on a tablet; the anchored position stays.
 */
#include "flow/iPadLandingPage.h"

#include "platform/World.h"
#include "flow/iPadLayout.h"

namespace game {

using tablet::onTablet;
using tablet::adjust;

void iPadLandingPage::start() {
    if (onTablet(*this)) adjust(&gameObject(), engine::Vec3{1, 0.9f, 1}, std::nullopt);
}

}  // namespace game
