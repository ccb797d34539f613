#pragma once
// A picture by name. The game refers to sprites by name; the client draws each name its own way
// (unit icons, battlefield pictures, buttons).

#include <string>

namespace engine {

/// A named picture; an empty name is no sprite.
struct Sprite {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const Sprite&) const = default;
};

}  // namespace engine
