/*
 * Turns a content file into a JSON document and then into checked C++ values. readJsonFile loads
 * the bytes and hands them to parseRefusingDuplicates, which watches keys as the parser meets
 * them. A FieldReader then wraps one object of that document: its typed getters go through
 * require, test the JSON type, then the limits, and leave by exception at the first mismatch.
 * ValueFiller drives the same getters from a component's field list. Readers hold references into
 * the document, so it has to stay alive and unmoved while they are in use.
 */
#include "content/JsonFields.h"

#include "platform/FileInput.h"

#include <cmath>
#include <optional>
#include <set>
#include <sstream>

namespace game::content {

namespace fs = std::filesystem;

namespace {

// Parses while watching every object's keys: nlohmann keeps one of two equal keys silently.
Json parseRefusingDuplicates(const std::string& bytes, const std::string& file) {
    // One entry per container still open, innermost last; for an array the key set stays empty.
    struct Open {
        bool isObject = false;
        std::set<std::string> keys;
        std::string name;  // the key the container sits under, or its array's ("" at the top)
    };
    std::vector<Open> open;
    std::string lastKey, duplicate, duplicateIn;
    // The name is worked out before the push because it reads the enclosing container. In
    // {"units": [{"hp": 1, "hp": 2}]} the top object gets "", the array takes "units" from
    // lastKey, and the inner object inherits "units" from the array, so the message says key "hp"
    // is repeated under "units".
    auto enter = [&](bool isObject) {
        std::string name = open.empty() ? std::string() : open.back().isObject ? lastKey : open.back().name;
        open.push_back({isObject, {}, std::move(name)});
    };
    auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
                enter(true);
                break;
            case Json::parse_event_t::array_start:
                enter(false);
                break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                open.pop_back();
                break;
            case Json::parse_event_t::key:
                lastKey = parsed.get<std::string>();
                // Only the first repeat is kept, and nothing is thrown here: parsing runs on, so a
                // syntax error later in the file is the one reported.
                if (!open.back().keys.insert(lastKey).second && duplicate.empty()) {
                    duplicate = lastKey;
                    duplicateIn = open.back().name;
                }
                break;
            default:
                break;
        }
        // Returning false would make the parser drop the value from the document.
        return true;
    };
    // The parser is not recursive, but what handles the document afterwards (printing a value in
    // a message, destroying it) may be: refuse silly nesting first.
    if (auto nesting = engine::jsonNestingProblem(bytes)) failFile(file, "is not content: it " + *nesting);
    Json doc;
    try {
        doc = Json::parse(bytes, watch);
    } catch (const Json::exception& e) {  // parse errors, and numbers beyond a double
        failFile(file, "is not valid JSON: " + engine::jsonErrorText(e));
    }
    if (!duplicate.empty())
        failFile(file, "key " + inQuotes(duplicate) + " appears twice in one object" +
                           (duplicateIn.empty() ? std::string() : " (under " + inQuotes(duplicateIn) + ")"));
    return doc;
}

}  // namespace

void failFile(const std::string& file, const std::string& what) { throw ContentError(file + ": " + what); }

// Text over 40 bytes is cut to 37 plus three dots, so the result never exceeds 40.
std::string shown(const Json& value) {
    std::string s = value.dump();
    return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

Json readJsonFile(const fs::path& file) {
    const std::string name = file.string();
    engine::FileRead read = engine::readRegularFile(file, kMaxContentFileBytes);
    if (read.status == engine::FileRead::Status::absent) failFile(name, "file is missing");
    if (read.status != engine::FileRead::Status::ok) failFile(name, "file " + read.problem);
    return parseRefusingDuplicates(read.bytes, name);
}

// The object is kept by reference, not copied. A wrong type is reported for the entry as a whole,
// as no field is involved yet.
FieldReader::FieldReader(std::string file, std::string entry, const Json& object)
    : file_(std::move(file)), entry_(std::move(entry)), object_(object) {
    if (!object_.is_object()) failEntry(std::string("must be a JSON object (found ") + object_.type_name() + ")");
}

void FieldReader::fail(std::string_view field, const std::string& what) const {
    throw ContentError(file_ + ": " + entry_ + ": field " + inQuotes(field) + " " + what);
}

void FieldReader::failEntry(const std::string& what) const { throw ContentError(file_ + ": " + entry_ + ": " + what); }

void FieldReader::onlyFields(std::initializer_list<std::string_view> known) const {
    onlyFields(std::vector<std::string_view>(known));
}

// Stops at the first unknown key in file order. Known fields that are absent pass here; require
// reports them when they are read.
void FieldReader::onlyFields(const std::vector<std::string_view>& known) const {
    for (const auto& [key, value] : object_.items()) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || key == k;
        if (!ok) fail(key, "is not a known field");
    }
}

// A field set to null counts as present, so a typed getter would then refuse it for its type.
bool FieldReader::has(std::string_view field) const { return object_.contains(std::string(field)); }

const Json& FieldReader::require(std::string_view field) const {
    auto it = object_.find(std::string(field));
    if (it == object_.end()) fail(field, "is missing");
    return *it;
}

// Whole numbers are accepted too. The range is tested before the value is narrowed to float.
float FieldReader::number(std::string_view field, const Range& range) const {
    const Json& v = require(field);
    if (!v.is_number()) fail(field, std::string("must be a number (found ") + v.type_name() + " " + shown(v) + ")");
    double d = v.get<double>();
    if (!std::isfinite(d) || !range.contains(d))
        fail(field, "must be " + range.describe() + " (found " + shown(v) + ")");
    return static_cast<float>(d);
}

int FieldReader::integer(std::string_view field, int lo, int hi) const {
    const Json& v = require(field);
    // Goes by how the number is written: 3 passes, 3.0 is stored as floating point and refused.
    if (!v.is_number_integer()) fail(field, "must be a whole number (found " + shown(v) + ")");
    // An unsigned value beyond long long's range would wrap into it (to -1, say).
    const bool huge = v.is_number_unsigned() && (hi < 0 || v.get<unsigned long long>() > static_cast<unsigned long long>(hi));
    // Take lo = -1, hi = 10 and 18446744073709551615 in the file: n becomes -1 and would pass both
    // bounds, so huge has to refuse it. With a negative hi, an unsigned value is too large
    // whatever it is, and casting hi to unsigned would give a vast limit instead.
    auto n = v.get<long long>();
    if (huge || n < lo || n > hi)
        fail(field, "must be from " + std::to_string(lo) + " to " + std::to_string(hi) + " (found " + shown(v) + ")");
    // Lossless, since n now lies between two ints.
    return static_cast<int>(n);
}

bool FieldReader::boolean(std::string_view field) const {
    const Json& v = require(field);
    if (!v.is_boolean()) fail(field, "must be true or false (found " + shown(v) + ")");
    return v.get<bool>();
}

std::string FieldReader::text(std::string_view field) const {
    const Json& v = require(field);
    if (!v.is_string()) fail(field, std::string("must be a string (found ") + v.type_name() + " " + shown(v) + ")");
    std::string s = v.get<std::string>();
    if (s.empty()) fail(field, "must not be empty");
    return s;
}

// A wrong type, a wrong length and a bad element share one message, which shows the whole array.
std::vector<float> FieldReader::numbers(std::string_view field, size_t count, const Range& range) const {
    const Json& v = require(field);
    auto wrong = [&] {
        fail(field, "must be an array of " + std::to_string(count) + " numbers, each " + range.describe() + " (found " +
                        shown(v) + ")");
    };
    if (!v.is_array() || v.size() != count) wrong();
    std::vector<float> out;
    for (const Json& e : v) {
        // The type test must come first: get<double> on a string would throw the library's own
        // exception instead of a ContentError.
        if (!e.is_number() || !std::isfinite(e.get<double>()) || !range.contains(e.get<double>())) wrong();
        out.push_back(static_cast<float>(e.get<double>()));
    }
    return out;
}

engine::Color FieldReader::color(std::string_view field) const {
    std::vector<float> c = numbers(field, 4, Range::closed(0, 1));
    // Indexing is in bounds because numbers returns exactly four values or throws.
    return {c[0], c[1], c[2], c[3]};
}

// The result refers into the document, so it can be given to another FieldReader for the nested
// fields. An empty object passes.
const Json& FieldReader::object(std::string_view field) const {
    const Json& v = require(field);
    if (!v.is_object()) fail(field, std::string("must be a JSON object (found ") + v.type_name() + ")");
    return v;
}

const Json& FieldReader::array(std::string_view field) const {
    const Json& v = require(field);
    if (!v.is_array()) fail(field, std::string("must be an array (found ") + v.type_name() + ")");
    return v;
}

// A wanted field is mandatory, since the reader throws when it is missing. The value is assigned
// only after its checks pass, so a failure leaves it as it was.
void ValueFiller::number(std::string_view name, float& v, const engine::Limit& limit) {
    if (wanted(name)) v = r_.number(name, limit);
}

// The limit's two ends are converted to int, and both count as allowed values.
void ValueFiller::integer(std::string_view name, int32_t& v, const engine::Limit& limit) {
    if (wanted(name)) v = r_.integer(name, static_cast<int>(limit.min), static_cast<int>(limit.max));
}

void ValueFiller::flag(std::string_view name, bool& v) {
    if (wanted(name)) v = r_.boolean(name);
}

void ValueFiller::color(std::string_view name, engine::Color& v) {
    if (wanted(name)) v = r_.color(name);
}

// Runs the component's own field list with a visitor that notes names and leaves the values
// untouched. The result suits the vector form of onlyFields. It holds views, not copies, so the
// text visitFields passes must outlive it.
std::vector<std::string_view> contentValueNames(engine::Component& c) {
    struct Names : engine::FieldVisitor {
        std::vector<std::string_view> out;
        void number(std::string_view n, float&, const engine::Limit&) override { out.push_back(n); }
        void integer(std::string_view n, int32_t&, const engine::Limit&) override { out.push_back(n); }
        void flag(std::string_view n, bool&) override { out.push_back(n); }
        void color(std::string_view n, engine::Color&) override { out.push_back(n); }
    } names;
    c.visitFields(names);
    return names.out;
}

}  // namespace game::content
