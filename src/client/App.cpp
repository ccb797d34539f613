#include "client/App.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "battle/BattleControls.h"
#include "battle/BattleView.h"
#include "client/DesktopUrlOpener.h"
#include "client/DrawBench.h"
#include "client/FieldCamera.h"
#include "client/FrameRenderer.h"
#include "client/Input.h"
#include "client/Offscreen.h"
#include "session/Session.h"
#include "content/GameContent.h"
#include "platform/Device.h"
#include "platform/FileInput.h"
#include "platform/FileOutput.h"
#include "play/Play.h"
#include "setup/LaunchArguments.h"

// Sanitizer builds check for leaks at exit (see keepLibrariesLoaded).
#if defined(__SANITIZE_ADDRESS__)
#define SL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SL_LEAK_CHECKED 1
#endif
#endif
#ifndef SL_LEAK_CHECKED
#define SL_LEAK_CHECKED 0
#endif
#if SL_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>
#endif

namespace client {

using game::Session;

namespace {

const auto kSetUpStart = std::chrono::steady_clock::now();

constexpr const char* kHeadlessHint =
    "battles run headless with battle-sim, and skirmish-lines --screenshot PATH --at SECONDS draws a frame without one";

#if SL_LEAK_CHECKED
// LeakSanitizer counts what the globals of the libraries still loaded at exit point to as held.
// The graphics driver Mesa loads for the window (the DRI driver: swrast_dri.so on Xvfb, the same
// file under other names on real hardware) is unloaded when the window's display closes, and what
// its globals held then looks leaked: a 128-byte array its one-time set-up (pthread_once) grows
// and two 56-byte blocks the array points to. No suppression can name them, as their stacks end
// in code that is gone by the report. Keeping every library loaded until exit (RTLD_NODELETE)
// leaves their globals in view, so the check still reports memory that nothing holds, ours or not.
void keepLibrariesLoaded() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && *info->dlpi_name) static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    for (const std::string& name : names) (void)dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif

// The window draws with its renderer, or, where that would rasterize on the CPU anyway, into
// `canvas` (as screenshots are drawn, pixel for pixel) and copies that onto its surface.
struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool vsync = false;
    std::unique_ptr<OffscreenTarget> canvas;
    ~Window() {
#if SL_LEAK_CHECKED
        keepLibrariesLoaded();
#endif
        canvas.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// The window's size in pixels.
void outputSize(Window& w, int& width, int& height) {
    if (w.renderer)
        SDL_GetRendererOutputSize(w.renderer, &width, &height);
    else
        SDL_GetWindowSizeInPixels(w.window, &width, &height);
}

// Whether the renderer SDL gave rasterizes on the CPU all the same (Mesa's llvmpipe under Xvfb
// or in a virtual machine).
bool rendersOnTheCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    const std::string name = info.name ? info.name : "";
    std::string gl;
    if (name.rfind("opengl", 0) == 0) {
        // The renderer's context is current once it is made.
        using GetString = const unsigned char* (*)(unsigned int);
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* text = getString ? getString(0x1F01u /* GL_RENDERER */) : nullptr;
        if (text) gl = reinterpret_cast<const char*>(text);
    }
    return rasterizesOnTheCpu(name, gl);
}

// A canvas of the window's size in pixels, copied onto the window's own surface.
bool openCanvas(Window& w) {
    // Not a texture behind the surface: that is the renderer that was just refused.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(w.window)) return false;
    int pw = 0, ph = 0;
    outputSize(w, pw, ph);
    w.canvas = std::make_unique<OffscreenTarget>(std::max(1, pw), std::max(1, ph));
    return true;
}

// Shows the frame drawn.
void present(Window& w) {
    if (!w.canvas) {
        SDL_RenderPresent(w.renderer);
        return;
    }
    w.canvas->finish();
    if (SDL_Surface* surface = SDL_GetWindowSurface(w.window)) {
        SDL_BlitSurface(w.canvas->surface(), nullptr, surface, nullptr);
        SDL_UpdateWindowSurface(w.window);
    }
}

// A hardware renderer with vsync where there is one that is not the CPU's; else our own drawing
// on the CPU into a canvas (the software renderer on the window if even that fails). A renderer
// chosen with SDL_RENDER_DRIVER is kept.
bool openWindow(Window& w, const AppOptions& o) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "skirmish-lines: cannot open a window (%s); %s\n", SDL_GetError(), kHeadlessHint);
        return false;
    }
    w.window = SDL_CreateWindow("Skirmish Lines", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w.window) {
        std::fprintf(stderr, "skirmish-lines: cannot open a window (%s); %s\n", SDL_GetError(), kHeadlessHint);
        return false;
    }
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    w.vsync = w.renderer != nullptr;
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (!(chosen && *chosen) && (!w.renderer || rendersOnTheCpu(w.renderer))) {
        if (w.renderer) SDL_DestroyRenderer(w.renderer);
        w.renderer = nullptr;
        w.vsync = false;
        if (openCanvas(w)) return true;
    }
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (!w.renderer) {
        std::fprintf(stderr, "skirmish-lines: cannot draw in the window (%s); %s\n", SDL_GetError(), kHeadlessHint);
        return false;
    }
    return true;
}

InputContext contextFor(Window& w) {
    InputContext ctx;
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(w.window, &ww, &wh);
    outputSize(w, ow, oh);
    if (ww > 0 && wh > 0 && ow > 0 && oh > 0) {
        ctx.pixelScaleX = static_cast<float>(ow) / static_cast<float>(ww);
        ctx.pixelScaleY = static_cast<float>(oh) / static_cast<float>(wh);
    }
    return ctx;
}

// Waits up to `waitMs` for an event (returning at the first), then takes every pending one;
// false once the player has asked to quit. `windowEvent` is set when the window was shown,
// exposed, resized or otherwise touched: what it showed may be gone.
// `resized` is set when the canvas must be made again at the window's new size.
bool pumpEvents(Window& w, Session& s, int waitMs, bool& windowEvent, bool& resized) {
    SDL_Event e;
    for (bool got = SDL_WaitEventTimeout(&e, std::max(0, waitMs)) != 0; got; got = SDL_PollEvent(&e) != 0) {
        if (e.type == SDL_WINDOWEVENT) windowEvent = true;
        switch (handleEvent(e, s.world(), contextFor(w))) {
            case ClientAction::Quit: return false;
            case ClientAction::Resized: {
                int ow = 0, oh = 0;
                outputSize(w, ow, oh);
                if (ow > 0 && oh > 0) {
                    s.resize(ow, oh);
                    if (w.canvas && (ow != w.canvas->width() || oh != w.canvas->height())) resized = true;
                }
                break;
            }
            case ClientAction::Faster: s.clock().faster(); break;
            case ClientAction::Slower: s.clock().slower(); break;
            case ClientAction::None: break;
        }
    }
    return !s.world().service<engine::Device>().quitRequested();
}

// One frame of the window: the game stepped by the real time since the last frame, the hooks,
// and the picture drawn and shown when it changed. Input is taken as it comes (pump), between
// frames. The desktop's loop sleeps until each frame is due; a web page's calls it from the
// browser's animation frames.
class FrameLoop {
public:
    FrameLoop(Window& w, Session& s, const AppOptions& o, SceneHook onScene, FrameHook eachFrame, bool first)
        : w_(w), s_(s), o_(o), onScene_(std::move(onScene)), eachFrame_(std::move(eachFrame)), first_(first),
          frame_(std::make_unique<FrameRenderer>(w.canvas ? w.canvas->renderer() : w.renderer)),
          freq_(SDL_GetPerformanceFrequency()), start_(SDL_GetPerformanceCounter()), last_(start_) {}

    /// Takes the input waiting (for up to `waitMs` if there is none); false once the player has
    /// asked to quit.
    bool pump(int waitMs) { return pumpEvents(w_, s_, waitMs, windowEvent_, resized_); }

    /// The frame at `now` (SDL's performance counter); false once the window is to close.
    bool frame(Uint64 now) {
        if (std::exchange(resized_, false)) {  // a canvas and the caches of its renderer, at the new size
            int ow = 0, oh = 0;
            outputSize(w_, ow, oh);
            frame_.reset();
            w_.canvas = std::make_unique<OffscreenTarget>(std::max(1, ow), std::max(1, oh));
            frame_ = std::make_unique<FrameRenderer>(w_.canvas->renderer());
        }
        const double real = static_cast<double>(now - last_) / static_cast<double>(freq_);
        last_ = now;
        const double sinceStart = static_cast<double>(now - start_) / static_cast<double>(freq_);
        if (o_.quitAfter > 0 && sinceStart >= o_.quitAfter) return false;
        s_.advance(real);  // fixed 1/60 s steps at the game speed
        if (s_.sceneChanged() && onScene_) {
            onScene_(s_.world(), first_);
            first_ = false;
        }
        if (s_.clock().speed() != shownSpeed_) {
            shownSpeed_ = s_.clock().speed();
            char title[64];
            std::snprintf(title, sizeof title, shownSpeed_ == 1 ? "Skirmish Lines" : "Skirmish Lines - speed %gx", shownSpeed_);
            SDL_SetWindowTitle(w_.window, title);
        }
        if (eachFrame_) eachFrame_(s_.world());
        // A battle that moves is drawn every frame; anything else (a menu, a halted battle) only
        // when its frame changed, and always after the window was touched.
        const double gameTime = s_.world().time().time;
        const bool moving = std::exchange(shownTime_, gameTime) != gameTime && game::BattleView::of(s_.world()).present();
        if (std::exchange(windowEvent_, false) || moving) frame_->forgetLastFrame();
        if (moving) {
            frame_->draw(s_.world(), static_cast<float>(sinceStart));
        } else if (!frame_->drawIfChanged(s_.world(), static_cast<float>(sinceStart))) {
            return true;
        }
        present(w_);
        if (std::exchange(firstPresent_, false)) {
#ifdef __EMSCRIPTEN__
            EM_ASM({ if (Module.slFirstFrame) Module.slFirstFrame(); });  // the page's cover goes
#endif
            if (o_.firstFrameTime) {
                std::printf("skirmish-lines: first frame %.3f s after the start\n", secondsSinceProcessStart());
                std::fflush(stdout);
            }
        }
        return true;
    }

private:
    Window& w_;
    Session& s_;
    const AppOptions& o_;
    SceneHook onScene_;
    FrameHook eachFrame_;
    bool first_;
    std::unique_ptr<FrameRenderer> frame_;
    const Uint64 freq_, start_;
    Uint64 last_;
    double shownSpeed_ = 1;
    bool firstPresent_ = true;
    bool windowEvent_ = true;  // nothing shown yet
    bool resized_ = false;
    double shownTime_ = -1;
};

#ifndef __EMSCRIPTEN__
// Sleeps until each frame is due, waking for input at once: the input reaches the world as it
// comes, and the game steps and draws once a 60th of a second.
void playLoop(FrameLoop& loop) {
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const auto frameTicks = static_cast<Uint64>(kFrameSeconds * static_cast<double>(freq));
    Uint64 due = SDL_GetPerformanceCounter();
    for (;;) {
        Uint64 now = SDL_GetPerformanceCounter();
        for (;;) {
            const double left = now < due ? static_cast<double>(due - now) / static_cast<double>(freq) : 0.0;
            if (!loop.pump(static_cast<int>(std::ceil(left * 1000.0)))) return;
            now = SDL_GetPerformanceCounter();
            if (now >= due) break;
        }
        // A frame late (a slow frame, a stopped process) starts the count again rather than
        // drawing the missed ones at once; the game's steps catch up on real time as before.
        due = now - due > frameTicks ? now + frameTicks : due + frameTicks;
        if (!loop.frame(now)) return;
    }
}
#endif

// What the window's game runs on: on the desktop it lives while runWindow runs; in a web page
// for the page's life.
struct WindowGame {
    Window window;
    std::optional<Session> session;
    AppOptions options;
    std::optional<FrameLoop> loop;
};

#ifdef __EMSCRIPTEN__
// One animation frame of the page. A quit from the game's own controls stops the frames and has
// the page say that the game ended.
void webFrame(void* arg) {
    FrameLoop& loop = *static_cast<WindowGame*>(arg)->loop;
    if (loop.pump(0) && loop.frame(SDL_GetPerformanceCounter())) return;
    emscripten_cancel_main_loop();
    EM_ASM({ if (Module.slEnded) Module.slEnded(); });
}
#endif

// The session's world as the options set it up, on the menu scene or in the first battle.
void begin(Session& s, const AppOptions& o, const SceneHook& onScene, bool& first) {
    // Texts and model are set before a scene starts, so the first one already runs with them.
    if (!o.contentDir.empty()) s.installTexts(o.contentDir, o.languageFile);
    if (o.model) s.setModel(*o.model);
    // A replay wins over a battle when both are given; with neither, the menu opens.
    if (o.replay)
        s.startReplay(*o.replay);
    else
        o.battle ? s.startBattle(*o.battle) : s.startMenu();
    if (s.sceneChanged() && onScene) {
        onScene(s.world(), first);
        first = false;
    }
}

}  // namespace

std::string missingDisplayReason() {
#ifdef __EMSCRIPTEN__
    return {};  // the page's canvas
#endif
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return {};
    return "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)";
}

bool rasterizesOnTheCpu(std::string_view rendererName, std::string_view glRenderer) {
    if (rendererName == "software") return true;
    if (!rendererName.starts_with("opengl")) return false;
    for (std::string_view cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"})
        if (glRenderer.find(cpu) != std::string_view::npos) return true;
    return false;
}

double secondsSinceProcessStart() {
    const double sinceSetUp = std::chrono::duration<double>(std::chrono::steady_clock::now() - kSetUpStart).count();
#ifdef __linux__
    // /proc/self/stat's 22nd field: the start in clock ticks after boot, on CLOCK_BOOTTIME.
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');  // the command name may hold spaces and parentheses
    timespec now{};
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (end != std::string::npos && ticks > 0 && ::clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
        std::istringstream fields(text.substr(end + 1));
        std::string field;
        for (int i = 3; i < 22 && fields >> field; ++i) {
        }
        unsigned long long start = 0;
        if (fields >> start) {
            const double since = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 -
                                 static_cast<double>(start) / static_cast<double>(ticks);
            if (since >= sinceSetUp - 0.02) return std::max(since, sinceSetUp);  // ticks are coarse
        }
    }
#endif
    return sinceSetUp;
}

int runWindow(const game::GameContent& content, const AppOptions& o, uint64_t seed, const SceneHook& onScene,
              const FrameHook& eachFrame) {
    if (std::string why = missingDisplayReason(); !why.empty()) {
        std::fprintf(stderr, "skirmish-lines: %s; %s\n", why.c_str(), kHeadlessHint);
        return 1;
    }
    auto game = std::make_unique<WindowGame>();
    Window& w = game->window;
    if (!openWindow(w, o)) return 1;
    int ow = o.width, oh = o.height;
    SDL_GetRendererOutputSize(w.renderer, &ow, &oh);
    game::SessionOptions so;
    so.seed = seed;
    so.width = std::max(1, ow);
    so.height = std::max(1, oh);
    so.prefsFile = o.prefsFile;  // and the history beside it
    so.workers = o.workers;
    Session& s = game->session.emplace(content, so);
    s.world().service<engine::Device>().setUrlOpener(std::make_unique<DesktopUrlOpener>());
    std::printf("skirmish-lines: seed %llu\n", static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    // The language choice lives beside the preferences; while those are kept in memory (their
    // file is not usable), so is it.
    AppOptions& opened = game->options = o;
    if (!s.world().preferences().persistent()) opened.languageFile.clear();
    bool first = true;
    try {
        begin(s, opened, onScene, first);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skirmish-lines: %s\n", e.what());
        return 1;
    }
    FrameLoop& loop = game->loop.emplace(w, s, opened, onScene, eachFrame, first);
#ifdef __EMSCRIPTEN__
    // The browser calls each frame from its animation frames (at the display's rate); this
    // returns at once and the game stays on the heap for the page's life.
    (void)loop;
    emscripten_set_main_loop_arg(webFrame, game.release(), 0, false);
#else
    playLoop(loop);
#endif
    return 0;
}

int runScreenshot(const game::GameContent& content, const AppOptions& o, uint64_t seed) {
    // Refused before the battle runs: a folder, device, FIFO or socket given as the picture, or no folder for it.
    if (auto bad = engine::unwritablePath(*o.screenshot)) {
        std::fprintf(stderr, "skirmish-lines: --screenshot: %s\n", bad->message.c_str());
        return 2;
    }
    try {
        OffscreenTarget target(o.width, o.height);
        game::SessionOptions so;
        so.seed = seed;
        so.width = o.width;
        so.height = o.height;
        so.workers = o.workers;
        Session s(content, so);
        bool first = true;
        begin(s, o, nullptr, first);
        FrameRenderer frame(target.renderer());
        // The session's own steps: a replay's presses land at their frames, at its frame time.
        const double dt = s.stepSeconds();
        if (o.crowd > 0) {
            s.step();
            game::BattleControls(s.world()).fillField(o.crowd, false);
        }
        const auto cap = static_cast<long>(std::clamp(o.at, 0.0, 1e6) / dt) * 2 + 600;  // no overflow for any --at
        long frames = 0;
        while (s.world().time().time + 1e-9 < o.at && frames < cap) {
            s.step();
            ++frames;
            // The last seconds are drawn too, as a window would, so effects the drawing times
            // itself (clouds, swirls) show their age.
            if (o.at - s.world().time().time < 3.0) frame.draw(s.world(), static_cast<float>(frames) * static_cast<float>(dt));
        }
        frame.draw(s.world(), static_cast<float>(frames) * static_cast<float>(dt));
        target.savePng(*o.screenshot);
        std::printf("skirmish-lines: wrote %s (%d x %d, game time %.2f s, seed %llu)\n", o.screenshot->c_str(),
                    o.width, o.height, s.world().time().time, static_cast<unsigned long long>(seed));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skirmish-lines: %s\n", e.what());
        return 1;
    }
}

// Prints the result as one JSON line on stdout and errors on stderr, so a caller can parse the
// output as it stands.
int runDrawBenchCommand(const game::GameContent& content, int units, int frames, int width, int height) {
    try {
        DrawBenchResult r = runDrawBench(content, units, frames, width, height);
        std::printf("{\"units\":%d,\"frames\":%d,\"ms_per_frame_p50\":%.3f,\"ms_per_frame_p99\":%.3f,"
                    "\"cpu_ms_per_frame_p50\":%.3f,\"cpu_ms_per_frame_p99\":%.3f}\n",
                    r.units, r.frames, r.msPerFrameP50, r.msPerFrameP99, r.cpuMsPerFrameP50, r.cpuMsPerFrameP99);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skirmish-lines: %s\n", e.what());
        return 1;
    }
}

namespace {

const std::vector<std::string> kScriptVerbs = {"shot", "drawtime", "view"};

game::play::PlayOptions playOptionsFor(const AppOptions& o, const ScriptOptions& s) {
    game::play::PlayOptions p = game::play::playOptions(s.prefs, s.sets, o.model.value_or(""), s.steps, s.script, kScriptVerbs);
    p.contentDir = o.contentDir;
    p.width = o.width;
    p.height = o.height;
    p.workers = o.workers;
    return p;
}

// "view ZOOM [X Z]": the battle's field seen at ZOOM (1: its width fills the screen's) with the
// ground point X, Z at the middle of the field's band (else the field's centre), held within the
// field camera's limits, as the wheel and a drag would leave it; a battle started after it starts
// from it.
std::optional<std::string> setView(engine::World& world, const std::string& arg) {
    std::istringstream words(arg);
    std::vector<std::string> parts;
    for (std::string w; words >> w;) parts.push_back(w);
    constexpr const char* usage = "view expects a zoom (a number from 0.1 to 10) and optionally a ground point X Z";
    if (parts.size() != 1 && parts.size() != 3) return usage;
    std::vector<double> v;
    for (const std::string& p : parts) {
        const std::optional<double> n = game::readNumber(p);
        if (!n || !std::isfinite(*n) || std::abs(*n) > 1000) return usage;
        v.push_back(*n);
    }
    if (v[0] < 0.1 || v[0] > 10) return usage;
    std::optional<engine::Vec2> at;
    if (v.size() == 3) at = engine::Vec2{static_cast<float>(v[1]), static_cast<float>(v[2])};
    world.local<FieldCamera>().set(static_cast<float>(v[0]), at);
    return std::nullopt;
}

// "drawtime N": draws the current screen N times (the world does not move) and prints the
// drawing time per frame as one JSON line, so the menus' drawing cost can be measured where
// the walk has got to.
std::optional<std::string> drawTime(FrameRenderer& frame, OffscreenTarget& target, engine::World& world,
                                    const std::string& arg) {
    const std::optional<int64_t> count = game::readWholeNumber(arg);
    if (!count || *count < 1 || *count > 100000) return "drawtime expects a frame count from 1 to 100000";
    const long n = static_cast<long>(*count);
    std::vector<double> ms;
    const auto t = static_cast<float>(world.time().unscaledTime);
    for (long i = 0; i < n; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        frame.draw(world, t + static_cast<float>(i) / 60.0f);
        target.finish();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double p) { return ms[std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())))]; };
    std::printf("{\"drawtime\":%ld,\"ms_per_frame_p50\":%.3f,\"ms_per_frame_p99\":%.3f}\n", n, at(0.5), at(0.99));
    std::fflush(stdout);
    return std::nullopt;
}

}  // namespace

// Builds the options only to throw them away; a script that cannot be turned into options shows up
// as an exception for the caller to handle.
void checkScript(const ScriptOptions& s) { playOptionsFor(AppOptions{}, s); }

int runScript(const game::GameContent& content, const AppOptions& o, const ScriptOptions& s, uint64_t seed) {
    try {
        game::play::PlayOptions p = playOptionsFor(o, s);
        p.seed = seed;
        p.replay = o.replay;  // the steps start in the recorded battle
        OffscreenTarget target(o.width, o.height);
        FrameRenderer frame(target.renderer());
        p.custom = [&](engine::World& world, const game::play::PlayStep& step) -> std::optional<std::string> {
            if (step.op == "drawtime") return drawTime(frame, target, world, step.arg);
            if (step.op == "view") {
                if (auto refused = setView(world, step.arg)) return refused;
                // Drawn until every unit has its sprite at the new size, as a window shows it a
                // moment after a zoom (a frame makes a few and scales the others' old ones).
                for (int i = 0; i < 100; ++i) {
                    const uint64_t made = frame.spriteCache().made();
                    frame.draw(world, static_cast<float>(world.time().unscaledTime));
                    if (frame.spriteCache().made() - made < static_cast<uint64_t>(BattleDrawer::kSpritesMadePerFrame)) break;
                }
                return std::nullopt;
            }
            // "shot PATH": the frame as the window would show it now.
            frame.draw(world, static_cast<float>(world.time().unscaledTime));
            try {
                target.savePng(step.arg);
            } catch (const std::exception& e) {
                return std::string(e.what());
            }
            return std::nullopt;
        };
        return game::play::runPlay(content, p, std::cout);
    } catch (const game::LaunchError& e) {
        std::fprintf(stderr, "skirmish-lines: %s\n", game::oneLine(e.message).c_str());
        return 2;
    } catch (const std::exception& e) {
        // The last resort: every input the steps read is refused where it is read, so this is a
        // fault of ours; still one line, and saying that the run stopped.
        std::fprintf(stderr, "skirmish-lines: the run of steps stopped on an unexpected error: %s\n",
                     game::oneLine(engine::jsonErrorText(e)).c_str());
        return 1;
    }
}

}  // namespace client
