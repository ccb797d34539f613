// units.json: the unit kinds (format and rules in ContentLoader.h).

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "battle/Character.h"
#include "content/ContentLoader.h"
#include "content/JsonFields.h"
#include "content/UnitClasses.h"

namespace game::content {

namespace {

constexpr std::string_view kGunBlast = "gunBlast";  // a gunman's muzzle flash: a child made from the entry's gunBlast
// The order is part of the meaning: readType casts the index to UnitsData::unitType, so "magic" at
// index 2 becomes the enumerator with value 2. A name added or moved here needs the same change in
// the enum.
constexpr std::array<std::string_view, 5> kTypeNames = {"melee", "ranged", "magic", "special", "monster"};

template <size_t N>
std::string listed(const std::array<std::string_view, N>& names) {
    std::string out;
    for (std::string_view n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

// Nothing is returned after the last fail, so this relies on fail not coming back. The other
// readers here do the same when they go on to use a pointer they have just tested.
UnitsData::unitType readType(const FieldReader& r) {
    std::string t = r.text("type");
    for (size_t i = 0; i < kTypeNames.size(); ++i)
        if (kTypeNames[i] == t) return static_cast<UnitsData::unitType>(i);
    r.fail("type", "must be one of " + listed(kTypeNames) + " (found " + inQuotes(t) + ")");
}

std::string classList() {
    std::string out;
    for (const UnitClassRule& c : unitClassRules()) out += (out.empty() ? "" : ", ") + std::string(c.name);
    return out;
}

// The returned rule is a row of the static table, so the reference outlives the entry being read.
// For the two support kinds the class is known but still refused unless it is Character.
const UnitClassRule& readClass(const FieldReader& r, UnitSpec& u) {
    u.className = r.text("class");
    const UnitClassRule* c = findUnitClass(u.className);
    if (!c)
        r.fail("class",
               "names no unit class (found " + inQuotes(u.className) + "; the classes are " + classList() + ")");
    // Their support routines start only in the common start-up.
    if ((u.id == unitIdentification::medik || u.id == unitIdentification::airstrike) && c->name != "Character")
        r.fail("class", "must be Character for the " + u.kind + " (found " + inQuotes(u.className) +
                            "): its support routine starts only with the common start-up");
    return *c;
}

// Each clip starts with its loop flag off; readStates switches it on later for the clips that need
// it. The search for "Attack" here is the general test, and checkAttackClip later applies the
// class's own word.
std::vector<engine::AnimationClip> readClips(const FieldReader& r) {
    const Json& clips = r.object("clips");
    if (clips.empty()) r.fail("clips", "must name at least one clip");
    std::vector<engine::AnimationClip> out;
    bool attack = false;
    for (const auto& [name, length] : clips.items()) {
        if (name.empty()) r.fail("clips", "has a clip without a name");
        // The type is tested before the value, so get<double> is not asked to convert a string or
        // an object and the failure can name the clip.
        if (!length.is_number() || !Range::positive(60).contains(length.get<double>()))
            r.fail("clips", "clip " + inQuotes(name) + " must last " + Range::positive(60).describe() +
                                " seconds (found " + shown(length) + ")");
        out.push_back({name, static_cast<float>(length.get<double>()), false});
        attack = attack || name.find("Attack") != std::string::npos;
    }
    if (!attack) r.fail("clips", "must hold a clip whose name contains \"Attack\" (the blow is timed by it)");
    return out;
}

// The entry fields the unit classes add to the plain Character's content values (each class's
// content values, its muzzle flash, its template field), so that a misspelt field is told from
// another class's.
std::vector<std::string_view> classFieldNames() {
    // The plain class's values are the baseline: whatever Character already reads is common to the
    // unit classes and is not listed as a class's own field.
    const ClassFields plain = findUnitClass("Character")->fields();
    std::vector<std::string_view> out;
    auto add = [&](std::string_view f) {
        // Drops empty names, the baseline and repeats. "Projectile" is the template field of four
        // rows, for example, but enters the list once.
        if (!f.empty() && !plain.hasValue(f) && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    };
    // The Character row passes through the loop as well. Its values are filtered out by the
    // baseline, while its template field is still offered to add.
    for (const UnitClassRule& c : unitClassRules()) {
        const ClassFields fields = c.fields();
        for (std::string_view v : fields.values) add(v);
        if (fields.hasObject(kGunBlast)) add(kGunBlast);
        add(c.hazardField);
    }
    return out;
}

// One kind's class and what its field list names.
struct KindClass {
    // The rule and the name list are held by reference. The rule is static and the list belongs to
    // loadUnits, so a KindClass must not outlive that call.
    const UnitClassRule& rule;
    ClassFields fields;
    unitIdentification id;
    const std::vector<std::string_view>& classFields;  // every class's own fields (classFieldNames)

    bool isClassField(std::string_view field) const {
        return std::find(classFields.begin(), classFields.end(), field) != classFields.end();
    }
    // Whether the class reads `field` of the entry (given whether its switch flag is on).
    bool reads(std::string_view field, bool switchOn) const {
        // The template field is settled first, by kind: "airStrikeBomb" is read for a Character of
        // the airstrike kind and not for a medik. Next come the switched fields, where the flag
        // decides. gunBlast needs its own test at the end because it is an object reference and so
        // is missing from the values.
        if (!rule.hazardField.empty() && field == rule.hazardField) return !rule.hazardKind || *rule.hazardKind == id;
        if (rule.switched(field)) return switchOn;
        return fields.hasValue(field) || (field == kGunBlast && fields.hasObject(kGunBlast));
    }
};

// Reads every content value of the class's field list from the entry, each within the limit
// written beside its field; the class's own fields only where the class reads them.
class ReadValues : public ValueFiller {
public:
    // Keeps a reference to the KindClass, which must stay alive while the visitor is in use.
    ReadValues(const FieldReader& r, const KindClass& k) : ValueFiller(r), k_(k) {}
    bool switchOn = false;  // the class's switch flag as read

    // Records the switch as soon as it has been read, because wanted consults switchOn for the
    // fields visited afterwards. A class must therefore list its flag before the fields it
    // switches: were rechargeTime visited ahead of isRifle, it would still count as switched off.
    void flag(std::string_view name, bool& v) override {
        const bool read = wanted(name);
        ValueFiller::flag(name, v);
        if (read && name == k_.rule.switchFlag) switchOn = v;
    }

private:
    // A field outside the class-field list belongs to the plain Character and is wanted for every
    // class; the others must pass reads.
    bool wanted(std::string_view name) const override { return !k_.isClassField(name) || k_.reads(name, switchOn); }
    const KindClass& k_;
};

// The value of the number field `name` in `c`'s field list (0 when it has none).
float numberField(const Character& c, std::string_view name) {
    // Only number is overridden, so an integer or flag of the same name leaves the result at 0,
    // just like a name that is not there.
    struct Find : engine::FieldVisitor {
        std::string_view name;
        float found = 0;
        void number(std::string_view n, float& v, const engine::Limit&) override {
            if (n == name) found = v;
        }
    } find;
    find.name = name;
    // visitFields hands out writable references and needs a non-const object. The cast is sound as
    // long as the visitor only copies, as Find does, and the component itself was not created
    // const.
    const_cast<Character&>(c).visitFields(find);
    return find.found;
}

// Separates three mistakes that the wide list of known fields lets through. A GanMan with isRifle
// false and a rechargeTime gets the first message, a medik with airStrikeBomb the second, and a
// Hammer with a Mine the third.
void refuseUnreadFields(const FieldReader& r, const KindClass& k, bool switchOn) {
    for (std::string_view f : k.classFields) {
        if (!r.has(f) || k.reads(f, switchOn)) continue;
        if (k.rule.switched(f))
            r.fail(f, "is read only by a " + std::string(k.rule.name) + " with " + std::string(k.rule.switchFlag) +
                          " true");
        // Dereferencing hazardKind is valid here: reads refuses a class's own template field only
        // when hazardKind is set and differs from this kind.
        if (f == k.rule.hazardField)
            r.fail(f, "is read only for the kind " + inQuotes(UnitsData::kindName(*k.rule.hazardKind)));
        r.fail(f, "is not a field of the class " + std::string(k.rule.name));
    }
}

GunBlastSpec readGunBlast(const FieldReader& entry) {
    // A nested reader extends the entry's label, so a bad offset or colour is reported as lying
    // inside gunBlast.
    FieldReader g(entry.file(), entry.entry() + ", gunBlast", entry.object(kGunBlast));
    g.onlyFields({"offset", "color"});
    std::vector<float> o = g.numbers("offset", 3, Range::closed(-5, 5));
    return {{o[0], o[1], o[2]}, g.color("color")};
}

// Resolves the name in two steps: the hazard must exist, and its class must be one the unit class
// accepts. An Artilery whose Projectile names a hazard of class FreezerBall passes the first and
// fails the second. The spec keeps the name, not the pointer that was found.
void readHazardRef(const FieldReader& r, const UnitClassRule& c, UnitSpec& u, const ProjectileSpecs& p) {
    const std::string_view field = c.hazardField;
    u.hazard = r.text(field);
    const HazardSpec* h = p.findHazard(u.hazard);
    if (!h) r.fail(field, "names " + inQuotes(u.hazard) + ", which is none of the hazards of " + p.file);
    if (!c.accepts(h->className))
        r.fail(field, "names " + inQuotes(u.hazard) + ", whose class is " + h->className + "; the class " +
                          std::string(c.name) + " takes " + c.acceptedText());
}

// The rules between values, and the references the class makes from other content.
void checkClassFields(const FieldReader& r, const KindClass& k, UnitSpec& u, const Character& values, bool switchOn,
                      const ProjectileSpecs& p) {
    const UnitClassRule& c = k.rule;
    // values has been filled from the entry by now, so this compares the damage that was read. A
    // Freezer with damage 5 is refused, while a Mage may have it because its ownDamage is true.
    if (!c.ownDamage && values.damage != 0)
        r.fail("damage", "must be 0 for the class " + std::string(c.name) + " (found " +
                             shown(r.require("damage")) + "): what it puts on the field carries the damage");
    // Runs before the muzzle flash and the template are read, so a field the class does not use is
    // reported before the contents of those it does.
    refuseUnreadFields(r, k, switchOn);
    // The hasValue test comes first because numberField returns 0 both for a missing field and for
    // a real zero. Equality is refused too: 3 against a minAttackDistance of 3 fails, 2.9 passes.
    if (k.fields.hasValue("maxApprochAttack") && numberField(values, "maxApprochAttack") >= values.minAttackDistance)
        r.fail("maxApprochAttack", "must be below minAttackDistance, or every target is too close to strike");
    if (k.reads(kGunBlast, switchOn)) u.gunBlast = readGunBlast(r);
    if (!c.hazardField.empty() && k.reads(c.hazardField, switchOn)) readHazardRef(r, c, u, p);
}

// The blow is timed by the first clip holding the class's word; a LandMiner looks for "Attacking".
void checkAttackClip(const FieldReader& r, const UnitSpec& u) {
    // Stricter than the test in readClips for some classes: a LandMiner whose only attack clip is
    // called "Attack1" passes there and is stopped here, because the name lacks "Attacking".
    for (const engine::AnimationClip& clip : u.clips)
        if (clip.name.find(u.attackClipWord()) != std::string::npos) return;
    r.fail("clips", "must hold a clip whose name contains " + inQuotes(u.attackClipWord()) + " (a " + u.className +
                        "'s blow is timed by it)");
}

bool isStateName(std::string_view s) {
    for (const char* n : kUnitStateNames)
        if (s == n) return true;
    return false;
}

// Returns a pointer into the caller's vector so that readStates can change the clip in place. It
// is valid only until the vector grows or is reallocated.
engine::AnimationClip* findClip(std::vector<engine::AnimationClip>& clips, const std::string& name) {
    for (auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

// Reads the state map and marks the clips of the moving and standing states as looping.
std::vector<engine::AnimatorState> readStates(const FieldReader& r, std::vector<engine::AnimationClip>& clips) {
    const Json& states = r.object("states");
    // Two passes make the map exact: this one refuses names outside the known states, and the next
    // demands each known state. The result follows the order of kUnitStateNames, whatever the
    // order in the JSON.
    for (const auto& [state, clip] : states.items())
        if (!isStateName(state))
            r.fail("states", "has the unknown state " + inQuotes(state) +
                                 " (the states are Running, Walk, Idle, Attacking, Block, Die, Win, Crouch)");
    std::vector<engine::AnimatorState> out;
    for (const char* state : kUnitStateNames) {
        auto it = states.find(state);
        if (it == states.end()) r.fail("states", "lacks the state " + inQuotes(state));
        if (!it->is_string())
            r.fail("states", "must map " + inQuotes(state) + " onto a clip name (found " + shown(*it) + ")");
        std::string clipName = it->get<std::string>();
        engine::AnimationClip* clip = findClip(clips, clipName);
        if (!clip)
            r.fail("states",
                   "maps " + inQuotes(state) + " onto " + inQuotes(clipName) + ", which is not one of its clips");
        std::string_view s = state;
        // The flag sits on the clip, not on the state, so a clip shared by Idle and Attacking
        // loops in both.
        if (s == "Running" || s == "Walk" || s == "Idle") clip->loop = true;
        out.push_back({state, clipName});
    }
    return out;
}

// Needs values already filled, since the stopping distance is checked against the
// minAttackDistance read there. Equal distances are refused.
void readBody(const FieldReader& r, UnitSpec& u, const Character& values) {
    u.speed = r.number("speed", Range::positive(20));
    u.stoppingDistance = r.number("stoppingDistance", Range::closed(0, 20));
    if (u.stoppingDistance >= values.minAttackDistance)
        r.fail("stoppingDistance", "must be below minAttackDistance (found " +
                                       shown(r.require("stoppingDistance")) + " against " +
                                       shown(r.require("minAttackDistance")) +
                                       "), or the unit stops out of reach and never strikes");
    u.radius = r.number("radius", Range::positive(2));
    u.height = r.number("height", Range::positive(10));
    // With a radius of 0.5 the height must be at least 1; at exactly 1 the two caps meet and no
    // straight part is left.
    if (u.height < 2 * u.radius)
        r.fail("height", "must be at least twice the radius (the capsule's height includes its caps)");
    u.markers = r.integer("markers", 1, 3);
    if (u.id == unitIdentification::airstrike && u.markers != 3)
        r.fail("markers", "must be 3 for the air strike: its signal lights are children 3 and 4");
}

UnitSpec readUnit(const std::string& file, size_t i, const Json& entry, const ProjectileSpecs& projectiles,
                  const std::vector<std::string_view>& classFields) {
    const std::string at = "units[" + std::to_string(i) + "]";
    // The kind is read through a reader labelled by index alone, because it is not known yet. The
    // second reader adds the kind to the label for the later messages.
    FieldReader first(file, at, entry);
    UnitSpec u;
    u.kind = first.text("kind");
    if (!UnitsData::kindFromName(u.kind, u.id))
        first.fail("kind", "names no unit kind (found " + inQuotes(u.kind) + ")");
    FieldReader r(file, at + " (" + u.kind + ")", entry);
    std::vector<std::string_view> known = {"kind",   "class",  "type",  "light", "speed", "stoppingDistance",
                                           "radius", "height", "clips", "states", "markers"};
    // The fields of all classes are allowed at first, so onlyFields catches just the misspelt
    // names. Fields that belong to another class are left to refuseUnreadFields, which can say why
    // they do not fit.
    known.insert(known.end(), classFields.begin(), classFields.end());
    Character plain;  // its content values, as its field list names them
    const std::vector<std::string_view> valueNames = contentValueNames(plain);
    known.insert(known.end(), valueNames.begin(), valueNames.end());
    r.onlyFields(known);
    const UnitClassRule& c = readClass(r, u);
    const KindClass k{c, c.fields(), u.id, classFields};
    u.type = readType(r);
    u.light = r.boolean("light");
    std::shared_ptr<Character> values = c.make();
    values->id = u.id;
    ReadValues read(r, k);
    // Fills the component from the entry. It must come before readBody and checkClassFields, which
    // compare against its values, and before read.switchOn is used.
    values->visitFields(read);
    readBody(r, u, *values);
    checkClassFields(r, k, u, *values, read.switchOn, projectiles);
    // The move leaves the local pointer empty, so any check that needs *values belongs above this
    // line.
    u.values = std::move(values);
    u.clips = readClips(r);
    checkAttackClip(r, u);
    // Must follow readClips, because it looks up the clips by name and sets their loop flags.
    u.states = readStates(r, u.clips);
    return u;
}

// The returned list is part of doc, so doc must stay alive while the list is used; loadUnits holds
// it as a local for that reason.
const Json& topList(const std::string& file, const Json& doc, const char* key) {
    FieldReader top(file, "top level", doc);
    top.onlyFields({key});
    return top.array(key);
}

}  // namespace

// Returns the units in file order, not in kind order. The class-field list is computed once for
// the whole file because building it creates a component of every class.
std::vector<UnitSpec> loadUnits(const std::filesystem::path& path, const ProjectileSpecs& projectiles) {
    const std::string file = path.string();
    const Json doc = readJsonFile(path);
    const Json& list = topList(file, doc, "units");
    const std::vector<std::string_view> classFields = classFieldNames();
    std::vector<UnitSpec> units;
    // Holds, for each kind, the index of the entry that defined it, or -1. The kind's value is the
    // array index, so the enumerators must run from 0 to kKindCount - 1. If units[2] and units[7]
    // share a kind, the later one fails and its message points back to units[2].
    std::array<int, UnitsData::kKindCount> seenAt;
    seenAt.fill(-1);
    for (size_t i = 0; i < list.size(); ++i) {
        UnitSpec u = readUnit(file, i, list[i], projectiles, classFields);
        int& seen = seenAt[static_cast<size_t>(u.id)];
        if (seen >= 0)
            failFile(file, "units[" + std::to_string(i) + "] (" + u.kind +
                                        "): field \"kind\" repeats the kind of units[" + std::to_string(seen) +
                                        "] (duplicate kind)");
        seen = static_cast<int>(i);
        units.push_back(std::move(u));
    }
    // Together with the duplicate check this leaves exactly one entry per kind, so a successful
    // load returns kKindCount units.
    for (size_t k = 0; k < seenAt.size(); ++k)
        if (seenAt[k] < 0)
            failFile(file, "units: no entry for the kind " +
                                        inQuotes(UnitsData::kindName(static_cast<unitIdentification>(k))) +
                                        " (the catalogue needs every kind)");
    return units;
}

}  // namespace game::content
