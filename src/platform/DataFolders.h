#pragma once
// Where an installed game keeps its data: beside its executable, at <prefix>/share/<app>/ when
// the executable is <prefix>/bin/<name>. A game run from its build folder has no such folder and
// uses the source tree's data instead.

#include <filesystem>
#include <string_view>

namespace engine {

/// The folder of the running executable, or empty when it cannot be known.
std::filesystem::path executableFolder();

/// <exe folder>/../share/<app>/<sub> when that folder exists, else empty.
std::filesystem::path installedDataFolder(std::string_view app, std::string_view sub);

}  // namespace engine
