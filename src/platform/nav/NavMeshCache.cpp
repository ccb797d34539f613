/*
 * Gives a field's navmesh from its file on disk, and builds it only when that file is absent or
 * fails a check. loadOrBuild derives the file's name from a hash of the build input and tries
 * load; on null it builds the tile's bytes, makes a mesh of them and hands the same bytes to
 * store. The hash only picks the name: checkFile compares the whole stored input, so a hash
 * collision cannot yield another field's mesh. Replacing and pruning files happen under a lock on
 * the folder, while reading takes none and relies on files being swapped in whole.
 */
#include "platform/nav/NavMeshCache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/FileOutput.h"

namespace engine::nav {

namespace fs = std::filesystem;

namespace {

// A file: the magic, the format, the build input (its length, then its bytes), the tile's length
// and FNV-1a checksum, then the tile. Numbers are little-endian.
constexpr char kMagic[8] = {'S', 'L', 'N', 'A', 'V', 'M', 'S', 'H'};
// Checked before any length is read, so the layout behind it may change as long as this number
// changes too.
constexpr uint32_t kFormat = 1;
constexpr const char* kSuffix = ".navmesh";

// Empty input gives the starting constant. The result serves both as file name and as tile
// checksum, so a change here orphans the files already kept.
uint64_t fnv1a(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : bytes) {
        // Without the cast a byte such as 0xff would be sign-extended where char is signed, and
        // the hash would differ between platforms.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

// Shifts make the result independent of the host's byte order: 1 in four bytes is 01 00 00 00.
// Bits above the width are dropped, so v must fit.
void putNumber(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
}

// Reads the file's numbers and parts in order; any read past the end fails the whole parse.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}
    std::optional<uint64_t> number(int bytes) {
        if (rest_.size() < static_cast<size_t>(bytes)) return std::nullopt;
        uint64_t v = 0;
        // Each byte is widened to 64 bits before the shift, since shifting an int by up to 56
        // would be undefined.
        for (int i = 0; i < bytes; ++i) v |= uint64_t{static_cast<unsigned char>(rest_[static_cast<size_t>(i)])} << (8 * i);
        rest_.remove_prefix(static_cast<size_t>(bytes));
        return v;
    }
    // The size is compared as 64 bits before it is narrowed, so a corrupt, huge length fails here.
    // The view returned points into the caller's bytes.
    std::optional<std::string_view> part(uint64_t size) {
        if (rest_.size() < size) return std::nullopt;
        std::string_view p = rest_.substr(0, static_cast<size_t>(size));
        rest_.remove_prefix(static_cast<size_t>(size));
        return p;
    }
    bool atEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

// The order must mirror checkFile's reads. An input of 100 bytes and a tile of 5000 give 8 + 4 + 4
// + 100 + 8 + 8 + 5000 = 5132 bytes.
std::string fileBytes(const std::string& input, const std::string& tile) {
    std::string out(kMagic, sizeof kMagic);
    putNumber(out, kFormat, 4);
    putNumber(out, input.size(), 4);
    out += input;
    putNumber(out, tile.size(), 8);
    putNumber(out, fnv1a(tile), 8);
    out += tile;
    return out;
}

// Why `bytes` is not a kept mesh of the build `input`, or empty with the tile in `tile`.
std::string checkFile(std::string_view bytes, const std::string& input, std::string_view& tile) {
    Reader r(bytes);
    auto magic = r.part(sizeof kMagic);
    if (!magic || *magic != std::string_view(kMagic, sizeof kMagic)) return "not a navmesh file";
    auto format = r.number(4);
    if (!format || *format != kFormat) return "written in another format";
    auto inputSize = r.number(4);
    auto stored = inputSize ? r.part(*inputSize) : std::nullopt;
    if (!stored) return "cut short";
    if (*stored != input) return "built from another field or with other build parameters";
    auto tileSize = r.number(8);
    auto sum = r.number(8);
    auto t = tileSize && sum ? r.part(*tileSize) : std::nullopt;
    if (!t || !r.atEnd()) return t ? "longer than its parts" : "cut short";
    if (fnv1a(*t) != *sum) return "the mesh's checksum does not match";
    // Set only once every check has passed; it is a view into `bytes`, which must outlive its use.
    tile = *t;
    return {};
}

// Works byte by byte: "Old Mill 2" becomes "Old-Mill-2", and a two-byte UTF-8 letter becomes "--".
// Path separators turn into '-' too, so the name stays a single entry inside the folder.
std::string label(const std::string& name) {
    std::string out;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        out.push_back(plain ? c : '-');
    }
    return out.empty() ? "field" : out;
}

// Padded to exactly 16 digits, a width pruneVersions counts on when it takes names apart.
std::string hex(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Holds an exclusive lock on a folder while it lives: writers in other processes wait.
class FolderLock {
public:
    explicit FolderLock(const fs::path& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    // A copy would close the same descriptor twice and drop the lock early.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

}  // namespace

NavMeshFolder::NavMeshFolder(fs::path folder, std::ostream& warnings) : folder_(std::move(folder)), warnings_(&warnings) {}

// Fields with one name but different numbers get different files, and so do equal fields with
// different names.
fs::path NavMeshFolder::fileFor(const FieldDesc& field) const {
    return folder_ / (label(field.name) + "-" + hex(fnv1a(navMeshBuildInput(field))) + kSuffix);
}

void NavMeshFolder::warn(const std::string& line) {
    std::lock_guard hold(warningLock_);
    *warnings_ << "navmesh cache: " << line << '\n';
}

NavMeshPtr NavMeshFolder::loadOrBuild(const FieldDesc& field, std::string* error, bool* read) {
    if (read) *read = false;
    // Checked first, because fileFor is only meant for fields that validateField accepts.
    if (std::string bad = validateField(field); !bad.empty()) {
        if (error) *error = "navmesh build: " + bad;
        return nullptr;
    }
    const std::string input = navMeshBuildInput(field);
    const fs::path file = fileFor(field);
    if (NavMeshPtr kept = load(file, input)) {
        if (read) *read = true;
        return kept;
    }
    const std::string tile = buildNavMeshData(field, error);
    if (tile.empty()) return nullptr;
    NavMeshPtr mesh = navMeshFromData(tile, error);
    // Written only after Detour has accepted the tile. A failed write does not reach the caller,
    // who still gets the mesh.
    if (mesh) store(file, input, tile);
    return mesh;
}

NavMeshPtr NavMeshFolder::load(const fs::path& file, const std::string& input) {
    std::error_code ec;
    const fs::file_status st = fs::status(file, ec);
    if (!fs::exists(st)) return nullptr;  // not kept yet: no warning
    // Opening something like a named pipe could block, so the type is settled before the file is
    // opened.
    if (!fs::is_regular_file(st)) {
        warn(file.string() + " is not a regular file; the mesh is built and that is left alone");
        return nullptr;
    }
    const uintmax_t size = fs::file_size(file, ec);
    std::string bytes;
    if (!ec && size <= kMaxFileBytes) {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that could not be opened has failed without reaching its end, so it is reported
        // as unreadable and not as cut short.
        if (!in.good() && !in.eof()) ec = std::make_error_code(std::errc::io_error);
    }
    std::string why;
    std::string_view tile;
    // The error is tested before the size, as a failed file_size returns the largest value and
    // would pass for an oversized file.
    if (ec) why = "unreadable (" + ec.message() + ")";
    else if (size > kMaxFileBytes) why = "larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
    else why = checkFile(bytes, input, tile);
    NavMeshPtr mesh;
    if (why.empty()) {
        std::string refused;
        mesh = navMeshFromData(tile, &refused);
        if (!mesh) why = "Detour refuses its mesh";
    }
    if (!why.empty()) warn(file.string() + " is damaged (" + why + "); the mesh is built again");
    return mesh;
}

void NavMeshFolder::store(const fs::path& file, const std::string& input, const std::string& tile) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    std::string failure;
    if (ec || !fs::is_directory(folder_)) {
        failure = "cannot make the folder " + folder_.string() + (ec ? " (" + ec.message() + ")" : " (not a folder)");
    } else {
        FolderLock lock(folder_);
        // Old builds are pruned only after a successful write, so a failed one removes nothing.
        if (auto bad = replaceFileAtomically(file, fileBytes(input, tile))) failure = bad->message;
        else pruneVersions(file);
    }
    // exchange returns the earlier value, so among threads failing together just one gives the
    // warning.
    if (!failure.empty() && !toldUnwritable_.exchange(true))
        warn(failure + "; navmeshes are built at each start until it can be written");
}

// A battlefield keeps the files of its last few builds: two builds of the game, or the content
// before and after a change, then take turns without rebuilding, and none of them can put a
// warning on another's output. A file of another build is never read (its name holds another
// hash), so an old one is dropped quietly, newest kept first.
void NavMeshFolder::pruneVersions(const fs::path& kept) {
    const std::string name = kept.filename().string();
    // "Old-Mill-0123456789abcdef.navmesh" has 33 characters; less 8 for the suffix and 16 for the
    // hash, the first 9 remain: "Old-Mill-".
    const std::string prefix = name.substr(0, name.size() - std::strlen(kSuffix) - 16);  // "<label>-"
    std::vector<std::pair<fs::file_time_type, fs::path>> others;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder_, ec)) {
        const std::string other = e.path().filename().string();
        // Equal length leaves exactly 16 characters between prefix and suffix, which keeps out a
        // longer label such as "Old-Mill-East". The file just written is skipped, so it stays
        // whatever its time says.
        if (other == name || other.size() != name.size() || other.rfind(prefix, 0) != 0 ||
            other.substr(other.size() - std::strlen(kSuffix)) != kSuffix || !e.is_regular_file(ec))
            continue;
        const fs::file_time_type when = e.last_write_time(ec);
        if (!ec) others.emplace_back(when, e.path());
    }
    std::sort(others.begin(), others.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    // The file just written takes one of the kKeptBuilds places. With 4 places and five others,
    // indexes 0 to 2 stay and 3 and 4 are removed.
    for (size_t i = kKeptBuilds - 1; i < others.size(); ++i) fs::remove(others[i].second, ec);
}

namespace {

// Shared ownership lets a build in progress finish with its folder after keepNavMeshesIn has
// replaced it.
struct KeptFolder {
    std::mutex lock;
    std::shared_ptr<NavMeshFolder> folder;
};

// Deliberately process-wide, as the meshes it keeps are: where built navmeshes go on disk.
KeptFolder& keptFolder() {
    static KeptFolder kept;
    return kept;
}

}  // namespace

void keepNavMeshesIn(const fs::path& folder, std::ostream& warnings) {
    KeptFolder& k = keptFolder();
    std::lock_guard hold(k.lock);
    k.folder = folder.empty() ? nullptr : std::make_shared<NavMeshFolder>(folder, warnings);
}

NavMeshPtr keptOrBuiltNavMesh(const FieldDesc& field, std::string* error) {
    std::shared_ptr<NavMeshFolder> folder;
    {
        KeptFolder& k = keptFolder();
        // Held only while the pointer is copied, so long builds neither wait for each other here
        // nor block keepNavMeshesIn.
        std::lock_guard hold(k.lock);
        folder = k.folder;
    }
    return folder ? folder->loadOrBuild(field, error) : buildNavMesh(field, error);
}

}  // namespace engine::nav
