/*
 * Turns a camera or a pixel scale into the numbers that the projection in toScreen works with:
 * pixels per world unit, the pixel at the view's centre and the ground point drawn there. Height
 * alone sets the scale of the camera views, so a wider screen shows more of the field at its
 * sides. The camera's own height is not used.
 */
#include "client/View.h"

#include "platform/Rendering.h"
#include "platform/World.h"

namespace client {

ObliqueView::ObliqueView(int width, int height, float orthographicSize, const engine::Vec3& cameraPosition)
    : width_(width),
      height_(height),
      scale_(static_cast<float>(height) * 0.5f / (orthographicSize > 0 ? orthographicSize : 1.0f)),
      cx_(static_cast<float>(width) * 0.5f),
      cy_(static_cast<float>(height) * 0.5f),
      camX_(cameraPosition.x),
      camZ_(cameraPosition.z) {}

ObliqueView::ObliqueView(int width, int height, float top, float bottom, float orthographicSize,
                         const engine::Vec3& cameraPosition)
    : ObliqueView(width, height, orthographicSize, cameraPosition) {
    // Replaces the full-screen values set by the delegated constructor. With a band from row 100
    // to 900 and a size of 5, the scale is 800 * 0.5 / 5 = 80 pixels a unit and the centre is row
    // 500.
    scale_ = (bottom - top) * 0.5f / (orthographicSize > 0 ? orthographicSize : 1.0f);
    cy_ = (top + bottom) * 0.5f;
}

ObliqueView::ObliqueView(int width, int height, float pixelsPerUnit, engine::Vec2 centre, const engine::Vec3& lookAt,
                         bool sideways)
    : width_(width),
      height_(height),
      scale_(pixelsPerUnit > 0 ? pixelsPerUnit : 1.0f),
      cx_(centre.x),
      cy_(centre.y),
      camX_(lookAt.x),
      camZ_(lookAt.z),
      acrossX_(sideways ? 0.0f : 1.0f),
      acrossZ_(sideways ? 1.0f : 0.0f) {}

ObliqueView ObliqueView::of(engine::World& world) {
    const engine::Screen& screen = engine::Screen::of(world);
    const engine::Camera* cam = engine::Camera::main(world);
    if (!cam) return ObliqueView(screen.width(), screen.height(), 5.0f, {});
    return ObliqueView(screen.width(), screen.height(), cam->orthographicSize, cam->gameObject().position());
}

}  // namespace client
