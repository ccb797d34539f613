#include "client/Input.h"

#include "battle/BattleView.h"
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

// The battle's pause control, when a battle is on, undecided, with no popup over it.
engine::Button* pauseControl(engine::World& world) {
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
            return pointer(world, e.type == SDL_MOUSEBUTTONDOWN, static_cast<float>(e.button.x) * ctx.pixelScaleX,
                           static_cast<float>(e.button.y) * ctx.pixelScaleY);
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            auto& held = world.local<PointerFinger>();
            const bool down = e.type == SDL_FINGERDOWN;
            const bool same = held.down && held.touch == e.tfinger.touchId && held.finger == e.tfinger.fingerId;
            if (down ? held.down : !same) return ClientAction::None;  // another finger than the pointer's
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
