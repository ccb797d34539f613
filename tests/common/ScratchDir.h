#pragma once
// A test's own folder under the temporary folder: named after the test and this process, so test
// programs of other checkouts running at the same time on the machine never share one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace testctx {

inline std::filesystem::path scratchPath(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

/// A fresh, empty folder for the running test: `prefix` and the test's name (a parameterised
/// name's '/' made '_'). The test removes it when done.
inline std::filesystem::path freshTestFolder(const std::string& prefix) {
    std::string name = prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::ranges::replace(name, '/', '_');
    const std::filesystem::path root = scratchPath(name);
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    return root;
}

}  // namespace testctx
