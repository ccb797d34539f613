#pragma once
// How the battlefield is seen: from above and a little from the player's side, as an oblique
// projection. World x runs across the screen; world z (the depth axis, the enemy at +z) runs up
// the screen, compressed; height (y) lifts things up the screen. The main camera's orthographic
// size is the visible half-height in world units, so the camera fit done by the game (CameraScript)
// sets the scale.

#include "platform/Math.h"
#include "platform/ui/RectTransform.h"

namespace engine {
class World;
}

namespace client {

class ObliqueView {
public:
    /// Screen height taken by one world unit of depth, relative to one unit across.
    static constexpr float kDepthSquash = 0.8f;
    /// Screen height taken by one world unit of height, relative to one unit across.
    static constexpr float kLift = 0.6f;

    /// A view of `width` x `height` pixels showing `orthographicSize` world units above and below
    /// its centre, centred on the ground under `cameraPosition` (x and z). A size of 0 or less counts as 1.
    ObliqueView(int width, int height, float orthographicSize, const engine::Vec3& cameraPosition);
    /// The same view drawn into the band of the screen from pixel row `top` to `bottom` (the part
    /// the UI leaves free): `orthographicSize` is the visible half-height of that band, and the
    /// camera's ground point sits at the band's centre. The output stays `width` x `height`.
    ObliqueView(int width, int height, float top, float bottom, float orthographicSize,
                const engine::Vec3& cameraPosition);
    /// The view through `world`'s main camera on its screen (engine::Screen); a default camera
    /// (size 5 at the origin) when the scene has none.
    static ObliqueView of(engine::World& world);

    /// The pixel (origin top-left, y down) where the world point `p` is drawn.
    engine::Vec2 toScreen(const engine::Vec3& p) const {
        return {cx_ + (p.x - camX_) * scale_, cy_ - ((p.z - camZ_) * kDepthSquash + p.y * kLift) * scale_};
    }
    /// Pixels per world unit across.
    float pixelsPerUnit() const { return scale_; }
    /// The output width in pixels.
    int width() const { return width_; }
    /// The output height in pixels.
    int height() const { return height_; }

private:
    int width_, height_;
    float scale_, cx_, cy_, camX_, camZ_;
};

}  // namespace client
