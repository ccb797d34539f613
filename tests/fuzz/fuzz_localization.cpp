// The text tables and the remembered language choice on damaged files. The first byte picks the
// file the rest replaces: the language list, a table, or the choice file. Loading the tables
// succeeds or throws std::runtime_error naming the file; a damaged choice falls back to the
// default language with one warning; lookups and formatting never fail.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "FuzzFiles.h"
#include "platform/Localization.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const fs::path content = fuzz::scratch() / "content";
    const fs::path strings = content / "strings";
    static const bool copied = [&] {
        fs::create_directories(strings);
        return true;
    }();
    (void)copied;
    for (const char* name : {"languages.json", "en.json", "fr.json", "es.json", "de.json"})
        fuzz::copyShipped(fs::path(SL_CONTENT_DIR) / "strings" / name, strings / name);
    const fs::path choice = fuzz::scratch() / "language.json";
    fs::remove(choice);

    const int pick = data[0] % 4;
    const char* target = pick == 0 ? "languages.json" : pick == 1 ? "en.json" : pick == 2 ? "fr.json" : nullptr;
    if (target) fuzz::writeFile(strings / target, data + 1, size - 1);
    else fuzz::writeFile(choice, data + 1, size - 1);

    engine::LanguageTables tables;
    try {
        tables = engine::loadLanguageTables(content);
    } catch (const std::runtime_error& e) {
        if (!target) fuzz::broken(std::string("the shipped tables failed: ") + e.what());
        if (std::string(e.what()).find(".json") == std::string::npos) fuzz::broken(std::string("no file named: ") + e.what());
        return 0;
    }
    (void)engine::translationProblems(tables);
    std::ostringstream warnings;
    engine::Localization loc(tables, choice, warnings);
    const std::string w = warnings.str();
    if (!target && loc.languageCode().empty()) fuzz::broken("no language after a damaged choice");
    if (std::count(w.begin(), w.end(), '\n') > 1) fuzz::broken("more than one warning for the choice: " + w);
    for (const engine::StringTable& table : tables.tables)
        for (const auto& [key, text] : table) (void)loc.format(key, {"a", "{1}", "c"});
    return 0;
}
