#pragma once
// The kinds of things a path given as a file can hold, for the tests of everything that reads or
// writes files: makers for each (a folder with contents, a FIFO, a socket, a device, links to each
// and to nothing) and what sits at a path afterwards, to check that nothing was moved or replaced.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testctx {

/// What sits at `p` without following a link: "absent", "link", "folder", "fifo", "socket",
/// "device" or "file".
inline std::string kindAt(const std::filesystem::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return "absent";
    if (S_ISLNK(st.st_mode)) return "link";
    if (S_ISDIR(st.st_mode)) return "folder";
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISSOCK(st.st_mode)) return "socket";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "device";
    return "file";
}

/// A socket at `p`; bound at a short name first (socket names are short), then moved into place.
inline bool makeSocket(const std::filesystem::path& p) {
    char folder[] = "/tmp/sl-sock-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return false;
    const std::string bound = std::string(folder) + "/s";
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", bound.c_str());
    bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0) ::close(fd);
    ok = ok && ::rename(bound.c_str(), p.c_str()) == 0;
    ::unlink(bound.c_str());
    ::rmdir(folder);
    return ok;
}

/// A null device and a full device (writes fail with "no space"), of this test's own (needs root,
/// as the tests run): the system's own are never put at risk.
inline bool makeNullDevice(const std::filesystem::path& p) {
    return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}
inline bool makeFullDevice(const std::filesystem::path& p) {
    return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
}

/// A folder holding a file, so that a rename or removal of it would show.
inline bool makeFullFolder(const std::filesystem::path& p) {
    std::filesystem::create_directories(p / "inside");
    std::ofstream(p / "inside" / "kept.txt") << "kept";
    return std::filesystem::exists(p / "inside" / "kept.txt");
}

/// Something that is not a regular file, placed at a path.
struct NotAFile {
    std::string name;
    std::string kind;    ///< kindAt the path, now and after any attempt to write it
    std::string phrase;  ///< how a refusal names it ("a FIFO")
    bool (*place)(const std::filesystem::path&);
};

/// Every kind of path that is not a regular file nor a link to one; links lead to a thing beside
/// the path, named after it + ".target".
inline const std::vector<NotAFile>& notFiles() {
    namespace fs = std::filesystem;
    static const std::vector<NotAFile> kinds{
        {"folder with contents", "folder", "a folder", makeFullFolder},
        {"FIFO", "fifo", "a FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
        {"socket", "socket", "a socket", makeSocket},
        {"null device", "device", "a device", makeNullDevice},
        {"full device", "device", "a device", makeFullDevice},
        {"link to a folder", "link", "a folder",
         [](const fs::path& p) { return makeFullFolder(fs::path(p) += ".target") && ::symlink((p.string() + ".target").c_str(), p.c_str()) == 0; }},
        {"link to a FIFO", "link", "a FIFO",
         [](const fs::path& p) {
             return ::mkfifo((p.string() + ".target").c_str(), 0600) == 0 && ::symlink((p.string() + ".target").c_str(), p.c_str()) == 0;
         }},
        {"link to a socket", "link", "a socket",
         [](const fs::path& p) { return makeSocket(fs::path(p) += ".target") && ::symlink((p.string() + ".target").c_str(), p.c_str()) == 0; }},
        {"link to a device", "link", "a device",
         [](const fs::path& p) { return makeFullDevice(fs::path(p) += ".target") && ::symlink((p.string() + ".target").c_str(), p.c_str()) == 0; }},
        {"link to nothing", "link", "a link to nothing",
         [](const fs::path& p) { return ::symlink((p.string() + ".target").c_str(), p.c_str()) == 0; }},
    };
    return kinds;
}

/// For each kind of notFiles(), in a fresh folder `root`/<n>: that thing placed at <folder>/`name`,
/// handed to `check(kind, folder, path)` under a trace of the kind's name. A kind that cannot be
/// made here (devices need root) fails the test and is skipped.
template <class Check>
void forEachNotAFile(const std::filesystem::path& root, const std::string& name, Check check) {
    const auto& kinds = notFiles();
    for (size_t i = 0; i < kinds.size(); ++i) {
        const NotAFile& k = kinds[i];
        SCOPED_TRACE(k.name);
        const std::filesystem::path folder = root / std::to_string(i);
        std::filesystem::create_directory(folder);
        const std::filesystem::path path = folder / name;
        if (!k.place(path)) {
            ADD_FAILURE() << "cannot make a " << k.name << " here (devices need root)";
            continue;
        }
        check(k, folder, path);
    }
}

/// The names in `folder` and what each is, to compare before and after.
inline std::vector<std::string> listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(std::filesystem::relative(e.path(), folder).string() + " " + kindAt(e.path()));
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testctx
