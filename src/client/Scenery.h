#pragma once
// The battlefield's fixed parts: the ground, the obstacles and the two home bases, each
// environment in its own look. The look comes from the renderer's material name, which is
// "<theme>_ground" or "<theme>_obstacle" (meadow, river, desert, snow, forest, stone, lava,
// harbour); an unknown theme gets plain shaded shapes in the material's colour.

#include <string_view>

#include "client/Geometry.h"
#include "client/View.h"
#include "platform/GameObject.h"
#include "platform/Rendering.h"

namespace client {

/// The theme part of a material name: the text before the last '_' ("meadow" of "meadow_ground").
std::string_view themeOf(std::string_view materialName);

/// Fills the whole view with the colour around the battlefield (a darker `ground`).
void drawBackdrop(TriangleBatch& batch, const ObliqueView& view, Rgba ground);

/// The ground box `ground` (its position is the centre, its scale the full size) with its
/// theme's surface marks; `time` (game seconds) moves water and lava.
void drawGround(TriangleBatch& batch, const ObliqueView& view, const engine::GameObject& ground,
                const engine::Renderer& look, float time);

/// Whether the obstacle lies flat on the ground in its theme's look (water, lava), so that it is
/// drawn under everything that stands rather than sorted among them.
bool isFlatObstacle(const engine::Renderer& look);

/// An obstacle box (position at its centre, scale its size, turned about y) in its theme's shape:
/// rocks, water, adobe, ice, trees, walls, lava pools, crates.
void drawObstacle(TriangleBatch& batch, const ObliqueView& view, const engine::GameObject& box,
                  const engine::Renderer& look, float time);

/// A home base at `base`'s position: a small fort with a flag in `color` (the side's colour).
void drawBase(TriangleBatch& batch, const ObliqueView& view, const engine::GameObject& base, Rgba color,
              float time);

}  // namespace client
