/*
 * Destroys its own object at start unless the device model names a tablet.
 */
#include "flow/iPadGameScene.h"

#include "platform/World.h"
#include "flow/iPadLayout.h"

namespace game {

using tablet::onTablet;

void iPadGameScene::start() {
    if (!onTablet(*this)) world().destroy(gameObject());
}

}  // namespace game
