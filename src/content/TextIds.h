#pragma once
// Text ids built from content names, shared by the menus and the battle's overlays.

#include <cctype>
#include <string>

namespace game {

/// The text id of a battlefield's name: "field_" and the name in lower case, spaces as '_'.
inline std::string fieldTextId(const std::string& name) {
    std::string id = "field_";
    for (char c : name) id += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return id;
}

}  // namespace game
