#pragma once
// The one error type of the content data: a file that is missing, unreadable, not JSON, or holds
// a value the game cannot use. The message names the file, the entry and the field at fault.

#include <stdexcept>
#include <string>

namespace game {

class ContentError : public std::runtime_error {
public:
    /// `message` reads "<file>: <entry>: <field> <what is wrong>".
    explicit ContentError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace game
