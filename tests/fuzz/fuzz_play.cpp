// `battle-sim play` and the window's scripted runs on arbitrary scripts, from the options to the
// last step's output. The input is a script file; its first line may hold the run's options
// after "#!" (`--set KEY=INT`, `--model TEXT`), as the scripts of tests/play do. The options and
// the script are read as the programs read them (the window's own verb "shot" included), then
// the steps run in the game.
// - Reading either gives steps a run can carry out (times finite and within their bounds, lines
//   0 to 4) or refuses with one line that says where (the option or the script's line).
// - The run ends with status 0 or 3, and every line it prints is one JSON value.
// Long waits are cut to a few seconds and a battle to 20 s of game time so that each input
// stays short; what a step does is otherwise the program's.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzFiles.h"
#include "content/GameContent.h"
#include "play/Play.h"

namespace fs = std::filesystem;

namespace {

const game::GameContent& content() {
    static const std::unique_ptr<game::GameContent> c = game::GameContent::load(SL_CONTENT_DIR);
    return *c;
}

void check(const game::play::PlayStep& s) {
    if (s.hasSeconds && !(std::isfinite(s.seconds) && s.seconds >= 0 && s.seconds <= 100000))
        fuzz::broken("a step with seconds " + std::to_string(s.seconds) + ": " + s.text);
    for (const auto& [t, line] : s.presses)
        if (!std::isfinite(t) || t < 0 || line < 0 || line > 4) fuzz::broken("a battle press out of bounds: " + s.text);
}

bool oneLine(const std::string& s) { return !s.empty() && s.find('\n') == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)content();
    const fs::path folder = fuzz::scratch() / "play";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path script = folder / "script.play";
    fuzz::writeFile(script, data, size);

    // The options on the first line, split at spaces as the shell splits them in play_check.sh.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> sets;
    std::string model;
    if (text.rfind("#!", 0) == 0) {
        std::istringstream words(text.substr(2, text.find('\n') == std::string::npos ? std::string::npos : text.find('\n') - 2));
        for (std::string w, v; words >> w;)
            if ((w == "--set" || w == "--model") && words >> v) (w == "--set" ? sets.push_back(v) : void(model = v));
    }

    game::play::PlayOptions o;
    try {
        o = game::play::playOptions((folder / "prefs.json").string(), sets, model, {}, script.string(), {"shot"});
    } catch (const game::LaunchError& e) {
        if (!oneLine(e.message) || (e.message.rfind(script.string() + ":", 0) != 0 && e.message.rfind("--set", 0) != 0 &&
                                    e.message.rfind("--script: ", 0) != 0))
            fuzz::broken("a refusal that is not one line saying where: " + e.message);
        return 0;
    }
    for (game::play::PlayStep& s : o.steps) {
        check(s);
        s.seconds = std::min(s.seconds, 3.0);
    }
    o.contentDir = SL_CONTENT_DIR;
    o.battleLimit = 20;
    // The window's "shot PATH" refuses with the writer's reason, which names the path.
    o.custom = [](engine::World&, const game::play::PlayStep& s) -> std::optional<std::string> {
        return "cannot write " + s.arg;
    };
    std::ostringstream out;
    const int status = game::play::runPlay(content(), o, out);
    if (status != 0 && status != 3) fuzz::broken("a run ended with status " + std::to_string(status));
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        if (!nlohmann::json::accept(line)) fuzz::broken("an output line that is not JSON: " + line);
    return 0;
}
