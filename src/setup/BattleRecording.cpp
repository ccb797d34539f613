/*
 * Turns recorded battles into JSON and back, and keeps a capped list of them in one file. Both
 * loadRecording, which reads one chosen battle, and BattleHistory::load, which reads the whole
 * list, check the nesting of the raw bytes before parsing and then hand battles to
 * recordingFromJson, which throws RecordingError at the first thing wrong. loadRecording lets that
 * error reach its caller, while the history keeps the readable entries and warns. The constructor
 * settles persistent_ and target_, and these later decide whether and where add and save write.
 */
#include "setup/BattleRecording.h"

#include "platform/FileInput.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <variant>

#include "platform/FileOutput.h"
#include "setup/LaunchArguments.h"

namespace game {

namespace fs = std::filesystem;
using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace {

// Written on each battle and on the history around them. recordingFromJson accepts this exact
// number only, so raising it makes recordings already on disk unreadable.
constexpr int kVersion = 1;

// Being noreturn lets the readers below use a value right after testing it, with no else branch:
// field dereferences its iterator on the strength of this.
[[noreturn]] void bad(const std::string& where, const std::string& what) { throw RecordingError{where + ": " + what}; }

// The reference points into `j`, so it must not outlive it. A `j` that is not an object has no
// members to find and is reported as lacking the name.
const json& field(const json& j, const char* name, const std::string& where) {
    auto it = j.find(name);
    if (it == j.end()) bad(where, std::string("no \"") + name + "\"");
    return *it;
}

std::string text(const json& j, const char* name, const std::string& where) {
    const json& v = field(j, name, where);
    if (!v.is_string()) bad(where, std::string("\"") + name + "\" is not text");
    return v.get<std::string>();
}

// Reads an integer within lo to hi, both included; `hi` must not be negative, as it is compared as
// unsigned too.
int64_t whole(const json& j, const char* name, const std::string& where, int64_t lo, int64_t hi) {
    const json& v = field(j, name, where);
    // The unsigned test comes first because a huge value would wrap when read as int64_t: 2^64 - 1
    // would become -1 and pass for "location", whose lowest value is -1.
    if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(hi)) ||
        v.get<int64_t>() < lo || v.get<int64_t>() > hi)
        bad(where, std::string("\"") + name + "\" is not a whole number from " + std::to_string(lo) + " to " +
                       std::to_string(hi));
    return v.get<int64_t>();
}

// A history file's mark; any other "kind" (text or not) is read as a single recording, which
// then says what is wrong with it.
bool isHistory(const json& j) {
    if (!j.is_object()) return false;
    auto it = j.find("kind");
    // get_ref throws on a value of another type, so is_string has to be asked before it.
    return it != j.end() && it->is_string() && it->get_ref<const std::string&>() == "history";
}

// A recording to play again launches as the options would: a campaign battle past the last one
// cannot be played (a history may still list it, as the window recorded it).
BattleRecording playable(BattleRecording r, const std::string& where) {
    if (r.launch.mode == UiState::campaign && r.launch.battle > kMaxBattleNumber)
        bad(where, "campaign battle " + std::to_string(r.launch.battle) + " is past the last one (" +
                       std::to_string(kMaxBattleNumber) + ")");
    return r;
}

}  // namespace

// ordered_json writes the keys in the order they are set here. Whatever is added or renamed must
// be matched in recordingFromJson, which looks the fields up by these names.
ojson recordingToJson(const BattleRecording& r) {
    ojson presses = ojson::array();
    for (const LinePress& p : r.presses) presses.push_back({{"frame", p.frame}, {"line", p.line}});
    ojson j;
    j["kind"] = "battle";
    j["version"] = kVersion;
    j["date"] = r.date;
    j["mode"] = launchModeName(r.launch.mode);
    j["location"] = r.launch.location;
    j["player"] = r.launch.player;
    j["enemy"] = r.launch.enemy;
    j["battle"] = r.launch.battle;
    j["tutorial"] = r.launch.tutorial;
    j["seed"] = r.seed;
    j["dt"] = r.dt;
    j["presses"] = presses;
    // A battle without a winner is written as null, which recordingFromJson reads back as an empty
    // optional.
    j["result"] = {{"player_army", r.playerArmy},
                   {"enemy_army", r.enemyArmy},
                   {"winner", r.winner ? ojson(*r.winner) : ojson(nullptr)},
                   {"time", r.time},
                   {"frames", r.frames}};
    j["summary"] = r.summary;
    return j;
}

// Kind and version are checked before the rest, so a foreign file is refused as such and not for
// some missing field. "result" and "summary" may be absent; the other fields are required.
BattleRecording recordingFromJson(const json& j, const std::string& where) {
    if (!j.is_object()) bad(where, "not a recorded battle (expected a JSON object)");
    if (text(j, "kind", where) != "battle") bad(where, "not a recorded battle");
    if (whole(j, "version", where, 1, 1000) != kVersion) bad(where, "a recording of another version");
    BattleRecording r;
    r.date = text(j, "date", where);
    try {
        // A LaunchError is rethrown through bad, here and at the end, so callers have one error
        // type to catch and the message names the recording.
        r.launch.mode = launchModeNamed(text(j, "mode", where));
    } catch (const LaunchError& e) {
        bad(where, e.message);
    }
    // The wide bounds on the launch numbers mainly keep the casts to int lossless. The tighter
    // ranges depend on the mode and are left to validateLaunch; -1 passes here, and still passes
    // there for a random battle without armies.
    r.launch.location = static_cast<int>(whole(j, "location", where, -1, 1000000));
    r.launch.player = text(j, "player", where);
    r.launch.enemy = text(j, "enemy", where);
    r.launch.battle = static_cast<int>(whole(j, "battle", where, 0, 1000000000));
    r.launch.tutorial = static_cast<int>(whole(j, "tutorial", where, 0, 1000));
    // Not read with whole, whose int64_t limit would refuse seeds from 2^63 up. The parser stores
    // a non-negative integer as unsigned, so this one test turns away negative numbers and
    // fractions.
    const json& seed = field(j, "seed", where);
    if (!seed.is_number_unsigned()) bad(where, "\"seed\" is not a whole number from 0");
    r.seed = seed.get<uint64_t>();
    const json& dt = field(j, "dt", where);
    // The programs step battles at 0.001 to 0.25 s a frame; a shorter one would never end.
    if (!dt.is_number() || !(dt.get<double>() >= kMinDt && dt.get<double>() <= kMaxDt))
        bad(where, "\"dt\" is not a frame time from 0.001 to 0.25 seconds");
    r.dt = dt.get<double>();
    const json& presses = field(j, "presses", where);
    if (!presses.is_array()) bad(where, "\"presses\" is not a list");
    for (size_t i = 0; i < presses.size(); ++i) {
        // Presses are counted from 1 in messages, while history entries are counted from 0.
        const std::string at = where + ", press " + std::to_string(i + 1);
        if (!presses[i].is_object()) bad(at, "not an object");
        LinePress p{static_cast<uint64_t>(whole(presses[i], "frame", at, 0, int64_t{1} << 40)),
                    static_cast<int>(whole(presses[i], "line", at, 0, 4))};
        // Presses must be in frame order, but several may share a frame: 10, 10, 12 is accepted,
        // and 10, 9 is refused at press 2.
        if (!r.presses.empty() && p.frame < r.presses.back().frame) bad(at, "comes before the press ahead of it");
        r.presses.push_back(p);
    }
    // Without a result the armies stay empty, the winner unset, and time and frames 0. A result
    // that is present must be complete.
    if (auto it = j.find("result"); it != j.end()) {
        const json& res = *it;
        const std::string at = where + ", result";
        if (!res.is_object()) bad(at, "not an object");
        r.playerArmy = text(res, "player_army", at);
        r.enemyArmy = text(res, "enemy_army", at);
        const json& w = field(res, "winner", at);
        if (w.is_string() && (w == "player" || w == "enemy")) r.winner = w.get<std::string>();
        else if (!w.is_null()) bad(at, "\"winner\" is neither player, enemy nor null");
        const json& t = field(res, "time", at);
        if (!t.is_number()) bad(at, "\"time\" is not a number");
        r.time = t.get<double>();
        r.frames = static_cast<uint64_t>(whole(res, "frames", at, 0, int64_t{1} << 40));
    }
    // A summary that is not text is passed over, not refused; nothing else here depends on it.
    if (auto it = j.find("summary"); it != j.end() && it->is_string()) r.summary = it->get<std::string>();
    try {
        // Comes last because the rules for a mode look at several launch fields together, so all
        // of them must be filled in.
        validateLaunch(r.launch);
    } catch (const LaunchError& e) {
        bad(where, e.message);
    }
    return r;
}

BattleRecording loadRecording(const fs::path& file, int entry) {
    const std::string where = file.string();
    engine::FileRead read = engine::readRegularFile(file, kMaxRecordingBytes);
    if (read.status == engine::FileRead::Status::absent) bad(where, "does not exist");
    if (read.status != engine::FileRead::Status::ok) bad(where, read.problem);
    if (auto deep = engine::jsonNestingProblem(read.bytes)) bad(where, *deep);
    json j;
    try {
        j = json::parse(read.bytes);
    } catch (const json::exception& e) {
        bad(where, "is not JSON (" + engine::jsonErrorText(e) + ")");
    }
    if (isHistory(j)) {
        const json& entries = field(j, "entries", where);
        if (!entries.is_array() || entries.empty()) bad(where, "a history with no battles");
        // The file is limited to kMaxRecordingBytes, 16 MiB, so the number of entries fits an int.
        const auto n = static_cast<int>(entries.size());
        if (entry < -n || entry >= n)
            bad(where, "has no entry " + std::to_string(entry) + " (it holds " + std::to_string(n) + ", 0 to " +
                           std::to_string(n - 1) + ", or -1 for the newest)");
        // With three entries, -1 becomes 2 and -3 becomes 0, while 3 and -4 were refused above.
        // Messages then name the counted-up index, not the negative one.
        const int at = entry < 0 ? n + entry : entry;
        const std::string entryWhere = where + ", entry " + std::to_string(at);
        // Only the chosen entry is read, so a damaged neighbour does not stop this battle from
        // being replayed.
        return playable(recordingFromJson(entries[static_cast<size_t>(at)], entryWhere), entryWhere);
    }
    // A single recording is its own only entry: the oldest and the newest.
    if (entry != 0 && entry != -1)
        bad(where, "is one recorded battle, not a history, so it has no entry " + std::to_string(entry) +
                       " (0 or -1 is the battle)");
    return playable(recordingFromJson(j, where), where);
}

std::string utcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    // gmtime_r fills the caller's own tm, where gmtime would use a shared one. The text takes 20
    // characters and its terminator, which fits the buffer.
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

fs::path BattleHistory::besidePreferences(const fs::path& preferencesFile) {
    // A bare file name has an empty parent path, which gives "history.json" in the working
    // directory.
    return preferencesFile.parent_path() / "history.json";
}

// The initializers read file_, as `file` has already been moved from. This relies on file_ being
// declared before target_ and persistent_ in the class.
BattleHistory::BattleHistory(fs::path file, std::ostream& warnings)
    : file_(std::move(file)), target_(file_), warnings_(&warnings), persistent_(!file_.empty()) {
    if (persistent_) load();
}

// The empty path makes persistent_ false, so load is skipped and save returns before touching the
// disk.
BattleHistory BattleHistory::inMemory(std::ostream& warnings) { return BattleHistory({}, warnings); }

void BattleHistory::keepInMemory(const std::string& problem) {
    persistent_ = false;
    *warnings_ << "history: " << file_.string() << " " << problem
               << "; battles are kept in memory only and nothing there is changed\n";
}

// Ends in one of three ways: memory only with the file left alone, an empty history ready to be
// saved, or the readable entries loaded. Damage found on the way is collected in `problem` and
// dealt with at the end.
void BattleHistory::load() {
    // Only a regular file is ours: a device, FIFO, socket or folder given as the file is left alone.
    if (auto kind = engine::nonRegularKind(file_)) {
        keepInMemory("is " + *kind + ", not a regular file");
        return;
    }
    // A link is followed: loads, damaged copies and saves use the file it leads to.
    auto resolved = engine::writableTarget(file_);
    if (auto* e = std::get_if<engine::FileError>(&resolved)) {
        keepInMemory("cannot be followed (" + e->message + ")");
        return;
    }
    target_ = std::get<fs::path>(resolved);
    std::string problem;
    std::vector<BattleRecording> loaded;
    {
        engine::FileRead read = engine::readRegularFile(target_, kMaxRecordingBytes);
        // No file yet is no problem: persistent_ stays true and the first save creates it.
        if (read.status == engine::FileRead::Status::absent) return;
        // Here the contents were never judged, so the file is not treated as damaged or moved. Any
        // other status but ok goes on as damage, with no entries.
        if (read.status == engine::FileRead::Status::notRegular || read.status == engine::FileRead::Status::failed) {
            keepInMemory(read.problem);
            return;
        }
        auto deep = read.status == engine::FileRead::Status::ok ? engine::jsonNestingProblem(read.bytes) : std::nullopt;
        if (read.status != engine::FileRead::Status::ok) {
            problem = read.problem;
        } else if (deep) {
            problem = *deep;
        } else {
            try {
                json j = json::parse(read.bytes);
                // contains is asked first because `j` is not const, and [] would insert a null
                // under a missing key.
                if (!isHistory(j) || !j.contains("entries") || !j["entries"].is_array())
                    throw RecordingError{"is not a battle history"};
                const json& entries = j["entries"];
                for (size_t i = 0; i < entries.size(); ++i) {
                    // The try sits inside the loop so that one bad entry costs only itself. If
                    // entry 1 of three lacks its seed, entries 0 and 2 are loaded and the warning
                    // says: has a damaged entry 1: no "seed". Later damage is not listed.
                    try {
                        loaded.push_back(recordingFromJson(entries[i], "entry " + std::to_string(i)));
                    } catch (const RecordingError& e) {
                        if (problem.empty()) problem = "has a damaged " + e.message;
                    }
                }
            } catch (const json::exception& e) {
                problem = "is not JSON (" + engine::jsonErrorText(e) + ")";
            } catch (const RecordingError& e) {
                problem = e.message;
            }
        }
    }
    // The newest entries are at the end, so the front is dropped: of 130, the first 30 go. The
    // size test also keeps the subtraction from reaching before the beginning.
    if (loaded.size() > kMaxEntries) loaded.erase(loaded.begin(), loaded.end() - kMaxEntries);
    // Set before the damage is handled, so the readable entries survive whether or not the file
    // can be moved.
    entries_ = std::move(loaded);
    if (problem.empty()) return;
    // Keep the damaged file as it is; the readable entries carry on.
    std::string error;
    const std::string named = target_ == file_ ? file_.string() : file_.string() + " (" + target_.string() + ")";
    // After a successful move persistent_ stays true, but nothing is written yet: the readable
    // entries reach a new file with the next save.
    if (auto aside = engine::moveAside(target_, error)) {
        *warnings_ << "history: " << named << " " << problem << "; kept it as " << aside->string() << " and kept "
                   << entries_.size() << " readable entries\n";
    } else {
        // Saving would destroy the only copy of the old battles, so stay off the disk.
        persistent_ = false;
        *warnings_ << "history: " << named << " " << problem << " and could not be moved aside (" << error
                   << "); battles are kept in memory only\n";
    }
}

bool BattleHistory::add(BattleRecording r) {
    entries_.push_back(std::move(r));
    // The list held at most kMaxEntries before, so this drops one entry at most.
    if (entries_.size() > kMaxEntries) entries_.erase(entries_.begin(), entries_.end() - kMaxEntries);
    return save();
}

bool BattleHistory::save() {
    if (!persistent_) return false;  // in memory only: the load said why, once
    ojson entries = ojson::array();
    for (const BattleRecording& r : entries_) entries.push_back(recordingToJson(r));
    const std::string bytes = ojson{{"kind", "history"}, {"version", kVersion}, {"entries", entries}}.dump(1) + "\n";
    std::error_code ec;
    // A bare file name has no parent path; "." gives create_directories a real folder to work on.
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    fs::create_directories(folder, ec);
    if (ec) {
        *warnings_ << "history: cannot make the folder " << folder.string() << " (" << ec.message() << ")\n";
        return false;
    }
    // The writer returns an error or nothing, so a value here means failure. entries_ is
    // untouched, and the next save writes the full list again.
    if (auto failure = writer_(target_, bytes)) {
        *warnings_ << "history: " << failure->message << "; the battle stays unsaved until the next save\n";
        return false;
    }
    return true;
}

}  // namespace game
