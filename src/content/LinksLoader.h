#pragma once
// links.json: the web addresses the game opens, the privacy policy page and one solution video
// for each of the first twenty campaign battles.
//
//   { "privacyPolicy": "https://...", "solutionVideos": [ "https://...", ... 20 addresses ] }
//
// Every address must pass the device's checks for opening (plain https, no spaces or control
// characters, at most 2048 bytes), so a bad address is refused when the content loads, not when a
// player presses the control.

#include <filesystem>
#include <string>
#include <vector>

namespace game {

struct LinkSettings {
    static constexpr size_t kSolutionVideos = 20;  ///< campaign battles 1 to 20

    std::string privacyPolicy;
    std::vector<std::string> solutionVideos;  ///< entry b - 1 for battle b
};

/// Reads a links.json file. Throws ContentError naming the file and the field at fault.
LinkSettings loadLinks(const std::filesystem::path& file);

}  // namespace game
