#include "platform/FileOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/FileInput.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Set once at the program's start (setReplacedFileHook), before any file is written.
ReplacedFileHook g_replacedHook = nullptr;

FileError systemError(int code, const std::string& step) {
    std::error_code ec(code, std::system_category());
    return {ec, step + ": " + ec.message()};
}

fs::path folderOf(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

std::optional<FileError> syncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return systemError(errno, "opening folder " + folder.string() + " to sync it");
    std::optional<FileError> failure;
    if (::fsync(fd) != 0) failure = systemError(errno, "syncing folder " + folder.string());
    ::close(fd);
    return failure;
}

FileError refusal(const fs::path& path, const std::string& kind) {
    return {std::make_error_code(std::errc::invalid_argument),
            path.string() + " is " + kind + ", not a regular file; nothing there was changed", true};
}

// The temporary name is ours: a leftover file or link there (from a killed save) is removed, so
// the write below never goes through a link. Anything else there is somebody else's.
std::optional<FileError> clearTemporary(const fs::path& temporary) {
    struct stat st {};
    if (::lstat(temporary.c_str(), &st) != 0) return std::nullopt;
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
        if (::unlink(temporary.c_str()) != 0 && errno != ENOENT)
            return systemError(errno, "removing the leftover " + temporary.string());
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) return systemError(EISDIR, "creating " + temporary.string());
    return systemError(EEXIST, "creating " + temporary.string() + " (something that is not a file is in the way)");
}

// Writes `bytes` to `file` opened with `flags` and syncs it; `created` tells whether the file
// was opened (and so is ours to remove after a failure).
std::optional<FileError> writeAndSync(const fs::path& file, std::string_view bytes, int flags, bool& created) {
    created = false;
    // O_NONBLOCK: a FIFO without a reader fails at once instead of hanging the program.
    int fd = ::open(file.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return systemError(errno, "creating " + file.string());
    created = true;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            FileError failure = systemError(n < 0 ? errno : ENOSPC, "writing " + file.string());
            ::close(fd);
            return failure;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        FileError failure = systemError(errno, "syncing " + file.string());
        ::close(fd);
        return failure;
    }
    if (::close(fd) != 0) return systemError(errno, "closing " + file.string());
    return std::nullopt;
}

// Renames without replacing an existing file where the C library can (glibc's renameat2);
// elsewhere (emscripten's libc has no renameat2) fails with ENOSYS, and the caller checks by hand.
int renameNoReplace(const fs::path& from, const fs::path& to) {
#if defined(__GLIBC__)
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
#else
    (void)from, (void)to;
    errno = ENOSYS;
    return -1;
#endif
}

}  // namespace

std::variant<fs::path, FileError> writableTarget(const fs::path& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) return path;  // absent: created by the rename
    if (S_ISREG(link.st_mode)) return path;
    if (auto kind = nonRegularKind(path)) return refusal(path, *kind);
    std::error_code ec;
    fs::path real = fs::canonical(path, ec);
    if (ec) return systemError(ec.value(), "following the link " + path.string());
    return real;
}

std::optional<FileError> refusedTarget(const fs::path& path) {
    auto resolved = writableTarget(path);
    if (auto* refused = std::get_if<FileError>(&resolved)) return *refused;
    return std::nullopt;
}

std::optional<FileError> unwritablePath(const fs::path& path) {
    auto resolved = writableTarget(path);
    if (auto* refused = std::get_if<FileError>(&resolved)) return *refused;
    const fs::path folder = folderOf(std::get<fs::path>(resolved));
    struct stat st {};
    const int found = ::stat(folder.c_str(), &st);
    if (found == 0 && S_ISDIR(st.st_mode)) return std::nullopt;
    const bool missing = found != 0 && errno == ENOENT;
    return FileError{std::make_error_code(missing ? std::errc::no_such_file_or_directory : std::errc::not_a_directory),
                     path.string() + " cannot be written: the folder " + folder.string() +
                         (missing ? " does not exist" : " is not a folder")};
}

fs::path temporaryPathFor(const fs::path& target) {
    fs::path temporary = target;
    temporary += ".tmp";
    return temporary;
}

std::optional<FileError> replaceFileAtomically(const fs::path& given, std::string_view bytes) {
    auto resolved = writableTarget(given);
    if (auto* refused = std::get_if<FileError>(&resolved)) return *refused;
    const fs::path target = std::get<fs::path>(resolved);
    const fs::path temporary = temporaryPathFor(target);
    if (auto failure = clearTemporary(temporary)) return failure;
    bool created = false;
    if (auto failure = writeAndSync(temporary, bytes, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, created)) {
        if (created) ::unlink(temporary.c_str());  // a half-written temporary is useless
        return failure;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        FileError failure = systemError(errno, "renaming " + temporary.string() + " to " + target.string());
        ::unlink(temporary.c_str());
        return failure;
    }
    // Without this the rename itself may not survive a power cut.
    std::optional<FileError> synced = syncFolder(folderOf(target));
    if (g_replacedHook) g_replacedHook(target);
    return synced;
}

void setReplacedFileHook(ReplacedFileHook hook) { g_replacedHook = hook; }

std::optional<FileError> writeAndSyncFile(const fs::path& file, std::string_view bytes) {
    bool created = false;
    return writeAndSync(file, bytes, O_WRONLY | O_CREAT | O_TRUNC, created);
}

std::optional<fs::path> moveAside(const fs::path& file, std::string& error) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        error = systemError(errno, "examining it").message;
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        // A link is not moved either: its target is the damaged file, and the link stays the way to it.
        const auto kind = S_ISLNK(st.st_mode) ? std::optional<std::string>("a link") : nonRegularKind(file);
        error = "it is " + kind.value_or("an unknown kind of file") + ", not a regular file";
        return std::nullopt;
    }
    for (int n = 1; n <= 10000; ++n) {
        fs::path aside = file;
        aside += ".damaged-" + std::to_string(n);
        if (renameNoReplace(file, aside) == 0) return aside;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) { error = systemError(errno, "renaming").message; return std::nullopt; }
        // The file system cannot refuse to replace; check by hand (a race here is harmless for one game).
        std::error_code ec;
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        if (::rename(file.c_str(), aside.c_str()) == 0) return aside;
        error = systemError(errno, "renaming").message;
        return std::nullopt;
    }
    error = "no free name for the damaged copy";
    return std::nullopt;
}

}  // namespace engine
