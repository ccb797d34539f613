// The preferences store on a damaged settings file. Loading never throws; a file it accepts
// saves and reloads to the same entries, and a file it refuses is kept aside byte for byte.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "FuzzFiles.h"
#include "platform/PreferencesStore.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path folder = fuzz::scratch() / "prefs";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "preferences.json";
    fuzz::writeFile(file, data, size);

    std::ostringstream warnings;
    engine::PreferencesStore store(file, warnings);
    if (!store.persistent()) fuzz::broken("a regular file made the store fall back to memory: " + warnings.str());
    if (fs::exists(file)) {
        // Accepted: the entries survive a save and a reload unchanged.
        if (!warnings.str().empty()) fuzz::broken("accepted with a warning: " + warnings.str());
        const auto before = store.entries();
        // A change and its undoing (the file may hold the key already) leave the entries as read.
        const bool had = store.hasKey("fuzz.check");
        const int32_t kept = store.getInt("fuzz.check");
        store.setInt("fuzz.check", kept ^ 1);
        if (had) store.setInt("fuzz.check", kept);
        else store.deleteKey("fuzz.check");
        if (!store.save()) fuzz::broken("save failed: " + warnings.str());
        engine::PreferencesStore reloaded(file, warnings);
        if (reloaded.entries() != before) fuzz::broken("entries changed across a save and a reload");
    } else {
        // Refused: kept aside whole, one warning, an empty store.
        std::ifstream in(folder / "preferences.json.damaged-1", std::ios::binary);
        const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (kept != std::string(reinterpret_cast<const char*>(data), size)) fuzz::broken("the damaged copy differs");
        if (!store.entries().empty()) fuzz::broken("a refused file left entries");
        const std::string w = warnings.str();
        if (w.empty() || w.find('\n') != w.size() - 1) fuzz::broken("not exactly one warning line: " + w);
    }
    return 0;
}
