/*
 * Derives the installed data folder from the running executable's path, through Linux's /proc.
 */
#include "platform/DataFolders.h"

#include <system_error>

namespace engine {

namespace fs = std::filesystem;

fs::path executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

fs::path installedDataFolder(std::string_view app, std::string_view sub) {
    const fs::path bin = executableFolder();
    if (bin.empty()) return {};
    std::error_code ec;
    // With /opt/bin/game, app "a" and sub "b" this is /opt/share/a/b.
    fs::path folder = bin.parent_path() / "share" / fs::path(app) / fs::path(sub);
    if (!fs::is_directory(folder, ec)) return {};
    return folder.lexically_normal();
}

}  // namespace engine
