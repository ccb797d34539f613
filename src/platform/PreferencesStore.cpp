/*
 * Keeps named 32-bit integers in a sorted map and mirrors them to one JSON file. Constructing a
 * store on a path loads that file at once; reads and changes then touch only the map, and a change
 * marks it dirty until a save succeeds. A file that is unusable is either moved aside, so the
 * store starts empty, or left alone while the store turns memory-only. That turn is final for the
 * store: later saves return false without trying the disk.
 */
#include "platform/PreferencesStore.h"

#include <sys/stat.h>

#include <cstdlib>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/FileInput.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Checks the file's JSON and fills `out`; returns what was wrong, or nothing when it is good.
std::optional<std::string> parseSettings(const std::string& bytes, std::map<std::string, int32_t, std::less<>>& out) {
    // Runs before the parser, so input with refused nesting never reaches it.
    if (auto nesting = engine::jsonNestingProblem(bytes)) return "is not a settings file: it " + *nesting;
    json document;
    try {
        document = json::parse(bytes);
    } catch (const json::parse_error& e) {
        return "is not valid JSON (error at byte " + std::to_string(e.byte) + ")";
    } catch (const json::exception& e) {  // a number too large for a double, for one
        return "is not valid JSON (" + jsonErrorText(e) + ")";
    }
    if (!document.is_object()) return "does not hold a JSON object";
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    for (const auto& [key, value] : document.items()) {
        // Dumping the key as JSON quotes it and escapes control characters, so a line break in a
        // key cannot split the one-line warning.
        const std::string quoted = json(key).dump();
        // A number written as 5.0 or 1e3 parses as floating point and is refused here too, as are
        // true and null.
        if (!value.is_number_integer()) return "has a non-integer value for " + quoted + ": " + value.dump();
        // The parser stores non-negative integers as unsigned, so they are compared as uint64_t:
        // 18446744073709551615 read as int64_t would turn into -1 and pass.
        bool inRange = value.is_number_unsigned() ? value.get<uint64_t>() <= static_cast<uint64_t>(kMax)
                                                  : value.get<int64_t>() >= kMin && value.get<int64_t>() <= kMax;
        if (!inRange) return "has a value for " + quoted + " outside the 32-bit range: " + value.dump();
        out.emplace(key, static_cast<int32_t>(value.get<int64_t>()));
    }
    return std::nullopt;
}

// Conditions that another attempt is unlikely to cure, so save() gives up the disk for them; a
// full disk is not among them and is retried.
bool folderIsUnwritable(const std::error_code& code) {
    return code == std::errc::permission_denied || code == std::errc::operation_not_permitted ||
           code == std::errc::read_only_file_system;
}

}  // namespace

fs::path PreferencesStore::defaultFolder(std::string_view appFolderName) {
    const std::string name(appFolderName);
    // The explicit length 2 keeps the NUL in the search set; a plain literal would end before it
    // and look for the slash alone.
    if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string("/\0", 2)) != std::string::npos) {
        throw std::invalid_argument("PreferencesStore::defaultFolder: \"" + name + "\" is not a plain folder name");
    }
    // XDG asks to ignore a relative XDG_DATA_HOME.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome && fs::path(dataHome).is_absolute()) return fs::path(dataHome) / name;
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".local" / "share" / name;
    return fs::path(name);
}

PreferencesStore::PreferencesStore(std::ostream& warnings, bool persistent)
    : warnings_(&warnings), persistent_(persistent) {}

// file_ is declared before target_, so target_ copies the path already moved into file_, not the
// emptied parameter.
PreferencesStore::PreferencesStore(fs::path file, std::ostream& warnings)
    : file_(std::move(file)), target_(file_), warnings_(&warnings), persistent_(true) {
    if (!file_.has_filename()) {
        throw std::invalid_argument("PreferencesStore: \"" + file_.string() + "\" does not name a file");
    }
    load();
}

PreferencesStore PreferencesStore::inMemory() { return PreferencesStore(std::cerr, false); }

void PreferencesStore::load() {
    // Only a regular file is ours: a device, FIFO or folder given as the file is left alone.
    if (auto kind = nonRegularKind(file_)) {
        keepInMemory("is " + *kind + ", not a regular file");
        return;
    }
    std::error_code ec;
    struct stat link {};
    const bool isLink = ::lstat(file_.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    // Only a link is resolved: canonical() fails for a path that does not exist, which for a plain
    // file is just a first start. A dangling link does fail here and ends in memory.
    const fs::path real = isLink ? fs::canonical(file_, ec) : file_;
    if (ec) {
        keepInMemory("cannot be followed (" + ec.message() + ")");
        return;
    }
    // Set before reading, so that even after an absent or damaged file the next save writes to the
    // link's destination and leaves the link in place.
    target_ = real;
    FileRead read = readRegularFile(real, kMaxFileBytes);
    switch (read.status) {
        // The store stays empty but persistent, and the first save after a change creates the
        // file.
        case FileRead::Status::absent: return;
        case FileRead::Status::notRegular:
        case FileRead::Status::failed: keepInMemory(read.problem); return;
        case FileRead::Status::tooLarge: setAsideDamaged(real, read.problem); return;
        case FileRead::Status::ok: break;
    }
    // parseSettings fills its map entry by entry, so a bad third value leaves two behind; the
    // local map keeps those out of values_.
    std::map<std::string, int32_t, std::less<>> loaded;
    if (auto problem = parseSettings(read.bytes, loaded)) {
        setAsideDamaged(real, *problem);
        return;
    }
    values_ = std::move(loaded);
}

void PreferencesStore::keepInMemory(const std::string& problem) {
    persistent_ = false;
    fellBack_ = true;
    *warnings_ << "preferences: " << file_.string() << " " << problem
               << "; settings are kept in memory only and nothing there is changed\n";
}

void PreferencesStore::setAsideDamaged(const fs::path& real, const std::string& problem) {
    std::string error;
    const std::string named = real == file_ ? file_.string() : file_.string() + " (" + real.string() + ")";
    // On success persistent_ stays true, so a later save writes a fresh file at the now vacant
    // path.
    if (auto aside = moveAside(real, error)) {
        *warnings_ << "preferences: " << named << " " << problem << "; kept it as " << aside->string()
                   << " and started with no settings\n";
        return;
    }
    // Saving would destroy the only copy of the old settings, so stay off the disk.
    persistent_ = false;
    fellBack_ = true;
    *warnings_ << "preferences: " << named << " " << problem << " and could not be moved aside (" << error
               << "); settings are kept in memory only\n";
}

void PreferencesStore::fallBackToMemory(const std::string& reason) {
    persistent_ = false;
    fellBack_ = true;
    *warnings_ << "preferences: cannot store " << file_.string() << " (" << reason
               << "); settings are kept in memory only for this run\n";
}

bool PreferencesStore::ensureFolder() {
    // A bare file name such as settings.json has no parent path, and create_directories needs a
    // non-empty one.
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!ec && !fs::is_directory(folder, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (!ec) return true;
    fallBackToMemory("folder " + folder.string() + ": " + ec.message());
    return false;
}

bool PreferencesStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

int32_t PreferencesStore::getInt(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void PreferencesStore::setInt(std::string_view key, int32_t value) {
    if (auto it = values_.find(key); it != values_.end()) {
        // Or-ing keeps an earlier unsaved change: storing 5 over 5 adds nothing, while 5 to 6 and
        // back to 5 still counts as changed.
        dirty_ |= it->second != value;
        it->second = value;
        return;
    }
    std::string name(key);
    try {
        (void)json(name).dump();  // the file is JSON; a key it cannot hold must fail here, not at save
    } catch (const json::type_error&) {
        // Invalid bytes become the replacement character and non-ASCII is escaped, so building the
        // message cannot throw the same error again.
        const std::string shown = json(name).dump(-1, ' ', true, json::error_handler_t::replace);
        throw std::invalid_argument("PreferencesStore::setInt: key " + shown + " is not valid UTF-8");
    }
    values_.emplace(std::move(name), value);
    dirty_ = true;
}

void PreferencesStore::deleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
        dirty_ = true;
    }
}

std::string PreferencesStore::serialized() const {
    // Starts as an object because a default json is null: an empty store must write {}, which
    // parseSettings accepts.
    json document = json::object();
    for (const auto& [key, value] : values_) document[key] = value;
    return document.dump(2) + "\n";
}

bool PreferencesStore::save() {
    // Tells a store made by inMemory(), which reports success, from one that lost its disk, which
    // reports failure.
    if (!persistent_) return !fellBack_;
    if (!dirty_) return true;
    if (!ensureFolder()) return false;
    if (auto failure = replaceFileAtomically(target_, serialized())) {
        // Either branch leaves dirty_ set, but only the second keeps persistent_, so only there
        // does the next save write again.
        if (failure->refused || folderIsUnwritable(failure->code)) {
            fallBackToMemory(failure->message);
        } else {
            *warnings_ << "preferences: saving " << file_.string() << " failed (" << failure->message
                       << "); the next save tries again\n";
        }
        return false;
    }
    dirty_ = false;
    return true;
}

std::vector<std::pair<std::string, int32_t>> PreferencesStore::entries() const {
    return {values_.begin(), values_.end()};
}

}  // namespace engine
