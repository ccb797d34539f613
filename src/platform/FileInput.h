#pragma once
// Reading the small files the game trusts least (settings, content, texts): only regular files,
// never blocking on a FIFO or a device, never reading more than a bound, and a nesting check
// that keeps hostile JSON away from recursive code.

#include <cstddef>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The outcome of readRegularFile.
struct FileRead {
    enum class Status {
        ok,          ///< `bytes` holds the whole file
        absent,      ///< nothing at that path (or an ancestor is not a folder)
        notRegular,  ///< a folder, device, FIFO or socket: never opened, never read
        tooLarge,    ///< a regular file larger than the bound
        failed,      ///< a regular file that could not be opened or read
    };
    Status status = Status::absent;
    std::string bytes;
    /// For every status but ok and absent: what the path is or what went wrong, as a phrase that
    /// follows the path ("is a FIFO, not a regular file", "is larger than 1048576 bytes").
    std::string problem;
};

/// Reads the regular file at `file` (symbolic links followed) if it holds at most `maxBytes`.
/// Anything else at that path is reported without being opened, so a FIFO or a device can
/// neither block nor feed the reader without end.
FileRead readRegularFile(const std::filesystem::path& file, size_t maxBytes);

/// What `path` is when it is there and not a regular file ("a folder", "a FIFO", "a device",
/// "a socket", "a link to nothing"), or nothing for a regular file or an absent path.
std::optional<std::string> nonRegularKind(const std::filesystem::path& path);

/// The deepest nesting of arrays and objects any of the game's JSON files needs, with room to spare.
inline constexpr size_t kMaxJsonDepth = 64;

/// A phrase naming where `text` nests arrays and objects deeper than `maxDepth`
/// ("nests arrays and objects deeper than 64 levels (at byte 65)"), or nothing. Strings are
/// skipped; text that is not JSON is left for the parser to refuse.
std::optional<std::string> jsonNestingProblem(std::string_view text, size_t maxDepth = kMaxJsonDepth);

/// A JSON library's error as a reader's message shows it: its own words and place without the
/// library's tag, "parse error at line 2, column 1: syntax error ..." for
/// "[json.exception.parse_error.101] parse error at line 2, column 1: syntax error ...".
std::string jsonErrorText(const std::exception& e);

}  // namespace engine
