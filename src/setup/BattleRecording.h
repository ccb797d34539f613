#pragma once
// A recorded battle: how it was launched (mode, battlefield, armies, seed, frame time) and the
// player's line presses with the frame they came before. Battles are deterministic, so this is
// enough to play the battle again exactly. The history keeps the latest recordings in one file
// beside the preferences, replaced whole on every save like the preferences store.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/FileOutput.h"
#include "setup/Launch.h"
#include "platform/World.h"

namespace game {

struct LinePress {
    uint64_t frame = 0;  ///< frames stepped before the press
    int line = 0;        ///< the player's line widget, 0 to 4
    bool operator==(const LinePress&) const = default;
};

struct BattleRecording {
    LaunchOptions launch;
    uint64_t seed = 0;
    double dt = 1.0 / 60.0;  ///< the fixed frame time the battle was stepped with
    std::vector<LinePress> presses;
    // What came of it (for the history list, and to check a replay against).
    std::string date;                   ///< UTC, ISO 8601 ("2026-12-23T22:40:00Z")
    std::string playerArmy, enemyArmy;  ///< the armies as fought, "kind:count,..." (random battles draw them)
    std::optional<std::string> winner;  ///< "player" or "enemy"; none when the battle did not end
    double time = 0;                    ///< game time of the end (or of the last frame)
    uint64_t frames = 0;
    std::string summary;  ///< the battle's summary line, when the recorder made one
};

/// A recording that cannot be read; the message names the file or entry and what is wrong.
struct RecordingError {
    std::string message;
};

nlohmann::ordered_json recordingToJson(const BattleRecording& r);
/// Reads one recording; `where` names it in messages. Throws RecordingError.
BattleRecording recordingFromJson(const nlohmann::json& j, const std::string& where);

/// Reads a file holding either one recording or a history; `entry` picks a history entry
/// (0 = the oldest, -1 = the newest; a single recording is entry 0 and -1, and refuses any other). Throws RecordingError.
BattleRecording loadRecording(const std::filesystem::path& file, int entry = -1);

/// Now, as ISO 8601 UTC.
std::string utcNow();

/// The largest recording or history file read (a hundred long battles fit many times over).
inline constexpr size_t kMaxRecordingBytes = 16u << 20;

class BattleHistory {
public:
    static constexpr size_t kMaxEntries = 100;
    /// The history file beside a preferences file.
    static std::filesystem::path besidePreferences(const std::filesystem::path& preferencesFile);

    /// History kept in `file`, loaded now if present. A damaged regular file is moved aside to
    /// <name>.damaged-<N> and the history starts with its readable entries. Anything at `file` that
    /// is not a regular file (a folder, device, FIFO, socket, or a link to one of them or to nothing)
    /// is never opened, renamed or written: the history is kept in memory. A link to a regular file
    /// is followed. Problems are reported as one line each on `warnings` (which must outlive the
    /// history). An empty `file` is a history kept in memory by choice, quietly.
    explicit BattleHistory(std::filesystem::path file, std::ostream& warnings = std::cerr);
    /// A history that never touches the disk (beside preferences that are kept in memory).
    static BattleHistory inMemory(std::ostream& warnings = std::cerr);

    /// How the file is replaced: engine::replaceFileAtomically, or a stand-in (a full disk in tests).
    using Writer = std::function<std::optional<engine::FileError>(const std::filesystem::path&, std::string_view)>;
    void setWriter(Writer w) { writer_ = std::move(w); }

    /// Oldest first; at most kMaxEntries.
    const std::vector<BattleRecording>& entries() const { return entries_; }
    const std::filesystem::path& path() const { return file_; }
    /// False for a history kept in memory (by choice, or because its file is not usable).
    bool persistent() const { return persistent_; }

    /// Appends `r` (dropping the oldest beyond kMaxEntries) and saves. False when the file could
    /// not be written (warned): the entry is kept in memory and the next save writes it; false too,
    /// quietly, for a history kept in memory.
    bool add(BattleRecording r);
    /// Writes the entries to the file (creating its folder). False on failure (warned); the old
    /// file is then untouched.
    bool save();

private:
    void load();
    void keepInMemory(const std::string& problem);
    std::filesystem::path file_;
    std::filesystem::path target_;  // where saves go: `file_`, or the file it linked to at load
    std::ostream* warnings_;
    bool persistent_;
    std::vector<BattleRecording> entries_;
    Writer writer_ = engine::replaceFileAtomically;
};

/// What the history screen reads and asks for in a running world: the driver's history (none:
/// battles are not kept) and the entry the player chose to replay, which the driver starts
/// between frames.
class HistoryDesk : public engine::Service {
public:
    explicit HistoryDesk(engine::World&) {}
    BattleHistory* history = nullptr;
    std::optional<BattleRecording> replayAsked;
};

}  // namespace game
