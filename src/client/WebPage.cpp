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
#include "platform/ui/UiElements.h"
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

// {"scene":NAME,"popups":[NAME...],"time":SECONDS,"screen":[W,H]}, or null with no world shown yet.
extern "C" EMSCRIPTEN_KEEPALIVE const char* sl_web_state() {
    client::WebPage& page = client::webPage();
    nlohmann::json j;
    if (engine::World* w = page.world) {
        nlohmann::json popups = nlohmann::json::array();
        if (auto* ps = w->findService<engine::PopupService>())
            for (engine::Popup* p : ps->openPopups()) popups.push_back(p->gameObject().name());
        const auto& ui = w->service<engine::UiService>();
        j = {{"scene", w->activeSceneName()},
             {"popups", popups},
             {"time", w->time().time},
             {"screen", {ui.screenWidth(), ui.screenHeight()}}};
    }
    page.answer = j.dump();
    return page.answer.c_str();
}

// The active element named by the page's Module.slProbe.asking: {"rect":[x, y, width, height]}
// in the canvas's pixels, with "text" when it shows one; null when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* sl_web_element() {
    client::WebPage& page = client::webPage();
    const int size = EM_ASM_INT({ return lengthBytesUTF8(String(Module.slProbe.asking)) + 1; });
    std::string name(static_cast<size_t>(size), '\0');
    EM_ASM({ stringToUTF8(String(Module.slProbe.asking), $0, $1); }, name.data(), size);
    name.resize(static_cast<size_t>(size - 1));
    nlohmann::json j;
    if (engine::World* w = page.world) {
        engine::GameObject* g = w->find(name);
        const auto* rt = g && g->activeInHierarchy() ? g->getComponent<engine::RectTransform>() : nullptr;
        if (rt) {
            const engine::Rect r = w->service<engine::UiService>().screenRect(*rt);
            j["rect"] = {r.x, r.y, r.width, r.height};
            if (const auto* text = g->getComponent<engine::Text>()) j["text"] = text->text;
        }
    }
    page.answer = j.dump();
    return page.answer.c_str();
}

int client::webPageDone(int status) {
    EM_ASM({ Module.slExit = $0; }, status);
    return status;
}

#else

namespace client {

void installWebPage() {}
void showWebPageWorld(engine::World*) {}
int webPageDone(int status) { return status; }

}  // namespace client

#endif
