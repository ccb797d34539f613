#pragma once
// Player-facing texts in the player's language.
//
// Content: <content>/strings/languages.json lists the languages in order, the first being the
// default:
//   { "languages": [ { "name": "English", "code": "en", "file": "en.json" }, ... ] }
// and each listed file is one JSON object of text id -> text. A text may hold {0}, {1}...
// placeholders that format() fills.
//
// The player's choice lives in its own small file ({"language": "<code>"}), replaced whole on
// every change so a crash leaves the old or the new choice, never a torn file.

#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/World.h"

namespace engine {

/// One entry of the language list.
struct Language {
    std::string name;  ///< shown to the player and used by the language buttons ("Français")
    std::string code;  ///< short code ("fr"); what the choice file stores
    std::string file;  ///< table file name inside the strings folder ("fr.json")
};

/// Text id -> text of one language.
using StringTable = std::map<std::string, std::string, std::less<>>;

/// Every language and its table, as read from the content folder.
struct LanguageTables {
    std::vector<Language> languages;  ///< list order; the first is the default
    std::vector<StringTable> tables;  ///< tables[i] belongs to languages[i]
};

/// Reads <contentDir>/strings/languages.json and every table it lists. Throws std::runtime_error
/// whose message names the file and the field or key at fault: a missing or unreadable file, text
/// that is not JSON, a missing or non-string field, a non-string text, an empty list, a name or
/// code used twice, a file name that is not one plain name, a listed file that does not exist.
LanguageTables loadLanguageTables(const std::filesystem::path& contentDir);

/// One line per translation fault, empty when every language has exactly the same ids and each
/// text uses the same placeholders as the default language's text: "fr.json lacks \"retry\"".
std::vector<std::string> translationProblems(const LanguageTables& tables);

class Localization {
public:
    /// No languages at all: every lookup shows its id, setLanguage refuses everything.
    Localization() = default;
    /// Starts in the language remembered in `choiceFile`, else the default one. A missing file
    /// is quiet; a damaged one or one naming an unknown language gives the default and one
    /// warning line on `warnings` (which must outlive this object). An empty path never remembers.
    Localization(LanguageTables tables, std::filesystem::path choiceFile, std::ostream& warnings = std::cerr);
    /// Loads the tables from `contentDir` (see loadLanguageTables, which may throw) and starts as above.
    static Localization load(const std::filesystem::path& contentDir, std::filesystem::path choiceFile,
                             std::ostream& warnings = std::cerr);

    /// Every language in list order.
    const std::vector<Language>& languages() const { return tables_.languages; }
    /// Name of the current language; empty when there are no languages.
    const std::string& languageName() const;
    /// Code of the current language; empty when there are no languages.
    const std::string& languageCode() const;
    /// The code of the language called `name` (exact match), or nothing for an unknown name.
    std::optional<std::string> codeOf(std::string_view name) const;

    /// Switches to the language with this name or code and remembers the choice in the choice
    /// file. The language already in use is not switched again, and a choice already remembered
    /// is not written again. False for an unknown language (nothing changes). A failed write is
    /// one warning line; the switch still holds for this run.
    bool setLanguage(std::string_view nameOrCode);

    /// Whether the current language has a text for `key`.
    bool has(std::string_view key) const;
    /// The current language's text for `key`; for a missing key the key itself, so the gap shows
    /// on screen (warned once per key). The reference stays valid as long as this object.
    const std::string& get(std::string_view key) const;
    /// get(key) with each {i} replaced by args[i]; placeholders without an argument stay as they
    /// are, and inserted arguments are not searched for placeholders again.
    std::string format(std::string_view key, std::initializer_list<std::string> args) const;
    /// `value` with `places` digits after the separator the current language writes there (its
    /// text "decimal_separator"; a point without one): "1.5" in English, "1,5" in German.
    std::string decimal(double value, int places) const;

private:
    int indexOf(std::string_view nameOrCode) const;
    void restoreChoice();
    void rememberChoice();

    LanguageTables tables_;
    std::filesystem::path choiceFile_;
    std::ostream* warnings_ = &std::cerr;
    int current_ = -1;            // index into the languages, -1 with none
    std::string rememberedCode_;  // what the choice file holds as far as this object knows
    mutable std::set<std::string, std::less<>> missing_;  // keys shown as themselves; never shrinks, so
                                                          // references from get() stay valid
};

/// The world's localization, so behaviours can reach it: the driver installs the loaded one at
/// start; until then it has no languages and shows every text id as itself.
class LocalizationService : public Service {
public:
    explicit LocalizationService(World&) {}
    /// Replaces the localization in use.
    void install(Localization localization) { localization_ = std::move(localization); }
    Localization& localization() { return localization_; }
    const Localization& localization() const { return localization_; }

private:
    Localization localization_;
};

}  // namespace engine
