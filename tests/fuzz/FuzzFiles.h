#pragma once
// What the fuzz targets share: one scratch folder per fuzzing process (in memory where the
// system has /dev/shm), and writing an input there as a file.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

inline const std::filesystem::path& scratch() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                          : std::filesystem::temp_directory_path();
        std::filesystem::path f = base / ("skirmish-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(f);
        std::filesystem::create_directories(f);
        std::atexit([] { std::filesystem::remove_all(scratch()); });
        return f;
    }();
    return folder;
}

inline void writeFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

/// Aborts with a message: a broken promise, which libFuzzer reports as a finding.
[[noreturn]] inline void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace fuzz
