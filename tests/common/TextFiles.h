#pragma once
// Whole files and printed lines in tests: a file written or read byte for byte, and the lines a
// stream has printed.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

namespace testctx {

/// Replaces `file` with exactly `text`.
inline void writeText(const std::filesystem::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

/// The whole of `file` ("" when it cannot be read).
inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// How many lines `s` has printed.
inline size_t lineCount(const std::ostringstream& s) { return static_cast<size_t>(std::ranges::count(s.str(), '\n')); }

}  // namespace testctx
