/*
 * Reads bounded regular files into memory and screens JSON text before parsing. readRegularFile
 * examines the path, opens it, examines the open descriptor again, then reads in chunks; each
 * failure becomes a status and a phrase instead of an exception. The JSON helpers work on text
 * alone and share no state with the reader.
 */
#include "platform/FileInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "an unknown kind of file";
}

std::string notRegularPhrase(const char* kind) { return "is " + std::string(kind) + ", not a regular file"; }

std::string errorText(int code) { return std::error_code(code, std::system_category()).message(); }

}  // namespace

// Uses lstat to learn whether the path itself exists, then stat to learn what it leads to. The
// pair tells a dangling link, where only stat fails, from an absent path, where both do.
std::optional<std::string> nonRegularKind(const fs::path& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) return std::nullopt;  // absent (or unreachable: reading says so)
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) return S_ISLNK(link.st_mode) ? std::optional<std::string>("a link to nothing") : std::nullopt;
    if (S_ISREG(target.st_mode)) return std::nullopt;
    return std::string(kindOf(target.st_mode));
}

FileRead readRegularFile(const fs::path& file, size_t maxBytes) {
    FileRead result;
    // Clears the bytes so that a failure midway never returns partial content.
    auto fail = [&](FileRead::Status status, std::string problem) {
        result.status = status;
        result.problem = std::move(problem);
        result.bytes.clear();
        return result;
    };
    // Look before opening: opening a device can have effects of its own, and a FIFO blocks.
    struct stat before {};
    if (::stat(file.c_str(), &before) != 0) {
        // The result still has its default status, absent, and no problem text.
        if (errno == ENOENT || errno == ENOTDIR) return result;  // absent
        return fail(FileRead::Status::failed, "cannot be examined (" + errorText(errno) + ")");
    }
    if (!S_ISREG(before.st_mode)) return fail(FileRead::Status::notRegular, notRegularPhrase(kindOf(before.st_mode)));
    const std::string tooLarge = "is larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<uintmax_t>(before.st_size) > maxBytes) return fail(FileRead::Status::tooLarge, tooLarge);

    // O_NONBLOCK: should the path have become a FIFO since, the open still returns at once.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail(FileRead::Status::failed, "cannot be opened (" + errorText(errno) + ")");
    // The path may have been swapped between stat and open, so the descriptor itself is checked;
    // it can no longer change to another file.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return fail(FileRead::Status::notRegular, notRegularPhrase(kindOf(opened.st_mode)));
    }
    // The size seen above is only a hint (the file may grow, /proc files claim 0): read at most
    // one byte past the bound to tell "exactly the bound" from "more".
    char buffer[16384];
    for (;;) {
        // With a bound of 10 and 10 bytes held, room is 1: a further byte proves the file too
        // large, while end of file means it fits exactly. Room stays at least 1 because exceeding
        // the bound returns below.
        size_t room = maxBytes + 1 - result.bytes.size();
        ssize_t n = ::read(fd, buffer, room < sizeof buffer ? room : sizeof buffer);
        if (n > 0) {
            result.bytes.append(buffer, static_cast<size_t>(n));
            if (result.bytes.size() > maxBytes) {
                ::close(fd);
                return fail(FileRead::Status::tooLarge, tooLarge);
            }
            continue;
        }
        // A signal interrupted the read before any data arrived, so it is simply retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because close may overwrite errno.
            int code = errno;
            ::close(fd);
            return fail(FileRead::Status::failed, "cannot be read (" + errorText(code) + ")");
        }
        break;
    }
    ::close(fd);
    result.status = FileRead::Status::ok;
    return result;
}

// Counts depth in a single pass without recursion, so deep input cannot exhaust the stack here.
// Bracket kinds are not matched against each other.
std::optional<std::string> jsonNestingProblem(std::string_view text, size_t maxDepth) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // In "a\"[" the escaped quote is stepped over, so the bracket still counts as string
            // content.
            if (c == '\\') ++i;  // the escaped character cannot end the string
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                // With a limit of 64, 65 opening brackets in a row fail at index 64, reported as
                // byte 65.
                if (++depth > maxDepth)
                    return "nests arrays and objects deeper than " + std::to_string(maxDepth) + " levels (at byte " +
                           std::to_string(i + 1) + ")";
                break;
            case ']':
            case '}':
                // Surplus closers leave the depth at 0; an unsigned count would otherwise wrap to
                // a huge value and fail the next opener.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return std::nullopt;
}

std::string jsonErrorText(const std::exception& e) {
    std::string_view what = e.what();
    // rfind from position 0 tests only for a prefix. Text without the tag, or with no "] " after
    // it, is returned unchanged.
    if (what.rfind("[json.exception.", 0) == 0)
        if (const size_t end = what.find("] "); end != std::string_view::npos) what.remove_prefix(end + 2);
    return std::string(what);
}

}  // namespace engine
