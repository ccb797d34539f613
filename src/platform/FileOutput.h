#pragma once
// Writing files: the one way every file the programs write reaches the disk (preferences,
// language choice, history, recordings, timelines, charts, screenshots, sounds). One rule for
// all of them: only a regular file (or the regular file a link leads to) is ever written or
// replaced; a folder, device, FIFO or socket at the path, or a link to one of them or to nothing,
// is never opened, renamed or replaced. A write never blocks (no open waits on a FIFO) and is
// durable: temporary file, sync, rename over the old file, folder sync, so a crash or a power cut
// leaves the old or the new content whole.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace engine {

/// A failed file operation: the system error and one sentence naming the file and the step.
struct FileError {
    std::error_code code;
    std::string message;
    /// The path holds something that is not ours to replace (a folder, device, FIFO, socket or a
    /// link to one of these or to nothing): nothing was written and nothing there was touched.
    bool refused = false;
};

/// Where a write to `path` goes: `path` itself when nothing is there or it is a regular file, the
/// final target of a link that leads to a regular file, or the refusal (`refused`) for anything
/// else. Opens nothing.
std::variant<std::filesystem::path, FileError> writableTarget(const std::filesystem::path& path);

/// The refusal writableTarget would give for `path`, or nothing when `path` may be written.
std::optional<FileError> refusedTarget(const std::filesystem::path& path);

/// What keeps a file from being written at `path` as it stands: the refusal of refusedTarget, or
/// the folder it would go in (that of the file a link leads to) missing or not a folder. Nothing
/// when a write can be tried. For checking an output path before long work; opens nothing.
std::optional<FileError> unwritablePath(const std::filesystem::path& path);

/// The temporary file used while replacing `target`: same folder, name + ".tmp".
std::filesystem::path temporaryPathFor(const std::filesystem::path& target);

/// Replaces `target` by `bytes` atomically: writes and syncs a fresh temporaryPathFor(target),
/// renames it over `target`, syncs the folder. The folder must exist. On a failed write or rename
/// the temporary file is removed and `target` is untouched; a failed folder sync is reported too.
/// Only a regular file is ever replaced: a `target` that is a symbolic link is followed and its
/// final target replaced (the link stays a link); a folder, device, FIFO, socket, or a link to one
/// of them or to nothing is refused (`refused`). A leftover file or link at the temporary name
/// is removed first (never written through); anything else there fails the write.
std::optional<FileError> replaceFileAtomically(const std::filesystem::path& target, std::string_view bytes);

/// What runs after each replaceFileAtomically that replaced its file (the rename done), with the
/// file replaced: where a platform keeps the data elsewhere too, as a web page copies its data
/// folder to the browser's storage. A refused or failed write leaves the old file and calls nothing.
using ReplacedFileHook = void (*)(const std::filesystem::path& file);
/// Sets the hook (nullptr: none, the default); a program sets it once at its start.
void setReplacedFileHook(ReplacedFileHook hook);

/// Writes `bytes` to `file` (created or truncated), then forces them to the device with fsync.
/// Opens without blocking. Returns the failure, or nothing on success; never removes `file`.
/// The low level of replaceFileAtomically: it checks nothing about what `file` is.
std::optional<FileError> writeAndSyncFile(const std::filesystem::path& file, std::string_view bytes);

/// Renames the damaged regular file `file` to the first free <name>.damaged-<N>, never replacing
/// an earlier copy. Anything but a regular file (a link too: move its target) is left where it
/// is. Returns the new name, or nothing with the reason in `error` (a phrase: "renaming: ...",
/// "it is a FIFO, not a regular file").
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file, std::string& error);

}  // namespace engine
