#pragma once
// The picture of the next campaign battlefield.

#include <vector>

#include "platform/Component.h"
#include "platform/Sprite.h"

namespace game {

/// The preview of the next campaign battlefield: picture "battleNumber" mod 8.
class seeLocation : public engine::ComponentImpl<seeLocation, engine::Behaviour> {
public:
    std::vector<engine::Sprite> images;
    void start() override;
};

}  // namespace game
