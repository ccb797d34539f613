/*
 * Hands a web address to the desktop through SDL and reports failure when that cannot be done,
 * after printing the address to stderr; on Linux it first walks PATH for the opener.
 */
#include "client/DesktopUrlOpener.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace client {

bool programOnPath(const std::string& program, const std::string& path) {
    std::string_view rest = path;
    while (true) {
        const size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // An empty entry, as in "a::b" or an unset PATH passed as "", becomes the current folder.
        const std::filesystem::path file = std::filesystem::path(dir.empty() ? "." : std::string(dir)) / program;
        std::error_code ec;
        // The error_code form keeps an unreadable folder from throwing, so the search goes on.
        if (std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

bool DesktopUrlOpener::open(const std::string& url) {
#if defined(__linux__)
    const char* path = std::getenv("PATH");
    if (!programOnPath("xdg-open", path ? path : "")) {
        std::fprintf(stderr, "skirmish-lines: no xdg-open to show %s; the address is shown in the window\n", url.c_str());
        return false;
    }
#endif
    if (SDL_OpenURL(url.c_str()) != 0) {
        std::fprintf(stderr, "skirmish-lines: cannot open %s (%s); the address is shown in the window\n", url.c_str(),
                     SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace client
