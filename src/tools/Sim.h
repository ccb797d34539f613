#pragma once
// The headless battle simulator behind the battle-sim tool: runs the real battle scene at a
// fixed frame delta and reports what happened as JSON. No window, no sound card.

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
#include "setup/UnitsData.h"

namespace engine {
class World;
class WorkerPool;
}

namespace game {
class GameContent;
struct BattleEvent;
}

namespace game::sim {

/// A bad command-line argument: the tool prints it and exits with status 2.
using ArgumentError = LaunchError;
using game::ArmyLine;

/// Parses "kind:count,kind:count" (see parseArmySpec). Throws ArgumentError.
inline std::vector<ArmyLine> parseSpec(std::string_view spec, std::string_view what) { return parseArmySpec(spec, what); }

/// Who presses the player's line widgets during a battle, beside the --select presses.
enum class PlayerPolicy {
    none,        ///< nobody: the active line deploys until it is spent, then the first line left
    roundRobin,  ///< after each unit the next line, one unit per line in turn, as the enemy commander does
};
/// "none" or "round-robin"; ArgumentError naming `option` otherwise.
PlayerPolicy playerPolicyNamed(std::string_view name, std::string_view option);
std::string_view policyName(PlayerPolicy p);

/// A battle to run: which battle (the launch options), and how to run it.
struct RunOptions : LaunchOptions {
    std::optional<uint64_t> seed;
    double dt = 1.0 / 60.0;
    double maxTime = 900;
    std::optional<uint64_t> frameLimit;  ///< also stop after this many frames (a replay ends where its recording did)
    std::vector<std::pair<double, int>> selects;  ///< game time, player line
    std::vector<std::pair<uint64_t, int>> presses;  ///< frames stepped before the press, player line
    std::optional<BattleRecording> replaying;  ///< play this recording again (its launch, seed, frame time, presses)
    PlayerPolicy playerPolicy = PlayerPolicy::none;
    bool events = false;
    std::optional<std::string> prefsPath;
    std::optional<std::string> timeline;  ///< FILE.png or FILE.json: the battle's timeline
    std::optional<std::string> replay;    ///< play this recorded battle (a recording or a history file)
    int replayEntry = -1;                 ///< which history entry (-1: the newest)
    std::optional<std::string> record;    ///< write the battle's recording here
    std::optional<std::string> history;   ///< add the battle's recording to this history file
    engine::WorkerPool* workers = nullptr;  ///< the threads the battle's world shares its loops on (none: its own)
};

/// Checks options that CLI parsing cannot (throws ArgumentError).
void validate(const RunOptions& o);

/// Runs one battle; writes events (when asked) and the summary line to `out`.
void runBattle(const GameContent& content, const RunOptions& o, std::ostream& out);

/// What one battle came to.
struct BattleResult {
    uint64_t seed = 0;
    std::optional<bool> playerWon;  ///< none when the battle had not ended at the time cap
    double gameOverTime = 0;
    uint64_t frames = 0;
    int deployed[2] = {0, 0};  ///< enemy, player
    int losses[2] = {0, 0};    ///< deaths on each side (enemy, player)
    std::vector<std::pair<uint64_t, int>> pressed;  ///< the line presses made, with the frames before them
    std::string playerArmy, enemyArmy;              ///< the armies as fought, "kind:count,..."
    std::string summary;       ///< the summary line runBattle prints
};
/// Runs one battle in a world of its own, telling `listener` (when set) every battle event.
BattleResult simulateBattle(const GameContent& content, const RunOptions& o,
                            const std::function<void(const BattleEvent&)>& listener = {});

/// The catalogue as a JSON array, one entry per kind in catalogue order.
void printCatalogue(const GameContent& content, std::ostream& out);

struct ArmyOptions {
    std::optional<int> battle;
    bool random = false;
    uint64_t seed = 1;
};
/// A campaign army (or a random-mode army) as one JSON object.
void printArmy(const GameContent& content, const ArmyOptions& o, std::ostream& out);

struct BenchOptions {
    int perSide = 500;
    double seconds = 20;
    uint64_t seed = 1;
    /// Battlefield by name; empty: the second battlefield while it holds perSide units a side,
    /// else the roomiest one.
    std::string field;
    /// Game seconds over which the units are placed, a share every frame, as deployers place
    /// theirs one at a time; 0 places every unit on the first frame.
    double spread = 0.5;
    /// Also report each stage of the frame (physics, updates, routines, navigation...): the median
    /// and the mean of its time over the measured frames.
    bool phases = false;
    /// The kind of every unit, by name (empty: the first kind of the catalogue).
    std::string kind;
    engine::WorkerPool* workers = nullptr;  ///< the threads the world shares its loops on (none: its own)
};
/// Places perSide melee units per side (over `spread`) and measures the frame cost once all are
/// placed.
void runBench(const GameContent& content, const BenchOptions& o, std::ostream& out);

}  // namespace game::sim
