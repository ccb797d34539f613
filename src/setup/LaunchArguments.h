#pragma once
// Checks for the values a user types on the command line of battle-sim and skirmish-lines. Each
// failure is a LaunchError whose one-line message names the option, the allowed values and
// what was given, so the tool can print it and exit with status 2.

#include <cstdint>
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

/// A seed: the decimal digits of a whole number from 0 to 2^64 - 1, nothing else (no sign, no
/// fraction, no exponent), so that every seed a user types is used exactly.
uint64_t parseSeed(std::string_view text, std::string_view option);

/// `value` when it is finite and from `lo` to `hi`; else "<option>: must be from lo to hi <unit> (got v)".
double checkedRange(double value, std::string_view option, double lo, double hi, std::string_view unit = "seconds");
/// `value` when it is from `lo` to `hi`.
int checkedRange(int value, std::string_view option, int lo, int hi);

/// The content folder to load: `given` (the --content option) when not empty, else
/// $SKIRMISH_CONTENT_DIR when set, else the installed game's <prefix>/share/skirmish-lines/content,
/// else the source tree's content folder this program was built from.
std::string contentFolder(const std::string& given);

/// A preferences path given with --prefs: refused when empty, ending in a slash, or naming a folder.
/// (Other things that are not regular files are the store's to refuse: it keeps settings in memory.)
std::string checkedPrefsPath(const std::string& path, std::string_view option = "--prefs");

}  // namespace game
