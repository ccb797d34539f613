#pragma once
// Driving the whole game headless from the menu scene through the same pointer events as the
// window: the steps of a script, and the run that reports every step and event as a JSON line.
// battle-sim play and the desktop client's scripted runs (--do, --script) both go through it, on
// the session the window runs (session/Session.h).

#include <cstdint>
#include <functional>
#include <iosfwd>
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

namespace game::play {

/// One step of a play script.
struct PlayStep {
    enum class Kind { press, hold, back, wait, focus, until, battle, snapshot, custom };
    Kind kind = Kind::snapshot;
    std::string text;  ///< the step as written, for the output
    std::string op, arg;
    double seconds = 0;
    bool hasSeconds = false;
    bool on = true;    ///< focus
    std::string cond;  ///< until: "scene", "state", "popup" or "game_over"
    std::string value;
    std::vector<std::pair<double, int>> presses;  ///< battle: seconds into the battle, player line
};

/// Parses one step; throws LaunchError naming `where` ("--do 3", "script.txt:7"). A step whose
/// verb is one of `extraVerbs` (a program's own steps, such as the window's "shot PATH") is a
/// custom step: `op` is the verb and `arg` the rest of the line.
PlayStep parsePlayStep(std::string_view text, std::string_view where, const std::vector<std::string>& extraVerbs = {});
/// The steps of a script file: one a line, `#` starts a comment, blank lines skipped. Throws
/// LaunchError for an unreadable file or a malformed step (naming file and line).
std::vector<PlayStep> readPlayScript(const std::string& path, const std::vector<std::string>& extraVerbs = {});

struct PlayOptions {
    std::optional<std::string> prefsPath;                 ///< without: an empty store in memory
    std::vector<std::pair<std::string, int32_t>> sets;    ///< keys written before the menu loads
    uint64_t seed = 1;
    double dt = 1.0 / 60.0;
    engine::WorkerPool* workers = nullptr;  ///< the threads the world shares its loops on (none: its own)
    std::optional<std::string> model;                     ///< the device model text
    std::string contentDir;                               ///< where the texts are read from
    std::vector<PlayStep> steps;
    std::optional<BattleRecording> replay;                ///< start in this recorded battle, not on the home screen
    int width = 540, height = 960;                        ///< the screen the controls are laid out on
    double battleLimit = 900;                             ///< game seconds a `battle` step runs at most
    /// Runs a custom step in the running world; a text is the reason it was refused.
    std::function<std::optional<std::string>(engine::World&, const PlayStep&)> custom;
};

/// Play options from the command line's texts (throws LaunchError): KEY=INT pairs, the steps
/// of --do or of the script file (exactly one of the two must be given).
PlayOptions playOptions(const std::string& prefs, const std::vector<std::string>& sets,
                        const std::string& model, const std::vector<std::string>& steps, const std::string& script,
                        const std::vector<std::string>& extraVerbs = {});

/// Runs the game from the menu scene through the steps, one JSON line per step and per event.
/// Returns 0 when every step ran, 3 when one failed (the run stops there). Throws ContentError
/// (std::runtime_error) when the texts cannot be read.
int runPlay(const GameContent& content, const PlayOptions& o, std::ostream& out);

}  // namespace game::play
