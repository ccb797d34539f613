#pragma once
// Integer settings that survive restarts, kept in one small JSON file. Every save replaces the
// file whole through replaceFileAtomically (platform/FileOutput.h), so a crash or a power cut
// leaves either the old or the new content, never a torn file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/FileOutput.h"

namespace engine {

class PreferencesStore {
public:
    /// Per-user data folder for an app: $XDG_DATA_HOME/<name>, else $HOME/.local/share/<name>,
    /// else the relative folder <name>. Throws std::invalid_argument unless `appFolderName` is one plain name.
    static std::filesystem::path defaultFolder(std::string_view appFolderName);

    /// Files larger than this are damaged (the game's settings take a few hundred bytes).
    static constexpr size_t kMaxFileBytes = size_t{1} << 20;

    /// Store backed by `file`, loaded now if present. A damaged regular file (not JSON, not an
    /// object of 32-bit integers, or over kMaxFileBytes) is moved aside to <name>.damaged-<N> and
    /// the store starts empty. Anything at `file` that is not a regular file (a folder, device,
    /// FIFO, socket, or a link to one of them or to nothing) is never opened, renamed or written:
    /// the store keeps its settings in memory. The same for a file that cannot be read. A link to a
    /// regular file is followed: loads, damaged copies and saves go to the file it points at.
    /// Problems are reported as one line each on `warnings`, which must outlive the store.
    /// Throws std::invalid_argument only for a path with no file name.
    explicit PreferencesStore(std::filesystem::path file, std::ostream& warnings = std::cerr);
    /// Store that never touches the disk; save() always succeeds.
    static PreferencesStore inMemory();

    /// True when `key` holds a value.
    bool hasKey(std::string_view key) const;
    /// The value of `key`, 0 when absent.
    int32_t getInt(std::string_view key) const;
    /// Stores `value` under `key` (in memory until the next save). Throws std::invalid_argument for a key that is not UTF-8.
    void setInt(std::string_view key, int32_t value);
    /// Removes `key`; absent keys are ignored.
    void deleteKey(std::string_view key);
    /// Writes the content to the file if it changed since the last successful save (creating the
    /// folder if needed). True when the file now holds the content (or the store is in memory by
    /// choice); false on a failed write, warned each time and retried by the next save, or once the
    /// store has fallen back to memory because its folder is unusable (warned once).
    bool save();

    /// All keys and values, sorted by key.
    std::vector<std::pair<std::string, int32_t>> entries() const;
    /// False for an in-memory store and once this store has fallen back to memory.
    bool persistent() const { return persistent_; }
    /// The backing file (empty for an in-memory store).
    const std::filesystem::path& path() const { return file_; }
    /// Where the store and its readers report problems with the stored values.
    std::ostream& warnings() const { return *warnings_; }

private:
    PreferencesStore(std::ostream& warnings, bool persistent);
    void load();
    void setAsideDamaged(const std::filesystem::path& real, const std::string& problem);
    void keepInMemory(const std::string& problem);
    bool ensureFolder();
    void fallBackToMemory(const std::string& reason);
    std::string serialized() const;

    std::filesystem::path file_;
    std::filesystem::path target_;  // where saves go: `file_`, or the file it linked to at load
    std::ostream* warnings_;
    std::map<std::string, int32_t, std::less<>> values_;
    bool persistent_;
    bool fellBack_ = false;
    bool dirty_ = false;
};

}  // namespace engine
