#pragma once
// Fits the main camera to the screen and the battlefield.

#include "platform/Component.h"

namespace game {

/// Fits the main camera to the screen so the battlefield area stays visible, and centres it
/// between the two home bases.
class CameraScript : public engine::ComponentImpl<CameraScript, engine::Behaviour> {
public:
    float xSize = 13;
    float ySize = 34.5f;
    void start() override;
    /// The orthographic size for a screen of `width` x `height` pixels.
    static float fitSize(float xSize, float ySize, float width, float height);
};

}  // namespace game
