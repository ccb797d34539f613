#include "client/WebPage.h"

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "client/Input.h"
#include "platform/FileOutput.h"
#include "platform/World.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiService.h"

namespace client {

namespace {

// The page has one game: the world it shows, and the text the last probe answered.
struct WebPage {
    engine::World* world = nullptr;
    std::string answer;
};

WebPage& webPage() {
    static WebPage page;
    return page;
}

void copyToStorage(const std::filesystem::path& file) {
    EM_ASM({ if (Module.slStorage) Module.slStorage.replaced(UTF8ToString($0)); }, file.c_str());
}

}  // namespace

void installWebPage() { engine::setReplacedFileHook(&copyToStorage); }

void showWebPageWorld(engine::World* world) { webPage().world = world; }

}  // namespace client

// The browser went back from the page's own history entry: the back key, in the next frame's events.
extern "C" EMSCRIPTEN_KEEPALIVE void sl_web_back() {
    SDL_Event e = client::backKeyEvent();
    SDL_PushEvent(&e);
}

// {"scene":NAME,"popups":[NAME...],"time":SECONDS}, or null with no world shown yet.
extern "C" EMSCRIPTEN_KEEPALIVE const char* sl_web_state() {
    client::WebPage& page = client::webPage();
    nlohmann::json j;
    if (engine::World* w = page.world) {
        nlohmann::json popups = nlohmann::json::array();
        if (auto* ps = w->findService<engine::PopupService>())
            for (engine::Popup* p : ps->openPopups()) popups.push_back(p->gameObject().name());
        j = {{"scene", w->activeSceneName()}, {"popups", popups}, {"time", w->time().time}};
    }
    page.answer = j.dump();
    return page.answer.c_str();
}

// [x, y, width, height] in the canvas's pixels of the active object named `name` with a place on
// the screen, or null.
extern "C" EMSCRIPTEN_KEEPALIVE const char* sl_web_rect(const char* name) {
    client::WebPage& page = client::webPage();
    nlohmann::json j;
    if (engine::World* w = page.world) {
        engine::GameObject* g = name ? w->find(name) : nullptr;
        const auto* rt = g && g->activeInHierarchy() ? g->getComponent<engine::RectTransform>() : nullptr;
        if (rt) {
            const engine::Rect r = w->service<engine::UiService>().screenRect(*rt);
            j = {r.x, r.y, r.width, r.height};
        }
    }
    page.answer = j.dump();
    return page.answer.c_str();
}

#else

namespace client {

void installWebPage() {}
void showWebPageWorld(engine::World*) {}

}  // namespace client

#endif
