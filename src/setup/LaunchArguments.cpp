/*
 * Checks single option values and picks the content folder. The checks hand back the accepted
 * value, so a caller can use them inline, and throw a LaunchError naming the option otherwise.
 * Numbers and long text pass through the two local helpers to keep those messages short.
 */
#include "setup/LaunchArguments.h"

#include "platform/DataFolders.h"

#include <charconv>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace game {

namespace {

// The shortest text that reads back as `v` ("0.1", "1e-07", "inf").
std::string shownNumber(double v) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
}

// Cuts at 40 bytes and marks the cut, so the result is at most 43 bytes long.
std::string shortText(std::string_view text) {
    std::string s(text.substr(0, 40));
    if (text.size() > 40) s += "...";
    return s;
}

}  // namespace

uint64_t parseSeed(std::string_view text, std::string_view option) {
    uint64_t value = 0;
    const bool digitsOnly = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value one past the maximum, 18446744073709551616, passes the digit test but sets ec to out
    // of range, so it is refused, not wrapped.
    if (!digitsOnly || ec != std::errc{} || end != text.data() + text.size())
        throw LaunchError{std::string(option) + ": must be a whole number from 0 to 18446744073709551615 (got \"" +
                            shortText(text) + "\")"};
    return value;
}

double checkedRange(double value, std::string_view option, double lo, double hi, std::string_view unit) {
    // NaN compares false with both bounds, so only the isfinite test stops it.
    if (!std::isfinite(value) || value < lo || value > hi)
        throw LaunchError{std::string(option) + ": must be from " + shownNumber(lo) + " to " + shownNumber(hi) + " " +
                            std::string(unit) + " (got " + shownNumber(value) + ")"};
    return value;
}

int checkedRange(int value, std::string_view option, int lo, int hi) {
    if (value < lo || value > hi)
        throw LaunchError{std::string(option) + ": must be from " + std::to_string(lo) + " to " + std::to_string(hi) +
                            " (got " + std::to_string(value) + ")"};
    return value;
}

// The first source that gives a non-empty path wins, and a given folder is returned without
// checking that it exists. A variable set to an empty string counts as unset.
std::string contentFolder(const std::string& given) {
    if (!given.empty()) return given;
    if (const char* env = std::getenv("SKIRMISH_CONTENT_DIR"); env && *env) return env;
    if (auto installed = engine::installedDataFolder("skirmish-lines", "content"); !installed.empty())
        return installed.string();
    return SL_CONTENT_DIR;
}

std::string checkedPrefsPath(const std::string& path, std::string_view option) {
    const std::string name(option);
    if (path.empty()) throw LaunchError{name + ": needs a file path (got nothing)"};
    // The error_code overload reports failure without throwing, so a path that does not exist yet
    // counts as no folder and is accepted.
    std::error_code ec;
    if (path.back() == '/' || std::filesystem::is_directory(path, ec))
        throw LaunchError{name + ": \"" + shortText(path) + "\" is a folder; give the path of a file in it"};
    return path;
}

}  // namespace game
