#pragma once
// Checks for the values a user types on the command line of battle-sim and skirmish-lines. Each
// failure is a LaunchError whose one-line message names the option, the allowed values and
// what was given, so the tool can print it and exit with status 2.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "setup/Launch.h"

namespace game {

/// Frame delta of a headless run, in seconds.
inline constexpr double kMinDt = 0.001, kMaxDt = 0.25;
/// The longest game time a run may be asked for (--max-time), in seconds.
inline constexpr double kMaxGameTime = 3600;
/// Campaign battle numbers a run may start from; the stored number after a win stays in 32 bits.
inline constexpr int kMaxBattleNumber = 1'000'000;
/// Game seconds of a bench run, and the units per side it may place.
inline constexpr double kMinBenchSeconds = 0.1, kMaxBenchSeconds = 600;
inline constexpr int kMaxPerSide = 20'000;

/// A value as a message shows it: in quotes, cut after `limit` characters (then "..."), with
/// every byte that is not printable ASCII, and the quote and backslash, escaped (\n, \xff).
std::string shownValue(std::string_view text, size_t limit = 60);
/// `message` as one line of at most `limit` bytes: line breaks and other control bytes escaped.
std::string oneLine(std::string_view message, size_t limit = 400);

// Every number a user types (options of both programs, play steps, --set values) is read one way:
// decimal digits, a minus sign before them for a number below 0, and nothing else: no plus sign,
// no spaces, no other base, no empty text. A whole number has digits only; a number may also have
// a decimal point and an exponent (0.5, .5, 2e-3), never "inf", "nan" or a hexadecimal form.

/// The whole number `text` writes, or none when it is not one (or does not fit 64 bits).
std::optional<int64_t> readWholeNumber(std::string_view text);
/// The number `text` writes, or none when it is not one (or is beyond a double).
std::optional<double> readNumber(std::string_view text);

/// `text` as a whole number from `lo` to `hi`; else LaunchError
/// "<option>: must be a whole number from <lo> to <hi> (got "<text>")".
int64_t wholeNumber(std::string_view text, std::string_view option, int64_t lo, int64_t hi);
/// `text` as a number from `lo` to `hi`; else LaunchError
/// "<option>: must be a number from <lo> to <hi> <unit> (got "<text>")".
double number(std::string_view text, std::string_view option, double lo, double hi, std::string_view unit = "seconds");
/// A seed: a whole number from 0 to 2^64 - 1, so that every seed a user types is used exactly.
uint64_t parseSeed(std::string_view text, std::string_view option);

/// `value` when it is finite and from `lo` to `hi`; else the message form of number().
double checkedRange(double value, std::string_view option, double lo, double hi, std::string_view unit = "seconds");
/// `value` when it is from `lo` to `hi`; else the message form of wholeNumber().
int checkedRange(int value, std::string_view option, int lo, int hi);

/// The content folder to load: `given` (the --content option) when not empty, else
/// $SKIRMISH_CONTENT_DIR when set, else the installed game's <prefix>/share/skirmish-lines/content,
/// else the source tree's content folder this program was built from.
std::string contentFolder(const std::string& given);

/// A preferences path given with --prefs: refused when empty, ending in a slash, or naming a folder.
/// (Other things that are not regular files are the store's to refuse: it keeps settings in memory.)
std::string checkedPrefsPath(const std::string& path, std::string_view option = "--prefs");

}  // namespace game
