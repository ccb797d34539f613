// projectiles.json: the hazards units put on the field and the effects they show (format and
// rules in ContentLoader.h).

#include <algorithm>
#include <set>
#include <string>

#include "content/ContentLoader.h"
#include "content/JsonFields.h"
#include "content/UnitClasses.h"
#include "units/LandMine.h"
#include "units/ArtileryProjectile.h"

namespace game::content {

namespace {

const Range kSize = Range::positive(20);
const Range kOffset = Range::closed(-10, 10);

// Indexes three elements without looking at the size, so it depends on numbers() handing back
// exactly the three it was asked for or not returning at all.
engine::Vec3 vec3(const FieldReader& r, std::string_view field, const Range& range) {
    std::vector<float> v = r.numbers(field, 3, range);
    return {v[0], v[1], v[2]};
}

// The separator goes in only once `out` holds something, so the list has no leading comma. It is
// rebuilt on each call, which matters little as its one use is an error message.
std::string hazardClassList() {
    std::string out;
    for (const HazardClassRule& c : hazardClassRules()) out += (out.empty() ? "" : ", ") + std::string(c.name);
    return out;
}

EffectSpec readEffect(const std::string& file, size_t i, const Json& entry) {
    const std::string at = "effects[" + std::to_string(i) + "]";
    EffectSpec e;
    // The name is read through a reader that knows only the index, because the second reader needs
    // it: from then on messages say "effects[2] (Spark)" instead of just "effects[2]".
    e.name = FieldReader(file, at, entry).text("name");
    FieldReader r(file, at + " (" + e.name + ")", entry);
    r.onlyFields({"name", "mesh", "color", "scale", "playTime"});
    e.mesh = r.text("mesh");
    e.color = r.color("color");
    e.scale = vec3(r, "scale", kSize);
    // Zero is allowed and has a meaning: buildEffect in TemplateBuilder.cpp adds a OneShotEffect
    // only for a time above zero.
    e.playTime = r.number("playTime", Range::closed(0, 60));
    return e;
}

TriggerSpec readTrigger(const FieldReader& entry) {
    // Nests the location, so a bad radius is reported under "hazards[1] (name), trigger" and not
    // as a field of the hazard itself.
    FieldReader r(entry.file(), entry.entry() + ", trigger", entry.object("trigger"));
    TriggerSpec t;
    const std::string shape = r.text("shape");
    if (shape == "sphere") {
        // The allowed fields are checked after the shape is known, so a "size" on a sphere or a
        // "radius" on a box is refused instead of being silently ignored.
        r.onlyFields({"shape", "radius"});
        t.radius = r.number("radius", kSize);
    } else if (shape == "box") {
        r.onlyFields({"shape", "size"});
        t.box = true;
        t.size = vec3(r, "size", kSize);
    } else {
        r.fail("shape", "must be \"sphere\" or \"box\" (found " + inQuotes(shape) + ")");
    }
    return t;
}

std::vector<LookSpec> readLooks(const FieldReader& entry) {
    const Json& list = entry.array("looks");
    std::vector<LookSpec> out;
    for (size_t k = 0; k < list.size(); ++k) {
        FieldReader r(entry.file(), entry.entry() + ", looks[" + std::to_string(k) + "]", list[k]);
        r.onlyFields({"mesh", "color", "offset", "scale", "teamMarker"});
        // The braces fill LookSpec by position, so this order must follow its declaration. Braced
        // values are also evaluated left to right, which makes "mesh" the first field to be
        // complained about when several are wrong.
        out.push_back({r.text("mesh"), r.color("color"), vec3(r, "offset", kOffset), vec3(r, "scale", kSize),
                       r.boolean("teamMarker")});
    }
    return out;
}

// The content values of a hazard class's field list, read from its entry, each checked against
// its limit.
class ReadValues : public ValueFiller {
public:
    explicit ReadValues(const FieldReader& r) : ValueFiller(r) {}
    // A hazard class that lists an integer or colour among its content values fails to load here
    // with the field's name. Supporting such a type means replacing the refusal with a real read.
    void integer(std::string_view name, int32_t&, const engine::Limit&) override { unlisted(name); }
    void color(std::string_view name, engine::Color&) override { unlisted(name); }

private:
    void unlisted(std::string_view name) const { reader().fail(name, "has a type no hazard class reads"); }
};

// What a class's entry reads besides the common fields: its values and its effect field.
std::vector<std::string_view> classFields(const HazardClassRule& c) {
    // The names come from a temporary hazard that is destroyed at the end of this statement, so
    // the views must point at text that outlives it, such as string literals.
    std::vector<std::string_view> out = contentValueNames(*c.make());
    if (!c.effectField.empty()) out.push_back(c.effectField);
    return out;
}

// Every field some hazard class reads, so that a misspelt one is told from another class's.
const std::vector<std::string_view>& allHazardFields() {
    // Built once, on the first call, and kept for the rest of the run. The search before each push
    // keeps a field shared by several classes from being listed twice.
    static const std::vector<std::string_view> all = [] {
        std::vector<std::string_view> out = {"name", "class", "trigger", "looks"};
        for (const HazardClassRule& c : hazardClassRules())
            for (std::string_view f : classFields(c))
                if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
        return out;
    }();
    return all;
}

// Refuses the fields of other classes: a value that nothing reads is a mistake in the file.
void refuseOtherClassFields(const FieldReader& r, const HazardClassRule& c) {
    // Second half of a two-step check: onlyFields in readHazard lets through a field of any hazard
    // class, and this narrows it to the entry's own class, so a misspelt name and a misplaced one
    // get different messages.
    const std::vector<std::string_view> own = classFields(c);
    for (std::string_view f : allHazardFields())
        if (r.has(f) && f != "name" && f != "class" && f != "trigger" && f != "looks" &&
            std::find(own.begin(), own.end(), f) == own.end())
            r.fail(f, "is not a field of the class " + std::string(c.name));
}

// The rules between a class's values.
void checkValues(const FieldReader& r, const Hazard& values) {
    // The cast gives null for a class that is not an ArmingHazard, which skips the rule. Equal
    // times are refused too: 2 and 2 fails, while 1.9 and 2 passes.
    const auto* armed = dynamic_cast<const ArmingHazard*>(&values);
    if (armed && armed->enableTriggerTime >= armed->destroyAfter)
        r.fail("enableTriggerTime", "must be below destroyAfter, or the object is gone before it goes off");
    const auto* shell = dynamic_cast<const ArtileryProjectile*>(&values);
    if (shell && shell->isLandManie && shell->isAirStrike) r.fail("isAirStrike", "cannot be set together with isLandManie");
}

// Reads one entry in dependent steps: the name for the messages, the class to know which fields
// belong, then the values, the rules between them, and last the trigger and looks. The effect's
// name is only stored here; checkReferences looks it up later.
HazardSpec readHazard(const std::string& file, size_t i, const Json& entry) {
    const std::string at = "hazards[" + std::to_string(i) + "]";
    HazardSpec h;
    h.name = FieldReader(file, at, entry).text("name");
    FieldReader r(file, at + " (" + h.name + ")", entry);
    r.onlyFields(allHazardFields());
    h.className = r.text("class");
    const HazardClassRule* c = findHazardClass(h.className);
    if (!c)
        r.fail("class", "names no hazard class (found " + inQuotes(h.className) + "; the classes are " +
                            hazardClassList() + ")");
    // Dereferencing `c` relies on fail() not returning for an unknown class.
    refuseOtherClassFields(r, *c);
    std::unique_ptr<Hazard> values = c->make();
    ReadValues read(r);
    // The hazard walks its own field list and the reader fills in each value it is shown, so a new
    // content field in a class needs no code here.
    values->visitFields(read);
    checkValues(r, *values);
    h.values = std::move(values);
    if (!c->effectField.empty()) h.effect = r.text(c->effectField);
    h.trigger = readTrigger(r);
    h.looks = readLooks(r);
    // One marked look is enough. An empty list leaves this false, so a LandMine without looks is
    // refused below while other classes may have none.
    bool marked = false;
    for (const LookSpec& l : h.looks) marked = marked || l.teamMarker;
    if (marked && h.className != "LandMine")
        r.fail("looks", "may hold a teamMarker look only on a LandMine (nothing recolours a " + h.className + ")");
    if (!marked && h.className == "LandMine")
        r.fail("looks", "must hold a teamMarker look: a mine shows the colour of the side that laid it");
    return h;
}

// Each hazard's effect field names an effect, or for a mine an exploding hazard.
void checkReferences(const ProjectileSpecs& p, const Json& list) {
    // p.hazards and the JSON list share their indices because loadProjectiles appends one spec per
    // entry in file order. That lets the message point at the right entry.
    for (size_t i = 0; i < p.hazards.size(); ++i) {
        const HazardSpec& h = p.hazards[i];
        // The lookup cannot come back null here, as readHazard has already refused unknown class
        // names.
        const HazardClassRule& c = *findHazardClass(h.className);
        if (c.effectField.empty()) continue;
        FieldReader r(p.file, "hazards[" + std::to_string(i) + "] (" + h.name + ")", list[i]);
        if (c.effectIsHazard) {
            // Searches the complete list, so a mine may stand before or after the hazard it names.
            const HazardSpec* target = p.findHazard(h.effect);
            if (!target || target->className != "ArtileryProjectile")
                r.fail(c.effectField,
                       "must name an ArtileryProjectile of \"hazards\" (found " + inQuotes(h.effect) + ")");
        } else if (!p.findEffect(h.effect)) {
            r.fail(c.effectField, "must name one of the \"effects\" (found " + inQuotes(h.effect) + ")");
        }
    }
}

}  // namespace

// Reads both lists, then checks the references between them, since a hazard may name an entry
// further down. Any failure ends the whole load; no partial result is returned.
ProjectileSpecs loadProjectiles(const std::filesystem::path& path) {
    ProjectileSpecs p;
    p.file = path.string();
    const Json doc = readJsonFile(path);
    FieldReader top(p.file, "top level", doc);
    top.onlyFields({"effects", "hazards"});
    const Json& effects = top.array("effects");
    const Json& hazards = top.array("hazards");
    // Effects and hazards share one set of names because buildProjectileTemplates puts both in a
    // single map, where a hazard named like an effect would replace it.
    std::set<std::string> names;
    auto unique = [&](const std::string& name, const std::string& at) {
        if (!names.insert(name).second)
            failFile(p.file,
                              at + " (" + name + "): field \"name\" repeats another entry's name (duplicate name)");
    };
    for (size_t i = 0; i < effects.size(); ++i) {
        p.effects.push_back(readEffect(p.file, i, effects[i]));
        unique(p.effects.back().name, "effects[" + std::to_string(i) + "]");
    }
    for (size_t i = 0; i < hazards.size(); ++i) {
        p.hazards.push_back(readHazard(p.file, i, hazards[i]));
        unique(p.hazards.back().name, "hazards[" + std::to_string(i) + "]");
    }
    checkReferences(p, hazards);
    return p;
}

}  // namespace game::content
