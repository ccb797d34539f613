#pragma once
// The window's way to show a web address: the desktop's own opener through SDL (on Linux SDL runs
// xdg-open with the address as its one argument, no shell). SDL reports success as soon as it has
// started the opener, even when there is none to start, so on Linux the opener is first looked for
// on PATH: with none there the request fails and the game shows the address as text instead.

#include <string>

#include "platform/Device.h"

namespace client {

class DesktopUrlOpener : public engine::UrlOpener {
public:
    bool open(const std::string& url) override;
};

/// Whether `program` is an executable file in one of the folders of `path` (a PATH value, folders
/// separated by ':'; an empty folder is the current one, as the shell takes it).
bool programOnPath(const std::string& program, const std::string& path);

}  // namespace client
