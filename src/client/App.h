#pragma once
// The client's three ways to run: the window (play), a screenshot at a game time (no display
// needed), and the drawing benchmark.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "setup/BattleRecording.h"
#include "setup/Launch.h"

namespace engine {
class World;
}
namespace game {
class GameContent;
}

namespace client {

struct AppOptions {
    game::LaunchOptions battle;        ///< the first battle, as battle-sim's run takes it (mode random by default)
    int width = 540, height = 960;       ///< window or frame size in pixels, portrait like a phone
    std::optional<std::string> screenshot;  ///< write the frame at game time `at` to this PNG and exit
    double at = 5;                        ///< game seconds for the screenshot
    int crowd = 0;                        ///< screenshot: this many units of every kind put on the field at once
    double quitAfter = 0;                 ///< close the window after this many real seconds (0: never)
    std::optional<std::string> prefsFile;  ///< the window's durable preferences (screenshots keep theirs in memory)
    std::optional<game::BattleRecording> replay;  ///< play this recorded battle first instead of `battle`
};

/// Why there is no display to open a window on, or empty when one may be there: a missing
/// DISPLAY and WAYLAND_DISPLAY with no SDL_VIDEODRIVER chosen.
std::string missingDisplayReason();

/// Runs after each battle scene has loaded, before its first frame, with the count of battles so
/// far (1 for the first): where the sound output is installed and given the scene's clips.
using BattleHook = std::function<void(engine::World&, int battle)>;

/// Opens the window and plays battles until the player quits. Returns the exit status; with no
/// display (or no window) it says so in one line on stderr and returns 1.
int runWindow(const game::GameContent& content, const AppOptions& o, uint64_t seed, const BattleHook& onBattle);

/// Runs the first battle headless at a fixed 1/60 s step to game time `o.at` (or as far as a
/// halted battle lets it within twice as many frames) and writes that frame as a PNG. Returns
/// the exit status; problems are one line on stderr.
int runScreenshot(const game::GameContent& content, const AppOptions& o, uint64_t seed);

/// Measures drawing with `units` units on the field and prints one JSON line
/// {"units":N,"frames":F,"ms_per_frame_p50":..,"ms_per_frame_p99":..} on stdout.
int runDrawBenchCommand(const game::GameContent& content, int units, int frames, int width, int height);

}  // namespace client
