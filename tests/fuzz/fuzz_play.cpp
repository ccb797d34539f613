// The step parser of `battle-sim play` on arbitrary scripts: every step either parses into a
// step a run can carry out (times finite and within their bounds, lines 0 to 4) or is refused
// with an ArgumentError naming where it stands; nothing else may happen.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzFiles.h"
#include "play/Play.h"

namespace {

void check(const game::play::PlayStep& s) {
    if (s.hasSeconds && !(std::isfinite(s.seconds) && s.seconds >= 0 && s.seconds <= 100000))
        fuzz::broken("a step with seconds " + std::to_string(s.seconds) + ": " + s.text);
    for (const auto& [t, line] : s.presses)
        if (!std::isfinite(t) || t < 0 || line < 0 || line > 4) fuzz::broken("a battle press out of bounds: " + s.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path script = fuzz::scratch() / "script.txt";
    fuzz::writeFile(script, data, size);
    try {
        for (const game::play::PlayStep& s : game::play::readPlayScript(script.string())) check(s);
    } catch (const game::LaunchError& e) {
        if (e.message.find(script.string() + ":") != 0) fuzz::broken("a refusal that does not say where: " + e.message);
    }
    return 0;
}
