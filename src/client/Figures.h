#pragma once
// The 22 unit kinds as little procedural figures: a body shape, a weapon, headgear and colours per
// kind, posed from the unit's animation state, with the side's colour on its team markers.
// Figures are drawn upright (as cut-outs facing the viewer's side), so they read at a glance from
// the tilted view; a dying unit falls over, a winner jumps.

#include <cstdint>
#include <string_view>

#include "client/Geometry.h"
#include "platform/ui/RectTransform.h"

namespace engine {
class Animator;
}
namespace game {
enum class UnitPose : uint8_t;
}

namespace client {

/// Unit kinds the client can draw, in catalogue id order.
inline constexpr int kKindCount = 22;

/// The kind (catalogue id, 0 to 21) a renderer mesh names ("karate", "twoHanded"...), or -1.
int kindOfMesh(std::string_view mesh);

/// What a figure is doing.
struct Pose {
    enum class Action { Idle, Run, Walk, Attack, Block, Die, Win, Crouch };
    Action action = Action::Idle;
    float cycle = 0;     ///< clip cycles played (looping actions use its fraction)
    float progress = 0;  ///< 0 to 1 through a one-shot action (attack, die); 1 once it is over
};

/// The pose for an animation state ("Running", "Walk", "Idle", "Attacking", "Block", "Die", "Win",
/// "Crouch"; anything else stands idle) after `stateTime` seconds of a clip `clipLength` long.
Pose poseFor(std::string_view state, float stateTime, float clipLength);
/// The same for a unit's pose as the battle names it.
Pose poseFor(game::UnitPose state, float stateTime, float clipLength);
/// The pose an animator shows now; idle without one.
Pose poseOf(const engine::Animator* animator);
/// `pose` moved to the nearest of a few frames per action (about a dozen per cycle or swing;
/// one for still poses), so that figures can be drawn once per frame and reused.
Pose quantized(const Pose& pose);
/// A small number naming the frame of a quantized pose within its action (0 to 63).
int frameIndex(const Pose& pose);

/// The colours of one figure on the field.
struct FigureStyle {
    Rgba body{200, 200, 200, 255};  ///< the kind's own colour (its renderer's material)
    Rgba markers[3] = {};           ///< colours of its team markers, first one over the head
    int markerCount = 0;            ///< 0 to 3
    bool frozen = false;            ///< tinted icy blue, wrapped in ice
    Rgba outline{0, 0, 0, 0};       ///< drawn around the whole figure when opaque (the side's colour)
    float flash = 0;                ///< 0 to 1: washed towards white (just hit)
};

/// The clothing colour of a kind, one no other kind shares (0 to 21; grey for others).
Rgba kindColor(int kind);

/// Draws a figure of `kind` (0 to 21; others draw nothing) with its feet at `feet` (pixels),
/// `height` pixels tall standing, facing right when `facingRight`. A frozen style tints the
/// colours; the ice around it is drawFrozenShell's.
void drawFigure(TriangleBatch& batch, int kind, Vec2 feet, float height, bool facingRight, const Pose& pose,
                const FigureStyle& style);
/// The translucent block of ice around a frozen figure drawn with the same feet and height.
void drawFrozenShell(TriangleBatch& batch, int kind, Vec2 feet, float height, bool facingRight);

/// The kind's icon filling `rect` (pixels): the figure in `body` colour standing on a pale disc,
/// every colour multiplied by `tint`.
void drawKindIcon(TriangleBatch& batch, int kind, const engine::Rect& rect, Rgba body, Rgba tint);

}  // namespace client
