// projectiles.json: the hazards units put on the field and the effects they show (format and
// rules in ContentLoader.h).

#include <set>
#include <string>

#include "content/ContentLoader.h"
#include "content/JsonFields.h"
#include "content/UnitClasses.h"

namespace game {

using content::FieldReader;
using content::inQuotes;
using content::Json;
using content::Range;

namespace {

const Range kSize = Range::positive(20);
const Range kOffset = Range::closed(-10, 10);
const Range kSeconds = Range::positive(60);

engine::Vec3 vec3(const FieldReader& r, std::string_view field, const Range& range) {
    std::vector<float> v = r.numbers(field, 3, range);
    return {v[0], v[1], v[2]};
}

std::string hazardClassList() {
    std::string out;
    for (const HazardClassRule& c : hazardClassRules()) out += (out.empty() ? "" : ", ") + std::string(c.name);
    return out;
}

EffectSpec readEffect(const std::string& file, size_t i, const Json& entry) {
    const std::string at = "effects[" + std::to_string(i) + "]";
    EffectSpec e;
    e.name = FieldReader(file, at, entry).text("name");
    FieldReader r(file, at + " (" + e.name + ")", entry);
    r.onlyFields({"name", "mesh", "color", "scale", "playTime"});
    e.mesh = r.text("mesh");
    e.color = r.color("color");
    e.scale = vec3(r, "scale", kSize);
    e.playTime = r.number("playTime", Range::closed(0, 60));
    return e;
}

TriggerSpec readTrigger(const FieldReader& entry) {
    FieldReader r(entry.file(), entry.entry() + ", trigger", entry.object("trigger"));
    TriggerSpec t;
    const std::string shape = r.text("shape");
    if (shape == "sphere") {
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
        out.push_back({r.text("mesh"), r.color("color"), vec3(r, "offset", kOffset), vec3(r, "scale", kSize),
                       r.boolean("teamMarker")});
    }
    return out;
}

// Every field some hazard class reads, so that a misspelt one is told from another class's.
const std::vector<std::string_view> kHazardFields = {"name",        "class",        "trigger",           "looks",
                                                     "damage",      "destroyAfter", "enableTriggerTime", "isLandManie",
                                                     "isAirStrike", "Explosion",    "vortexEffect"};

// Refuses the fields of other classes: a value that nothing reads is a mistake in the file.
void refuseOtherClassFields(const FieldReader& r, const HazardClassRule& c) {
    auto refuse = [&](std::string_view field, bool reads) {
        if (!reads && r.has(field)) r.fail(field, "is not a field of the class " + std::string(c.name));
    };
    refuse("damage", c.maxDamage > 0);
    refuse("destroyAfter", c.lifetime);
    refuse("enableTriggerTime", c.arming);
    refuse("isLandManie", c.flags);
    refuse("isAirStrike", c.flags);
    refuse("Explosion", c.effectField == "Explosion");
    refuse("vortexEffect", c.effectField == "vortexEffect");
}

void readClassFields(const FieldReader& r, const HazardClassRule& c, HazardSpec& h) {
    if (c.maxDamage > 0) h.damage = r.number("damage", Range::positive(c.maxDamage));
    if (c.lifetime) h.destroyAfter = r.number("destroyAfter", kSeconds);
    if (c.arming) {
        h.enableTriggerTime = r.number("enableTriggerTime", Range::closed(0, 60));
        if (h.enableTriggerTime >= h.destroyAfter)
            r.fail("enableTriggerTime", "must be below destroyAfter, or the object is gone before it goes off");
    }
    if (c.flags) {
        h.isLandManie = r.boolean("isLandManie");
        h.isAirStrike = r.boolean("isAirStrike");
        if (h.isLandManie && h.isAirStrike) r.fail("isAirStrike", "cannot be set together with isLandManie");
    }
    if (!c.effectField.empty()) h.effect = r.text(c.effectField);
}

HazardSpec readHazard(const std::string& file, size_t i, const Json& entry) {
    const std::string at = "hazards[" + std::to_string(i) + "]";
    HazardSpec h;
    h.name = FieldReader(file, at, entry).text("name");
    FieldReader r(file, at + " (" + h.name + ")", entry);
    r.onlyFields(kHazardFields);
    h.className = r.text("class");
    const HazardClassRule* c = findHazardClass(h.className);
    if (!c)
        r.fail("class", "names no hazard class (found " + inQuotes(h.className) + "; the classes are " +
                            hazardClassList() + ")");
    refuseOtherClassFields(r, *c);
    readClassFields(r, *c, h);
    h.trigger = readTrigger(r);
    h.looks = readLooks(r);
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
    for (size_t i = 0; i < p.hazards.size(); ++i) {
        const HazardSpec& h = p.hazards[i];
        const HazardClassRule& c = *findHazardClass(h.className);
        if (c.effectField.empty()) continue;
        FieldReader r(p.file, "hazards[" + std::to_string(i) + "] (" + h.name + ")", list[i]);
        if (c.effectIsHazard) {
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

ProjectileSpecs loadProjectiles(const std::filesystem::path& path) {
    ProjectileSpecs p;
    p.file = path.string();
    const Json doc = content::readJsonFile(path);
    FieldReader top(p.file, "top level", doc);
    top.onlyFields({"effects", "hazards"});
    const Json& effects = top.array("effects");
    const Json& hazards = top.array("hazards");
    std::set<std::string> names;
    auto unique = [&](const std::string& name, const std::string& at) {
        if (!names.insert(name).second)
            content::failFile(p.file,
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

}  // namespace game
