/*
 * Lets the web page look into the running game and act on it: it finds a UI element by name, tells
 * whether a tap would reach it, and reports the scene, popups and screen as JSON. The page's calls
 * work on the world last given to showWebPageWorld and answer null without one. Each JSON answer
 * is kept in one shared string, so it holds only until the next probe. The element search is built
 * everywhere, while outside the web build the page functions do nothing or pass their argument
 * through.
 */
#include "client/WebPage.h"

#include <string_view>
#include <vector>

#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerReceiver.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiService.h"

namespace client {

namespace {

// Lists a parent before its children, depth first, which decides the match shownElement prefers
// when several objects fit.
void allObjects(engine::GameObject& g, std::vector<engine::GameObject*>& out) {
    out.push_back(&g);
    for (engine::GameObject* c : g.children()) allObjects(*c, out);
}

// Whether `g` is named `path`'s last name with its parents named by the ones before ("Slot/Count").
bool namedBy(const engine::GameObject& g, std::string_view path) {
    const engine::GameObject* at = &g;
    for (;;) {
        const size_t cut = path.rfind('/');
        const std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
        // Compares from the end of the path upward: for "Slot/Count" the object must be Count and
        // its parent Slot, whatever stands above them. A path longer than the chain of parents
        // runs into null and fails.
        if (!at || at->name() != last) return false;
        if (cut == std::string_view::npos) return true;
        path = path.substr(0, cut);
        at = at->parent();
    }
}

}  // namespace

// Tests the centre of the element only, so one covered there counts as out of reach even if an
// edge is free. An element with neither a Button nor a PointerReceiver is never reached.
bool tapReaches(engine::World& w, engine::GameObject& g) {
    const auto* rt = g.getComponent<engine::RectTransform>();
    if (!rt || !g.activeInHierarchy()) return false;
    auto& ui = w.service<engine::UiService>();
    const engine::Vec2 c = ui.screenRect(*rt).center();
    engine::GameObject* handler = ui.hitTest(c.x, c.y);
    // The hit may be a label or image inside a button, so the tap is credited to the nearest
    // object at or above it that handles one.
    while (handler && !handler->getComponent<engine::Button>() && !handler->getComponent<engine::PointerReceiver>())
        handler = handler->parent();
    return handler == &g;
}

// Returns the first match a tap reaches, else the first covered match, else null. Tap reach comes
// first because several objects on show can share a name.
engine::GameObject* shownElement(engine::World& w, const std::string& name) {
    std::vector<engine::GameObject*> all;
    for (engine::GameObject* r : w.rootObjects()) allObjects(*r, all);
    engine::GameObject* covered = nullptr;
    for (engine::GameObject* g : all) {
        // Callers rely on the RectTransform check: sl_web_element dereferences that component
        // without testing it.
        if (g->pendingDestroy() || !g->activeInHierarchy() || !g->getComponent<engine::RectTransform>()) continue;
        bool named = namedBy(*g, name);
        // A button also answers to the operation one of its click bindings runs, so it can be
        // found without knowing its object name.
        if (const auto* b = g->getComponent<engine::Button>())
            for (const engine::ButtonBinding& bind : b->onClick) named = named || bind.op == name;
        if (!named) continue;
        if (tapReaches(w, *g)) return g;
        if (!covered) covered = g;
    }
    return covered;
}

}  // namespace client

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "client/Input.h"
#include "platform/FileOutput.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiElements.h"
#include "platform/ui/UiService.h"

namespace client {

namespace {

// The page has one game: the world it shows, and the text the last probe answered.
struct WebPage {
    // Not owned. The probes dereference it, so it must be replaced or set to null before the world
    // goes away.
    engine::World* world = nullptr;
    // Owns the characters whose pointer the probes return; a local string would be gone by the
    // time the page reads them.
    std::string answer;
};

WebPage& webPage() {
    static WebPage page;
    return page;
}

// Passes on the path of a replaced file, and does nothing while the page has no slStorage.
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
    // A default json value is null, so without a world the answer is the text "null".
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

// The element on show that the page's Module.slProbe.asking names (shownElement):
// {"rect":[x, y, width, height], "reachable":BOOL} in the canvas's pixels, with "text" when it
// shows one; null when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* sl_web_element() {
    client::WebPage& page = client::webPage();
    // Counts UTF-8 bytes plus one for the terminator that stringToUTF8 writes: "Slot/Count" needs
    // 11.
    const int size = EM_ASM_INT({ return lengthBytesUTF8(String(Module.slProbe.asking)) + 1; });
    std::string name(static_cast<size_t>(size), '\0');
    EM_ASM({ stringToUTF8(String(Module.slProbe.asking), $0, $1); }, name.data(), size);
    // Drops the terminator, which would otherwise count as part of the name and make every
    // comparison fail.
    name.resize(static_cast<size_t>(size - 1));
    nlohmann::json j;
    if (engine::World* w = page.world) {
        if (engine::GameObject* g = client::shownElement(*w, name)) {
            const engine::Rect r = w->service<engine::UiService>().screenRect(*g->getComponent<engine::RectTransform>());
            j["rect"] = {r.x, r.y, r.width, r.height};
            // Asked again because shownElement may have fallen back to a covered element.
            j["reachable"] = client::tapReaches(*w, *g);
            if (const auto* text = g->getComponent<engine::Text>()) j["text"] = text->text;
        }
    }
    page.answer = j.dump();
    return page.answer.c_str();
}

// Leaves the exit status where the page can read it and hands it back unchanged, so a caller can
// return the result directly.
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
