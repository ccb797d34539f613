#pragma once
// What the fuzz targets share: one scratch folder per fuzzing process (in memory where the
// system has /dev/shm), and writing an input there as a file.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

[[noreturn]] inline void broken(const std::string& what);

inline void writeFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

/// Writes a copy of the shipped file `from` to `to`. The shipped bytes are read once; the copy is
/// written through a file stream, which goes on after a signal (libFuzzer's timeout alarm), where
/// std::filesystem::copy_file gives up with "Interrupted system call".
inline void copyShipped(const std::filesystem::path& from, const std::filesystem::path& to) {
    static std::map<std::filesystem::path, std::string> shipped;
    auto it = shipped.find(from);
    if (it == shipped.end()) {
        std::ifstream in(from, std::ios::binary);
        if (!in) broken("cannot read the shipped file " + from.string());
        it = shipped.emplace(from, std::string(std::istreambuf_iterator<char>(in), {})).first;
    }
    writeFile(to, reinterpret_cast<const uint8_t*>(it->second.data()), it->second.size());
}

/// Aborts with a message: a broken promise, which libFuzzer reports as a finding.
[[noreturn]] inline void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace fuzz
