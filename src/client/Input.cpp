#include "client/Input.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "battle/BattleView.h"
#include "client/FieldCamera.h"
#include "platform/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/World.h"
#include "platform/ui/UiService.h"

namespace client {

namespace {

// The finger that is the UI's pointer while it is down (a world's own: each session's fingers).
struct PointerFinger {
    bool down = false;
    SDL_TouchID touch = 0;
    SDL_FingerID finger = 0;
};

ClientAction pointer(engine::World& world, bool down, float x, float y) {
    auto& ui = world.service<engine::UiService>();
    down ? ui.pointerDown(x, y) : ui.pointerUp(x, y);
    return ClientAction::None;
}

// --- the field's gestures ---------------------------------------------------------------------
// In a battle with no popup or page over it, a drag pans the field and two fingers pinch it (zoom about
// their middle, pan with it); the wheel zooms about the pointer. A press that turns into a drag or
// a pinch presses nothing: the UI's press is called off as the gesture begins.

struct Finger {
    SDL_TouchID touch;
    SDL_FingerID id;
    engine::Vec2 at;
};

// What the pointer and the fingers on the field are doing (a world's own, as the pointer finger).
struct FieldGestures {
    bool mouseDown = false;
    engine::Vec2 mouseFrom, mouseAt;
    std::vector<Finger> fingers;  // the first two down, in the order they came
    engine::Vec2 touchFrom;       // where the first finger came down
    bool dragging = false;        // the press has become a drag or a pinch
    bool tapped = false;          // a tap on the bare field ended at `tapAt`, `tapTime`
    engine::Vec2 tapAt;
    Uint32 tapTime = 0;
};

// A second tap (or click) on the bare field soon after the first, near it: the view goes back to
// the first one, as Home does.
constexpr Uint32 kDoubleTapMs = 350;
constexpr float kDoubleTapPixels = 40;

bool onBareField(engine::World& world, engine::Vec2 at) {
    return world.service<engine::UiService>().hitTest(at.x, at.y) == nullptr;
}

// Whether the field takes gestures now: a battle drawn (its camera fitted) with no popup over it
// and no full-screen page (a tutorial's, the paused status) shown on it.
FieldCamera* liveField(engine::World& world) {
    if (world.activeSceneName() != "Game" || engine::Popup::current(world)) return nullptr;
    const game::BattleView& view = game::BattleView::of(world);
    if (!view.present() || view.covered()) return nullptr;
    auto& cam = world.local<FieldCamera>();
    return cam.fitted() ? &cam : nullptr;
}

float distance(engine::Vec2 a, engine::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
engine::Vec2 middle(engine::Vec2 a, engine::Vec2 b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// The press in progress becomes a drag: the UI forgets it, unclicked.
void startDragging(engine::World& world, FieldGestures& g, engine::Vec2 at) {
    if (g.dragging) return;
    g.dragging = true;
    world.service<engine::UiService>().pointerCancel(at.x, at.y);
}

void mouseGesture(const SDL_Event& e, engine::World& world, const InputContext& ctx) {
    auto& g = world.local<FieldGestures>();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool wasDragging = g.dragging;
            g.mouseDown = e.type == SDL_MOUSEBUTTONDOWN;
            g.mouseFrom = g.mouseAt = {static_cast<float>(e.button.x) * ctx.pixelScaleX,
                                       static_cast<float>(e.button.y) * ctx.pixelScaleY};
            if (g.fingers.empty()) g.dragging = false;
            if (!g.mouseDown && !wasDragging && e.button.clicks >= 2 && onBareField(world, g.mouseAt))
                if (FieldCamera* cam = liveField(world)) cam->reset();
            return;
        }
        case SDL_MOUSEMOTION: {
            const engine::Vec2 at{static_cast<float>(e.motion.x) * ctx.pixelScaleX,
                                  static_cast<float>(e.motion.y) * ctx.pixelScaleY};
            const engine::Vec2 last = std::exchange(g.mouseAt, at);
            FieldCamera* cam = liveField(world);
            if (!cam || !g.mouseDown || !(e.motion.state & SDL_BUTTON_LMASK)) return;
            if (!g.dragging && distance(at, g.mouseFrom) < kDragPixels * ctx.pixelScaleX) return;
            startDragging(world, g, at);
            cam->panBy({at.x - last.x, at.y - last.y});
            return;
        }
        case SDL_MOUSEWHEEL: {
            FieldCamera* cam = liveField(world);
            if (!cam) return;
            float notches = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            const engine::Vec2 at{static_cast<float>(e.wheel.mouseX) * ctx.pixelScaleX,
                                  static_cast<float>(e.wheel.mouseY) * ctx.pixelScaleY};
            cam->zoomAt(at, std::pow(kZoomPerNotch, std::clamp(notches, -5.0f, 5.0f)));
            return;
        }
        default: return;
    }
}

void fingerGesture(const SDL_Event& e, engine::World& world) {
    auto& g = world.local<FieldGestures>();
    auto& ui = world.service<engine::UiService>();
    const engine::Vec2 at{e.tfinger.x * static_cast<float>(ui.screenWidth()),
                          e.tfinger.y * static_cast<float>(ui.screenHeight())};
    auto it = std::find_if(g.fingers.begin(), g.fingers.end(), [&](const Finger& f) {
        return f.touch == e.tfinger.touchId && f.id == e.tfinger.fingerId;
    });
    switch (e.type) {
        case SDL_FINGERDOWN:
            if (it != g.fingers.end() || g.fingers.size() == 2) return;
            if (g.fingers.empty()) {
                g.touchFrom = at;
                g.dragging = false;
            }
            g.fingers.push_back({e.tfinger.touchId, e.tfinger.fingerId, at});
            // A second finger makes a pinch, never a tap of the first.
            if (g.fingers.size() == 2 && liveField(world)) startDragging(world, g, g.fingers.front().at);
            return;
        case SDL_FINGERUP: {
            if (it == g.fingers.end()) return;
            g.fingers.erase(it);
            if (!g.fingers.empty()) return;
            const bool tap = !g.dragging && onBareField(world, at);
            g.dragging = false;
            if (!tap) {
                g.tapped = false;
                return;
            }
            if (g.tapped && e.tfinger.timestamp - g.tapTime <= kDoubleTapMs && distance(at, g.tapAt) <= kDoubleTapPixels) {
                g.tapped = false;
                if (FieldCamera* cam = liveField(world)) cam->reset();
                return;
            }
            g.tapped = true;
            g.tapAt = at;
            g.tapTime = e.tfinger.timestamp;
            return;
        }
        case SDL_FINGERMOTION: {
            if (it == g.fingers.end()) return;
            FieldCamera* cam = liveField(world);
            if (g.fingers.size() == 2) {
                const engine::Vec2 a0 = g.fingers[0].at, b0 = g.fingers[1].at;
                it->at = at;
                const engine::Vec2 a1 = g.fingers[0].at, b1 = g.fingers[1].at;
                if (!cam) return;
                startDragging(world, g, a1);
                const engine::Vec2 m0 = middle(a0, b0), m1 = middle(a1, b1);
                cam->panBy({m1.x - m0.x, m1.y - m0.y});
                const float d0 = distance(a0, b0), d1 = distance(a1, b1);
                if (d0 > 1 && d1 > 1) cam->zoomAt(m1, d1 / d0);
                return;
            }
            const engine::Vec2 last = std::exchange(it->at, at);
            if (!cam || (!g.dragging && distance(at, g.touchFrom) < kTouchDragPixels)) return;
            startDragging(world, g, at);
            cam->panBy({at.x - last.x, at.y - last.y});
            return;
        }
        default: return;
    }
}

// The battle's pause control, when a battle is on, undecided, with no popup over it.
engine::Button* pauseControl(engine::World& world) {
    // The scene is tested before the battle view is asked for, so outside "Game" the view isn't
    // touched. A null result lets Escape go on to the back key.
    if (world.activeSceneName() != "Game" || engine::Popup::current(world)) return nullptr;
    if (game::BattleView::of(world).over()) return nullptr;
    engine::GameObject* g = world.find("Pause");
    auto* b = g && g->activeInHierarchy() ? g->getComponent<engine::Button>() : nullptr;
    return b && b->interactable ? b : nullptr;
}

ClientAction key(const SDL_KeyboardEvent& k, engine::World& world) {
    if (k.repeat) return ClientAction::None;
    switch (k.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
        case SDLK_p:
            if (engine::Button* pause = pauseControl(world)) {
                pause->press();
                return ClientAction::None;
            }
            if (k.keysym.sym != SDLK_p) world.input().backKeyDown = true;
            return ClientAction::None;
        case SDLK_HOME:  // the battle's field back to its first view
            if (FieldCamera* cam = liveField(world)) cam->reset();
            return ClientAction::None;
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS:
        case SDLK_RIGHTBRACKET: return ClientAction::Faster;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
        case SDLK_LEFTBRACKET: return ClientAction::Slower;
        default: return ClientAction::None;
    }
}

ClientAction window(const SDL_WindowEvent& w, engine::World& world) {
    auto& device = world.service<engine::Device>();
    switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: device.setFocus(false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: device.setFocus(true); break;
        case SDL_WINDOWEVENT_MINIMIZED: device.setPaused(true); break;
        case SDL_WINDOWEVENT_RESTORED: device.setPaused(false); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: return ClientAction::Resized;
        default: break;
    }
    return ClientAction::None;
}

}  // namespace

ClientAction handleEvent(const SDL_Event& e, engine::World& world, const InputContext& ctx) {
    switch (e.type) {
        case SDL_QUIT: return ClientAction::Quit;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return ClientAction::None;
            mouseGesture(e, world, ctx);
            return pointer(world, e.type == SDL_MOUSEBUTTONDOWN, static_cast<float>(e.button.x) * ctx.pixelScaleX,
                           static_cast<float>(e.button.y) * ctx.pixelScaleY);
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
            if (e.type == SDL_MOUSEMOTION ? e.motion.which == SDL_TOUCH_MOUSEID : e.wheel.which == SDL_TOUCH_MOUSEID)
                return ClientAction::None;
            mouseGesture(e, world, ctx);
            return ClientAction::None;
        case SDL_FINGERMOTION: fingerGesture(e, world); return ClientAction::None;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            const bool down = e.type == SDL_FINGERDOWN;
            // A finger put down while others drag or pinch the field joins the gesture: it is not
            // the pointer even when the one that was has come up meanwhile.
            const auto& gesture = world.local<FieldGestures>();
            const bool joins = down && gesture.dragging && !gesture.fingers.empty();
            fingerGesture(e, world);
            auto& held = world.local<PointerFinger>();
            const bool same = held.down && held.touch == e.tfinger.touchId && held.finger == e.tfinger.fingerId;
            if (joins || (down ? held.down : !same)) return ClientAction::None;  // another finger than the pointer's
            held = PointerFinger{down, e.tfinger.touchId, e.tfinger.fingerId};
            auto& ui = world.service<engine::UiService>();
            return pointer(world, down, e.tfinger.x * static_cast<float>(ui.screenWidth()),
                           e.tfinger.y * static_cast<float>(ui.screenHeight()));
        }
        case SDL_KEYDOWN: return key(e.key, world);
        case SDL_WINDOWEVENT: return window(e.window, world);
        default: return ClientAction::None;
    }
}

SDL_Event backKeyEvent() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    return e;
}

}  // namespace client
