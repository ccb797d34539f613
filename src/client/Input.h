#pragma once
// SDL events into the engine: pointer presses and releases (mouse and touch) to the UI service
// in pixels, Escape and a phone's back key (SDLK_AC_BACK) to the frame's back key (during a
// battle with no popup open they press the battle's pause control instead, since the battle
// itself has no back key), window focus and minimising to the device's focus and pause state
// (which halt the battle through the battle manager). The window loop and the tests feed events
// through the same function.
//
// Touch: the first finger down is the UI's pointer until it comes up; fingers put down while it
// is down are not (they pinch and pan the battle's view), so a tap presses once and a second
// finger never presses what it lands on.
//
// The battle's field (FieldCamera): in a battle with no popup over it, the mouse or the first
// finger dragged further than a few pixels pans the field, two fingers pinch it and the wheel
// zooms it about the pointer. A press that becomes a drag or a pinch clicks nothing, so a tap of
// a line widget presses it and a drag that starts on one only pans. A double tap or double click
// on the bare field (no control under it) goes back to the first view, as Home does.

#include <SDL.h>

namespace engine {
class World;
}

namespace client {

/// How far (pixels) a pressed mouse moves before its press becomes a drag of the battle's field.
constexpr float kDragPixels = 10;
/// The same for a finger, which wobbles more.
constexpr float kTouchDragPixels = 16;
/// The zoom of one notch of the mouse wheel.
constexpr float kZoomPerNotch = 1.15f;

/// What an event asks of the client itself, beyond what it passed to the world.
enum class ClientAction {
    None,     ///< nothing more (the world may have taken it)
    Quit,     ///< close the client (the window's close control; the game quits through its device)
    Resized,  ///< the window's size changed: give the engine the new size
    Faster,   ///< the next game speed up (+, ] or the speed control)
    Slower,   ///< the next game speed down (- or [)
};

/// How events are read at the moment.
struct InputContext {
    /// Output pixels per window coordinate (above 1 on high-density screens).
    float pixelScaleX = 1, pixelScaleY = 1;
};

/// Feeds `e` to `world` (UiService pointer events, FrameInput::backKeyDown, Device focus and
/// pause) and says what else it asks for. Mouse events that SDL makes up from touches are
/// ignored: the touch itself is delivered. Key repeats are ignored.
ClientAction handleEvent(const SDL_Event& e, engine::World& world, const InputContext& ctx);

/// The key press a phone's back key or gesture makes (a browser's history going back, say):
/// SDLK_AC_BACK down, as SDL's own back key arrives.
SDL_Event backKeyEvent();

}  // namespace client
