#pragma once
// Whether bytes are UTF-8 text. What the programs echo as JSON (play steps, stored keys) must be:
// a JSON writer refuses any other byte.

#include <cstddef>
#include <optional>
#include <string_view>

namespace engine {

/// The index of the first byte of `text` that does not belong to a well-formed UTF-8 sequence
/// (a stray continuation byte, a cut or overlong sequence, a surrogate, a code point past
/// U+10FFFF); none when the whole text is UTF-8.
std::optional<size_t> firstNonUtf8Byte(std::string_view text);

}  // namespace engine
