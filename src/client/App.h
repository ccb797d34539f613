#pragma once
// The client's ways to run: the window (play, from the menu scene or straight into a battle), a
// screenshot at a game time, a script of driver steps with screenshots along the way (both with
// no display needed), and the drawing benchmark.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "setup/BattleRecording.h"
#include "setup/Launch.h"

namespace engine {
class World;
class WorkerPool;
}
namespace game {
class GameContent;
}

namespace client {

struct AppOptions {
    std::optional<game::LaunchOptions> battle;  ///< straight into this battle (as battle-sim's run takes it); none: the menu
    std::string contentDir;               ///< where the texts are read from
    std::optional<std::string> model;     ///< the device model text (a tablet's gives the tablet layout)
    std::string languageFile;             ///< where the player's language is kept ("" : not kept)
    int width = 540, height = 960;       ///< window or frame size in pixels, portrait like a phone
    std::optional<std::string> screenshot;  ///< write the frame at game time `at` to this PNG and exit
    double at = 5;                        ///< game seconds for the screenshot
    int crowd = 0;                        ///< screenshot: this many units of every kind put on the field at once
    double quitAfter = 0;                 ///< close the window after this many real seconds (0: never)
    std::optional<std::string> prefsFile;  ///< the window's durable preferences (screenshots keep theirs in memory)
    std::optional<game::BattleRecording> replay;  ///< play this recorded battle first instead of `battle`
    bool firstFrameTime = false;          ///< print the time from the process's start to the window's first present
    engine::WorkerPool* workers = nullptr;  ///< the threads the battle's loops are shared by (none: the world's own)
};

/// Why there is no display to open a window on, or empty when one may be there: a missing
/// DISPLAY and WAYLAND_DISPLAY with no SDL_VIDEODRIVER chosen.
std::string missingDisplayReason();

/// Runs after each scene has loaded, before its first frame; `first` for the first scene: where
/// the sound output is installed and given the scene's clips.
using SceneHook = std::function<void(engine::World&, bool first)>;
/// Runs before each frame is drawn: where sounds made meanwhile reach their clips.
using FrameHook = std::function<void(engine::World&)>;

/// Whether SDL's renderer named `rendererName`, on the OpenGL renderer whose GL_RENDERER text is
/// `glRenderer` ("" for none), rasterizes on the CPU: then the window draws as screenshots do.
bool rasterizesOnTheCpu(std::string_view rendererName, std::string_view glRenderer);

/// Seconds since this process started (from the system's record of its start where there is
/// one, else from the start of the program's static set-up).
double secondsSinceProcessStart();

/// The game's frame: the window steps the game by this much game time, as many times as real
/// time asks (at most a few per drawn frame), so a battle runs as it runs in battle-sim.
constexpr double kFrameSeconds = 1.0 / 60.0;

/// Opens the window and plays until the player quits. Returns the exit status; with no display
/// (or no window) it says so in one line on stderr and returns 1.
int runWindow(const game::GameContent& content, const AppOptions& o, uint64_t seed, const SceneHook& onScene,
              const FrameHook& eachFrame = {});

/// Runs the first battle (or the menu scene) headless at a fixed 1/60 s step to game time `o.at`
/// (or as far as a halted game lets it within twice as many frames) and writes that frame as a
/// PNG. Returns the exit status; problems are one line on stderr.
int runScreenshot(const game::GameContent& content, const AppOptions& o, uint64_t seed);

/// The steps of battle-sim play (`steps`, already parsed with the extra step "shot PATH", which
/// writes the current frame as a PNG), headless, with the same JSON lines on stdout. Returns the
/// driver's exit status.
struct ScriptOptions {
    std::string prefs;               ///< preferences file ("": an empty store in memory)
    std::vector<std::string> sets;   ///< KEY=INT written before the menu loads
    std::vector<std::string> steps;  ///< --do texts
    std::string script;              ///< --script file
};
/// The driver's options for `s` (throws game::LaunchError for a malformed step or value).
void checkScript(const ScriptOptions& s);
int runScript(const game::GameContent& content, const AppOptions& o, const ScriptOptions& s, uint64_t seed);

/// Measures drawing with `units` units on the field and prints one JSON line
/// {"units":N,"frames":F,"ms_per_frame_p50":..,"ms_per_frame_p99":..,"cpu_ms_per_frame_p50":..,
/// "cpu_ms_per_frame_p99":..} on stdout.
int runDrawBenchCommand(const game::GameContent& content, int units, int frames, int width, int height);

}  // namespace client
