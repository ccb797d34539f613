/*
 * Turns text typed on the command line, and numbers already parsed, into checked values, and
 * throws LaunchError when one is refused. The two read functions test the text against a strict
 * form, let std::from_chars convert it and return none on failure; wholeNumber and number add the
 * range test and the throw. Messages show the offending input through shownValue or shownNumber,
 * so control bytes can't reach them raw. The two folder and path functions stand apart from the
 * number checks, and no state is kept between calls.
 */
#include "setup/LaunchArguments.h"

#include "platform/DataFolders.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace game {

namespace {

// The shortest text that reads back as `v` ("0.1", "1e-07", "inf"); whole numbers in digits.
std::string shownNumber(double v) {
    char buffer[64];
    // Without a format std::to_chars picks the shorter form, which turns 100000 into "1e+05".
    // Whole values below 1e15 are forced into fixed digits, so that limit reads "100000"; 0.001
    // takes the other branch.
    const bool whole = std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15;
    auto [end, ec] = whole ? std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed)
                           : std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `text` is "-"? digits, with at least one digit.
bool wholeForm(std::string_view text) {
    // At most one minus sign is removed, so "--5" and a lone "-" both fail.
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

std::string wholeRefusal(std::string_view text, std::string_view option, const std::string& lo, const std::string& hi) {
    return std::string(option) + ": must be a whole number from " + lo + " to " + hi + " (got " + shownValue(text) + ")";
}

std::string numberRefusal(const std::string& shown, std::string_view option, double lo, double hi, std::string_view unit) {
    std::string m = std::string(option) + ": must be a number from " + shownNumber(lo) + " to " + shownNumber(hi);
    if (!unit.empty()) m += " " + std::string(unit);
    return m + " (got " + shown + ")";
}

}  // namespace

// The limit counts bytes of the input, so escapes can make the result longer than it.
std::string shownValue(std::string_view text, size_t limit) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string s = "\"";
    for (size_t i = 0; i < text.size() && i < limit; ++i) {
        // As unsigned char, a byte from 0x80 up stays positive for the comparisons, the shift and
        // the table lookup: 0xc3 gives hex[12] and hex[3], shown as \xc3.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c == '\n') {
            s += "\\n";
        } else if (c == '\t') {
            s += "\\t";
        } else if (c == '\r') {
            s += "\\r";
        } else if (c < 0x20 || c >= 0x7f) {
            s += "\\x";
            s += hex[c >> 4];
            s += hex[c & 15];
        } else {
            s += static_cast<char>(c);
        }
    }
    s += "\"";
    if (text.size() > limit) s += "...";
    return s;
}

// Line breaks become spaces and other control bytes "?", while bytes from 0x80 up pass unchanged,
// unlike in shownValue, so UTF-8 text stays readable. Trimming at the end also removes the space
// left by a final newline.
std::string oneLine(std::string_view message, size_t limit) {
    std::string s;
    for (char ch : message) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n' || c == '\r') {
            s += ' ';
        } else if (c < 0x20 || c == 0x7f) {
            s += '?';
        } else {
            s += ch;
        }
        if (s.size() >= limit) {
            s += "...";
            break;
        }
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::optional<int64_t> readWholeNumber(std::string_view text) {
    int64_t value = 0;
    if (!wholeForm(text)) return std::nullopt;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The form is already checked, so size is what can still fail: 9223372036854775808 is one past
    // the int64_t maximum and gives none.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The form is scanned by hand because std::from_chars would also take "inf" and "nan", and would
// stop with success after the 2 of "2e". Digits on both sides of the point count together, so "5."
// and ".5" pass and "." fails.
std::optional<double> readNumber(std::string_view text) {
    size_t i = 0, digits = 0;
    if (i < text.size() && text[i] == '-') ++i;
    for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && isDigit(text[i]); ++i) ++digits;
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        size_t exponent = 0;
        for (; i < text.size() && isDigit(text[i]); ++i) ++exponent;
        if (exponent == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // A well-formed "1e999" is refused here, being out of range for a double.
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

int64_t wholeNumber(std::string_view text, std::string_view option, int64_t lo, int64_t hi) {
    const std::optional<int64_t> v = readWholeNumber(text);
    if (!v || *v < lo || *v > hi) throw LaunchError{wholeRefusal(text, option, std::to_string(lo), std::to_string(hi))};
    return *v;
}

double number(std::string_view text, std::string_view option, double lo, double hi, std::string_view unit) {
    const std::optional<double> v = readNumber(text);
    if (!v || *v < lo || *v > hi) throw LaunchError{numberRefusal(shownValue(text), option, lo, hi, unit)};
    return *v;
}

uint64_t parseSeed(std::string_view text, std::string_view option) {
    uint64_t value = 0;
    // Seeds don't go through readWholeNumber, whose int64_t would refuse the upper half of their
    // range. The digits test also refuses "-1".
    const bool digitsOnly = !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!digitsOnly || ec != std::errc{} || end != text.data() + text.size())
        throw LaunchError{wholeRefusal(text, option, "0", std::to_string(UINT64_MAX))};
    return value;
}

double checkedRange(double value, std::string_view option, double lo, double hi, std::string_view unit) {
    // NaN compares false with both limits, so without the isfinite test it would be returned as in
    // range.
    if (!std::isfinite(value) || value < lo || value > hi)
        throw LaunchError{numberRefusal(shownNumber(value), option, lo, hi, unit)};
    return value;
}

int checkedRange(int value, std::string_view option, int lo, int hi) {
    if (value < lo || value > hi)
        throw LaunchError{std::string(option) + ": must be a whole number from " + std::to_string(lo) + " to " +
                          std::to_string(hi) + " (got " + std::to_string(value) + ")"};
    return value;
}

std::string contentFolder(const std::string& given) {
    if (!given.empty()) return given;
    // A variable set to an empty string counts as unset and the search goes on.
    if (const char* env = std::getenv("SKIRMISH_CONTENT_DIR"); env && *env) return env;
    if (auto installed = engine::installedDataFolder("skirmish-lines", "content"); !installed.empty())
        return installed.string();
    return SL_CONTENT_DIR;
}

std::string checkedPrefsPath(const std::string& path, std::string_view option) {
    const std::string name(option);
    if (path.empty()) throw LaunchError{name + ": needs a file path (got nothing)"};
    // The error_code overload keeps is_directory from throwing. A path that doesn't exist yet
    // gives false and is accepted.
    std::error_code ec;
    if (path.back() == '/' || std::filesystem::is_directory(path, ec))
        throw LaunchError{name + ": " + shownValue(path) + " is a folder; give the path of a file in it"};
    return path;
}

}  // namespace game
