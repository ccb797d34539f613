// The content loader on damaged files: the first byte picks which of the four content files the
// rest of the input replaces (the others are the shipped ones). Loading either succeeds or
// throws a ContentError; anything else (a crash, a sanitizer report, another exception, a hang) is
// a finding.

#include <cstdint>
#include <filesystem>

#include "FuzzFiles.h"
#include "content/ContentError.h"
#include "content/GameContent.h"

namespace {

constexpr const char* kFiles[] = {"projectiles.json", "units.json", "battlefields.json", "links.json"};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

const std::filesystem::path& contentDir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = fuzz::scratch() / "content";
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t pick = data[0] % kFileCount;
    for (size_t i = 0; i < kFileCount; ++i) {
        const std::filesystem::path file = contentDir() / kFiles[i];
        if (i == pick) fuzz::writeFile(file, data + 1, size - 1);
        else fuzz::copyShipped(std::filesystem::path(SL_CONTENT_DIR) / kFiles[i], file);
    }
    try {
        auto content = game::GameContent::load(contentDir());
        if (content->units().empty()) fuzz::broken("content loaded with no units");
    } catch (const game::ContentError& e) {
        // A fault in one file may show in another (a hazard that units.json names is gone), but
        // every message names a file.
        if (std::string(e.what()).find(".json") == std::string::npos)
            fuzz::broken(std::string("content error that names no file: ") + e.what());
    }
    return 0;
}
