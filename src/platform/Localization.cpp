/*
 * Loads the language list and one text table per language from JSON, compares the tables with each
 * other, and answers text lookups in the language in use. Loading is strict: the first fault
 * throws an error that begins with a file path. Restoring the player's choice is lenient: a file
 * that cannot be used costs a warning and leaves the first language current. Languages and tables
 * are filled in step and current_ indexes both, so their sizes must stay equal. setLanguage moves
 * current_, then rememberChoice stores the new code unless rememberedCode_ already matches.
 */
#include "platform/Localization.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/FileInput.h"
#include "platform/FileOutput.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

[[noreturn]] void fail(const fs::path& file, const std::string& what) {
    throw std::runtime_error(file.string() + ": " + what);
}

// Dumping through json escapes quotes and line breaks, so an odd key still fits on one message
// line.
std::string jsonQuoted(std::string_view s) { return json(std::string(s)).dump(); }

// Text tables and the choice file are small; anything larger is not ours.
constexpr size_t kMaxTableBytes = size_t{4} << 20;
constexpr size_t kMaxChoiceBytes = 4096;

// The size limit and the nesting check come before the parse, so text they refuse never reaches
// json::parse.
json readJsonFile(const fs::path& file) {
    FileRead read = readRegularFile(file, kMaxTableBytes);
    if (read.status == FileRead::Status::absent) fail(file, "file is missing");
    if (read.status != FileRead::Status::ok) fail(file, read.problem);
    if (auto nesting = jsonNestingProblem(read.bytes)) fail(file, "is not a text table: it " + *nesting);
    try {
        return json::parse(read.bytes);
    } catch (const json::exception& e) {  // parse errors, and numbers beyond a double
        fail(file, "is not valid JSON: " + jsonErrorText(e));
    }
}

// A table file name must stay inside the strings folder.
bool isPlainFileName(const std::string& name) {
    // Joined to the strings folder, an absolute path would replace it, so '/' is refused outright.
    // A zero character would end the name early in system calls.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// `where` names the list entry, so a message reads "languages[2].code is missing". Since empty
// strings are refused, a loaded code never equals the empty rememberedCode_ of a new object.
std::string textField(const json& entry, const char* field, const std::string& where, const fs::path& listFile) {
    auto it = entry.find(field);
    const std::string path = where + "." + field;
    if (it == entry.end()) fail(listFile, path + " is missing");
    if (!it->is_string()) fail(listFile, path + " is not a string (found " + it->type_name() + ")");
    std::string value = it->get<std::string>();
    if (value.empty()) fail(listFile, path + " is empty");
    return value;
}

Language readLanguage(const json& entry, size_t i, const fs::path& listFile) {
    const std::string where = "languages[" + std::to_string(i) + "]";
    if (!entry.is_object()) fail(listFile, where + " is not an object (found " + entry.type_name() + ")");
    // Braced initializers run left to right, so the name's fault is reported before the code's and
    // the file's.
    Language language{textField(entry, "name", where, listFile), textField(entry, "code", where, listFile),
                      textField(entry, "file", where, listFile)};
    if (!isPlainFileName(language.file))
        fail(listFile, where + ".file " + jsonQuoted(language.file) + " is not a plain file name");
    return language;
}

std::vector<Language> readLanguageList(const fs::path& listFile) {
    json document = readJsonFile(listFile);
    if (!document.is_object()) fail(listFile, "does not hold a JSON object");
    auto list = document.find("languages");
    if (list == document.end()) fail(listFile, "languages is missing");
    if (!list->is_array() || list->empty()) fail(listFile, "languages is not a non-empty array");
    std::vector<Language> languages;
    std::set<std::string, std::less<>> used;  // names and codes share one namespace for setLanguage
    for (size_t i = 0; i < list->size(); ++i) {
        Language language = readLanguage((*list)[i], i, listFile);
        // Name and code are inserted one after the other, so an entry with "en" for both is
        // refused on the second insert. File names are not compared, so two languages may share a
        // table.
        for (const std::string* id : {&language.name, &language.code})
            if (!used.insert(*id).second)
                fail(listFile, "languages[" + std::to_string(i) + "] reuses the name or code " + jsonQuoted(*id));
        // Moved only after the loop above, whose pointers lead into this object.
        languages.push_back(std::move(language));
    }
    return languages;
}

StringTable readTable(const fs::path& file) {
    json document = readJsonFile(file);
    if (!document.is_object()) fail(file, "does not hold a JSON object of text id -> text");
    StringTable table;
    for (const auto& [key, value] : document.items()) {
        // Only the id must be non-empty; an empty text is accepted.
        if (key.empty()) fail(file, "has an empty text id");
        if (!value.is_string())
            fail(file, "key " + jsonQuoted(key) + ": the text is not a string (found " + value.type_name() + ")");
        table.emplace(key, value.get<std::string>());
    }
    return table;
}

// Length of a "{digits}" placeholder starting at `pos` (0 when there is none); its number in `index`.
size_t placeholderAt(std::string_view text, size_t pos, size_t& index) {
    // `pos` must lie inside `text`. For "{12}" at 0, end stops at 3 on the closing brace, index
    // becomes 12 and the length is 4; "{}" and "{1" give 0.
    if (text[pos] != '{') return 0;
    size_t end = pos + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == pos + 1 || end >= text.size() || text[end] != '}') return 0;
    auto [ptr, ec] = std::from_chars(text.data() + pos + 1, text.data() + end, index);
    if (ec != std::errc{}) return 0;  // a number too large for any argument list
    return end + 1 - pos;
}

std::set<size_t> placeholdersOf(std::string_view text) {
    // A set ignores order and repeats, so "{1} {0} {0}" matches a default text with "{0} {1}".
    std::set<size_t> found;
    for (size_t i = 0; i < text.size(); ++i) {
        size_t index = 0;
        if (size_t n = placeholderAt(text, i, index)) {
            found.insert(index);
            i += n - 1;
        }
    }
    return found;
}

std::string describe(const std::set<size_t>& placeholders) {
    if (placeholders.empty()) return "no placeholder";
    std::string out;
    for (size_t p : placeholders) out += (out.empty() ? "{" : " {") + std::to_string(p) + "}";
    return out;
}

void checkPlaceholders(const LanguageTables& t, size_t i, std::vector<std::string>& problems) {
    for (const auto& [key, text] : t.tables[i]) {
        // The first table is the reference. Ids it lacks are skipped, because translationProblems
        // reports those as lacking.
        auto reference = t.tables[0].find(key);
        if (reference == t.tables[0].end()) continue;
        std::set<size_t> expected = placeholdersOf(reference->second), found = placeholdersOf(text);
        if (found != expected)
            problems.push_back(t.languages[i].file + ": " + jsonQuoted(key) + " uses " + describe(found) + " where " +
                               t.languages[0].file + " uses " + describe(expected));
    }
}

}  // namespace

LanguageTables loadLanguageTables(const fs::path& contentDir) {
    const fs::path folder = contentDir / "strings";
    const fs::path listFile = folder / "languages.json";
    LanguageTables result;
    result.languages = readLanguageList(listFile);
    for (size_t i = 0; i < result.languages.size(); ++i) {
        const Language& language = result.languages[i];
        const fs::path file = folder / language.file;
        std::error_code ec;
        // With an error_code a failed query does not throw but counts as not existing. Checking
        // here blames the list entry, where readTable would name only the table file.
        if (!fs::exists(file, ec))
            fail(listFile, "languages[" + std::to_string(i) + "].file: " + file.string() + " does not exist");
        result.tables.push_back(readTable(file));
    }
    return result;
}

std::vector<std::string> translationProblems(const LanguageTables& t) {
    std::vector<std::string> problems;
    std::set<std::string, std::less<>> allKeys;
    // Collects the ids of all tables, so one found only in a translation is reported against the
    // default language too.
    for (const StringTable& table : t.tables)
        for (const auto& entry : table) allKeys.insert(entry.first);
    for (size_t i = 0; i < t.tables.size() && i < t.languages.size(); ++i) {
        for (const std::string& key : allKeys)
            if (!t.tables[i].contains(key)) problems.push_back(t.languages[i].file + " lacks " + jsonQuoted(key));
        checkPlaceholders(t, i, problems);
    }
    return problems;
}

// --- Localization ------------------------------------------------------------------------------

Localization::Localization(LanguageTables tables, fs::path choiceFile, std::ostream& warnings)
    : tables_(std::move(tables)), choiceFile_(std::move(choiceFile)), warnings_(&warnings) {
    if (tables_.tables.size() != tables_.languages.size())
        throw std::invalid_argument("Localization: " + std::to_string(tables_.languages.size()) + " languages but " +
                                    std::to_string(tables_.tables.size()) + " tables");
    if (tables_.languages.empty()) return;
    // The default goes in first, since restoreChoice changes current_ only on a match.
    current_ = 0;
    restoreChoice();
}

Localization Localization::load(const fs::path& contentDir, fs::path choiceFile, std::ostream& warnings) {
    return Localization(loadLanguageTables(contentDir), std::move(choiceFile), warnings);
}

void Localization::restoreChoice() {
    if (choiceFile_.empty()) return;
    std::error_code ec;
    // symlink_status does not follow links, so a link to nowhere goes on to the read instead of
    // passing for a first run.
    if (!fs::exists(fs::symlink_status(choiceFile_, ec))) return;  // first run: the default, quietly
    auto damaged = [&](const std::string& why) {
        *warnings_ << "localization: " << choiceFile_.string() << " " << why << "; using "
                   << tables_.languages[0].name << "\n";
    };
    FileRead read = readRegularFile(choiceFile_, kMaxChoiceBytes);
    if (read.status != FileRead::Status::ok) return damaged(read.problem.empty() ? "cannot be read" : read.problem);
    if (jsonNestingProblem(read.bytes)) return damaged("is not valid JSON");
    json document;
    try {
        document = json::parse(read.bytes);
    } catch (const json::exception&) {
        return damaged("is not valid JSON");
    }
    // A document that is not an object gets the same end() as a missing field, so both share one
    // message.
    auto code = document.is_object() ? document.find("language") : document.end();
    if (code == document.end() || !code->is_string()) return damaged("holds no language code");
    for (size_t i = 0; i < tables_.languages.size(); ++i) {
        if (tables_.languages[i].code != code->get<std::string>()) continue;
        current_ = static_cast<int>(i);
        // Spares setLanguage a rewrite of the same choice. After damage this stays empty, so even
        // picking the default writes the file.
        rememberedCode_ = tables_.languages[i].code;
        return;
    }
    damaged("names an unknown language " + code->dump());
}

void Localization::rememberChoice() {
    const std::string& code = languageCode();
    // Without a file the code counts as remembered at once, so picking the same language again
    // does not come back here.
    if (choiceFile_.empty()) {
        rememberedCode_ = code;
        return;
    }
    std::optional<FileError> failure;
    std::error_code ec;
    if (choiceFile_.has_parent_path()) fs::create_directories(choiceFile_.parent_path(), ec);
    if (ec) failure = FileError{ec, "creating the folder " + choiceFile_.parent_path().string() + ": " + ec.message()};
    else failure = replaceFileAtomically(choiceFile_, json{{"language", code}}.dump() + "\n");
    // rememberedCode_ keeps its old value on failure. If "en" was remembered and writing "fr"
    // fails, setLanguage("fr") tries again, while going back to "en" needs no write.
    if (failure) {
        *warnings_ << "localization: could not remember the language: " << failure->message << "\n";
        return;
    }
    rememberedCode_ = code;
}

int Localization::indexOf(std::string_view nameOrCode) const {
    for (size_t i = 0; i < tables_.languages.size(); ++i) {
        const Language& l = tables_.languages[i];
        if (l.name == nameOrCode || l.code == nameOrCode) return static_cast<int>(i);
    }
    return -1;
}

const std::string& Localization::languageName() const {
    // The result is a reference, so the case without languages needs a string that outlives the
    // call.
    static const std::string none;
    return current_ < 0 ? none : tables_.languages[static_cast<size_t>(current_)].name;
}

const std::string& Localization::languageCode() const {
    static const std::string none;
    return current_ < 0 ? none : tables_.languages[static_cast<size_t>(current_)].code;
}

std::optional<std::string> Localization::codeOf(std::string_view name) const {
    for (const Language& l : tables_.languages)
        if (l.name == name) return l.code;
    return std::nullopt;
}

bool Localization::setLanguage(std::string_view nameOrCode) {
    int index = indexOf(nameOrCode);
    if (index < 0) return false;
    // Must precede the comparison below: languageCode() and rememberChoice both read current_.
    current_ = index;
    if (languageCode() != rememberedCode_) rememberChoice();
    return true;
}

bool Localization::has(std::string_view key) const {
    return current_ >= 0 && tables_.tables[static_cast<size_t>(current_)].contains(key);
}

const std::string& Localization::get(std::string_view key) const {
    if (current_ >= 0) {
        const StringTable& table = tables_.tables[static_cast<size_t>(current_)];
        if (auto it = table.find(key); it != table.end()) return it->second;
    }
    // Although get is const, it records missing keys here. The record is kept across language
    // switches, so a key warned about in one language is not warned about again in another; the
    // table above is still searched first. Without languages nothing is warned.
    auto it = missing_.find(key);
    if (it != missing_.end()) return *it;
    if (current_ >= 0) *warnings_ << "localization: no text for " << jsonQuoted(key) << " in " << languageCode() << "\n";
    return *missing_.emplace(key).first;
}

std::string Localization::format(std::string_view key, std::initializer_list<std::string> args) const {
    const std::string& text = get(key);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t index = 0;
        size_t n = placeholderAt(text, i, index);
        // With one argument "3", "{0} of {1}" becomes "3 of {1}": the first placeholder is skipped
        // whole, while index 1 is out of range, so its brace, digit and brace are copied one by
        // one.
        if (n > 0 && index < args.size()) {
            out += std::data(args)[index];
            i += n;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string Localization::decimal(double value, int places) const {
    char buf[64];
    // Places outside 0 to 9 are clamped, so 12 gives nine digits and -1 gives none.
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(places, 0, 9), value);
    std::string out = buf;
    const size_t point = out.find('.');
    // With zero places there is no point to replace. has() is asked first because get() would warn
    // and return the id itself, which would land inside the number.
    if (point == std::string::npos || !has("decimal_separator")) return out;
    // One character is replaced by the whole text, so the separator may have any length.
    return out.replace(point, 1, get("decimal_separator"));
}

}  // namespace engine
