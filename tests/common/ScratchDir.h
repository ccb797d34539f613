#pragma once
// A test's own folder under the temporary folder: named after the test and this process, so test
// programs of other checkouts running at the same time on the machine never share one.

#include <unistd.h>

#include <filesystem>
#include <string>

namespace testctx {

inline std::filesystem::path scratchPath(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

}  // namespace testctx
