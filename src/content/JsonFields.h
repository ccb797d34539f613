#pragma once
// Strict reading of the content's JSON files: whole-file parsing that refuses duplicate keys,
// and checked access to one object's fields. Every failure is a ContentError naming the file,
// the entry and the field.

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentError.h"
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"

namespace game::content {

/// Objects keep their file order (clip order matters).
using Json = nlohmann::ordered_json;

/// Content files are a few tens of kilobytes; a file above this is refused unread.
inline constexpr size_t kMaxContentFileBytes = size_t{16} << 20;

/// The JSON document of `file`. Throws ContentError when the file is missing, not a regular
/// file, unreadable or larger than kMaxContentFileBytes, is not JSON (numbers beyond a double
/// included), nests deeper than engine::kMaxJsonDepth, or repeats a key inside one object.
Json readJsonFile(const std::filesystem::path& file);

/// Allowed values of a number field (the limits written beside each field, platform/Fields.h).
using Range = engine::Limit;

/// Checked access to the fields of one JSON object (an entry of a list, or a nested object).
class FieldReader {
public:
    /// `file` and `entry` ("units[3] (hammer)") name the object in messages. Throws unless `object` is an object.
    FieldReader(std::string file, std::string entry, const Json& object);

    /// Throws when the object has a field not in `known` (a misspelt field would otherwise be ignored).
    void onlyFields(std::initializer_list<std::string_view> known) const;
    /// The same for a list built at run time.
    void onlyFields(const std::vector<std::string_view>& known) const;
    /// Whether the object holds the field.
    bool has(std::string_view field) const;
    /// The field's value; throws when it is missing.
    const Json& require(std::string_view field) const;
    /// A number within `range`.
    float number(std::string_view field, const Range& range) const;
    /// A whole number from `lo` to `hi`.
    int integer(std::string_view field, int lo, int hi) const;
    /// true or false.
    bool boolean(std::string_view field) const;
    /// A non-empty string.
    std::string text(std::string_view field) const;
    /// [r, g, b, a], each from 0 to 1.
    engine::Color color(std::string_view field) const;
    /// An array of exactly `count` numbers, each within `range`.
    std::vector<float> numbers(std::string_view field, size_t count, const Range& range) const;
    /// A JSON object.
    const Json& object(std::string_view field) const;
    /// A JSON array.
    const Json& array(std::string_view field) const;

    /// Throws "<file>: <entry>: field "<field>" <what>".
    [[noreturn]] void fail(std::string_view field, const std::string& what) const;
    /// Throws "<file>: <entry>: <what>".
    [[noreturn]] void failEntry(const std::string& what) const;

    const std::string& file() const { return file_; }
    const std::string& entry() const { return entry_; }

private:
    std::string file_;
    std::string entry_;
    const Json& object_;
};

/// Fills the content values of a field list (platform/Fields.h) from one object, each within the
/// limit written beside its field. A loader whose class reads some fields only in some cases
/// narrows `wanted`.
class ValueFiller : public engine::FieldVisitor {
public:
    explicit ValueFiller(const FieldReader& r) : r_(r) {}
    void number(std::string_view name, float& v, const engine::Limit& limit) override;
    void integer(std::string_view name, int32_t& v, const engine::Limit& limit) override;
    void flag(std::string_view name, bool& v) override;
    void color(std::string_view name, engine::Color& v) override;

protected:
    /// Whether the field is read from the object; a field not wanted keeps its value.
    virtual bool wanted(std::string_view) const { return true; }
    const FieldReader& reader() const { return r_; }

private:
    const FieldReader& r_;
};

/// The names of the content values in `c`'s field list, in its order.
std::vector<std::string_view> contentValueNames(engine::Component& c);

/// A value for messages: its JSON text, shortened when long.
std::string shown(const Json& value);
/// `s` in double quotes, for messages.
inline std::string inQuotes(std::string_view s) {
    // Appended piece by piece: GCC 12 reports a false -Wrestrict for "\"" + std::string(s) in Release builds.
    std::string quoted;
    quoted.reserve(s.size() + 2);
    quoted += '"';
    quoted += s;
    quoted += '"';
    return quoted;
}
/// Throws "<file>: <what>".
[[noreturn]] void failFile(const std::string& file, const std::string& what);

}  // namespace game::content
