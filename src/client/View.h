#pragma once
// How the battlefield is seen: from above and a little from one side, as an oblique projection.
// Upright (a portrait screen) the viewer stands behind the player's base: world x runs across the
// screen and world z (the enemy at +z) runs up it, compressed. Sideways (a landscape screen) the
// viewer stands at the field's +x side: world z runs across (the player's base at the left) and
// world -x runs up. Height (y) lifts things up the screen either way. The main camera's
// orthographic size is the visible half-height in world units, so the camera fit done by the game
// (CameraScript) sets the scale of the plain views; the client's field camera sets its own.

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
    /// A view of `width` x `height` pixels at `pixelsPerUnit`, the ground point `lookAt` (x and z)
    /// drawn at the pixel `centre`; `sideways` turns it as the landscape screen shows the field.
    /// A scale of 0 or less counts as 1.
    ObliqueView(int width, int height, float pixelsPerUnit, engine::Vec2 centre, const engine::Vec3& lookAt,
                bool sideways);

    /// The pixel (origin top-left, y down) where the world point `p` is drawn.
    engine::Vec2 toScreen(const engine::Vec3& p) const {
        const float dx = p.x - camX_, dz = p.z - camZ_;
        return {cx_ + (dx * acrossX_ + dz * acrossZ_) * scale_,
                cy_ - ((dz * acrossX_ - dx * acrossZ_) * kDepthSquash + p.y * kLift) * scale_};
    }
    /// How far from the viewer the world point `p` lies along the ground, in world units (larger
    /// is farther; drawn first).
    float depthOf(const engine::Vec3& p) const { return p.z * acrossX_ - p.x * acrossZ_; }
    /// How much the world direction `d` points to the right of the screen (its ground part).
    float acrossOf(const engine::Vec3& d) const { return d.x * acrossX_ + d.z * acrossZ_; }
    /// The world direction (on the ground) that runs to the right of the screen.
    engine::Vec3 acrossDirection() const { return {acrossX_, 0, acrossZ_}; }
    /// The world direction (on the ground) that comes toward the viewer.
    engine::Vec3 nearDirection() const { return {acrossZ_, 0, -acrossX_}; }
    /// Whether the field is seen from its side (world z across the screen).
    bool sideways() const { return acrossZ_ != 0; }
    /// Pixels per world unit across.
    float pixelsPerUnit() const { return scale_; }
    /// The output width in pixels.
    int width() const { return width_; }
    /// The output height in pixels.
    int height() const { return height_; }

private:
    int width_, height_;
    float scale_, cx_, cy_, camX_, camZ_;
    // The screen's across direction in world x and z: (1, 0) upright, (0, 1) sideways.
    float acrossX_ = 1, acrossZ_ = 0;
};

}  // namespace client
