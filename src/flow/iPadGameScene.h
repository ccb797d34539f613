#pragma once
// Tablet layout: decoration kept only on a tablet.

#include "platform/Component.h"

namespace game {

/// Tablet-only decoration: removes its own object on any other device.
class iPadGameScene : public engine::ComponentImpl<iPadGameScene, engine::Behaviour> {
public:
    void start() override;
};

}  // namespace game
