// Recorded battles and battle histories as the programs read them. The input is the file:
// - given to --replay, it is read for its newest, oldest and second entry (a single recording
//   for each), and a short recording that reads is played as `battle-sim run --replay` plays it;
// - kept as the history beside the preferences (or --history), it is loaded as the window and
//   `run --history` load it, and a battle is added to it.
// Reading either returns a recording that writes and reads back the same, or refuses with one
// line that starts with the file's path (then the entry or the press); the replay ends in a
// summary or the refusals the program catches (the recording's own battle, a battle gone
// otherwise). A history that loads whole keeps its file and saves and reloads the same entries;
// one that does not is kept aside byte for byte with one warning. Anything else (another
// exception, a crash, a sanitizer report, a hang) is a finding.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzFiles.h"
#include "content/GameContent.h"
#include "setup/BattleRecording.h"
#include "tools/Sim.h"

namespace fs = std::filesystem;

namespace {

const game::GameContent& content() {
    static const std::unique_ptr<game::GameContent> c = game::GameContent::load(SL_CONTENT_DIR);
    return *c;
}

std::string written(const game::BattleRecording& r) { return game::recordingToJson(r).dump(); }

bool oneLine(const std::string& s) { return !s.empty() && s.find('\n') == std::string::npos; }

void readAsReplay(const fs::path& file) {
    // A replay runs as many frames as were recorded (or to --max-time without a result): only
    // recordings of up to 1200 frames are played, so that each input stays short.
    bool readable = false;
    for (const int entry : {-1, 0, 1}) {
        try {
            const game::BattleRecording r = game::loadRecording(file, entry);
            const std::string once = written(r);
            if (written(game::recordingFromJson(nlohmann::json::parse(once), "again")) != once)
                fuzz::broken("a recording that reads back otherwise: " + once);
            readable |= entry == -1 && r.frames <= 1200;
        } catch (const game::RecordingError& e) {
            const std::string& m = e.message;
            const size_t n = file.string().size();
            const bool named = m.rfind(file.string(), 0) == 0 && m.size() > n + 1 && (m[n] == ':' || m[n] == ',');
            if (!named || !oneLine(e.message))
                fuzz::broken("a refusal that is not one line naming the file: " + e.message);
        }
    }
    if (!readable) return;
    // As battle-sim run --replay FILE --max-time 2 (the cap of a recording without a result).
    game::sim::RunOptions o;
    o.replay = file.string();
    o.maxTime = 2;
    std::ostringstream out;
    try {
        game::sim::runBattle(content(), o, out);
    } catch (const game::sim::ArgumentError& e) {
        if (e.message.rfind("--replay: " + file.string() + ": ", 0) != 0 || !oneLine(e.message))
            fuzz::broken("a replay refused without naming the recording: " + e.message);
        return;
    } catch (const std::runtime_error& e) {
        if (!oneLine(e.what())) fuzz::broken(std::string("a replay failure of more than one line: ") + e.what());
        return;
    }
    std::istringstream lines(out.str());
    std::string line;
    if (!std::getline(lines, line) || !nlohmann::json::accept(line)) fuzz::broken("a replay without a summary: " + out.str());
}

void loadAsHistory(const fs::path& file, const uint8_t* data, size_t size) {
    std::ostringstream warnings;
    game::BattleHistory history(file, warnings);
    const std::string w = warnings.str();
    if (!fs::exists(file)) {
        std::ifstream in(file.string() + ".damaged-1", std::ios::binary);
        const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (kept != std::string(reinterpret_cast<const char*>(data), size)) fuzz::broken("the damaged history's copy differs");
        if (w.empty() || w.find('\n') != w.size() - 1) fuzz::broken("not exactly one warning line: " + w);
        if (history.entries().size() > game::BattleHistory::kMaxEntries) fuzz::broken("more entries kept than a history holds");
        return;
    }
    if (!w.empty()) fuzz::broken("a history kept in place with a warning: " + w);
    if (history.entries().size() > game::BattleHistory::kMaxEntries) fuzz::broken("more entries than a history holds");
    // The entries survive a battle added and a reload; the oldest goes beyond the bound.
    std::vector<std::string> expected;
    for (const game::BattleRecording& r : history.entries()) expected.push_back(written(r));
    game::BattleRecording added;
    added.launch.mode = game::UiState::random;
    added.seed = 7;
    expected.push_back(written(added));
    if (expected.size() > game::BattleHistory::kMaxEntries) expected.erase(expected.begin());
    if (!history.add(added)) fuzz::broken("a loaded history could not be saved: " + warnings.str());
    game::BattleHistory reloaded(file, warnings);
    std::vector<std::string> got;
    for (const game::BattleRecording& r : reloaded.entries()) got.push_back(written(r));
    if (got != expected || !warnings.str().empty()) fuzz::broken("a history changed across a save and a reload: " + warnings.str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)content();  // loaded once, before the first input's clock starts
    const fs::path folder = fuzz::scratch() / "recordings";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "history.json";
    fuzz::writeFile(file, data, size);
    readAsReplay(file);
    loadAsHistory(file, data, size);
    return 0;
}
