/*
 * Turns loaded specs and a built-in effect table into template objects in a world the caller
 * passes in. Projectile templates come first, as their name index is what buildUnitTemplate uses
 * to resolve a unit's hazard. Values travel by copying the spec's component onto the new object,
 * after which object references are set by field name. The world creates the objects and the
 * functions hand out plain pointers or references to them, so results must not be used once those
 * objects are gone. Creation order fixes child positions, which the header documents as part of
 * the contract.
 */
#include "content/TemplateBuilder.h"

#include "battle/Character.h"
#include "content/ContentError.h"
#include "content/UiBuild.h"
#include "content/UnitClasses.h"
#include "platform/Animation.h"
#include "platform/NavAgent.h"
#include "platform/OneShotEffect.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiElements.h"
#include "units/Hazard.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

namespace {

// One row per effect pool, found by the Pool value used as an index. Adding or moving a pool means
// changing the table in the same way, since nothing compares the names.
struct EffectLook {
    const char* name;
    Color color;
    float playTime;  // seconds
};

// In particleManager::Pool order.
// clang-format off
constexpr EffectLook kEffects[particleManager::kPoolCount] = {
    {"BloodEffect", {0.7f, 0.0f, 0.0f, 1}, 0.8f},     {"FrostEffect", {0.6f, 0.85f, 1.0f, 1}, 1.2f},
    {"VirusEffect", {0.4f, 0.9f, 0.2f, 1}, 1.0f},     {"HitEffect", {1.0f, 0.9f, 0.5f, 1}, 0.5f},
    {"HitEffect2", {1.0f, 0.8f, 0.4f, 1}, 0.5f},      {"HitEffect3", {1.0f, 1.0f, 0.7f, 1}, 0.5f},
    {"HitEffect4", {0.9f, 0.9f, 0.9f, 1}, 0.5f},      {"HitEffect5", {1.0f, 0.7f, 0.3f, 1}, 0.5f},
    {"SkullEffect", {0.85f, 0.85f, 0.8f, 1}, 1.2f},   {"MagicPoofEffect", {0.8f, 0.4f, 1.0f, 1}, 0.8f},
    {"DeathEffect", {1.0f, 1.0f, 1.0f, 1}, 1.0f},     {"ElectroEffect", {0.5f, 0.7f, 1.0f, 1}, 0.6f},
    {"GrenadeEffect", {1.0f, 0.6f, 0.2f, 1}, 1.0f},   {"BoomEffect", {1.0f, 0.45f, 0.1f, 1}, 1.2f},
    {"NukeEffect", {1.0f, 0.8f, 0.3f, 1}, 1.5f},
};
// clang-format on

constexpr Color kMarkerGrey{0.6f, 0.6f, 0.6f, 1};
constexpr Color kSignalRed{1.0f, 0.15f, 0.1f, 1};
constexpr Color kSignalAmber{1.0f, 0.7f, 0.1f, 1};

// `mesh` and `look` are separate because they may differ: a team marker uses the mesh "marker"
// with the look "team_marker".
engine::Renderer& addRenderer(GameObject& g, const std::string& mesh, const std::string& look, Color color) {
    auto& r = g.addComponent<engine::Renderer>();
    r.mesh = mesh;
    r.material = {look, color};
    return r;
}

// Points the object reference `name` of a component's field list at `target`.
void setObjectField(engine::Component& c, std::string_view name, const GameObject* target) {
    // Only object references reach this override, and one with another name is left alone. If no
    // field has the name, nothing is set and no error is raised, so a misspelt name goes
    // unnoticed.
    struct Set : engine::FieldVisitor {
        std::string_view name;
        const GameObject* target;
        void object(std::string_view n, engine::ObjectRef& v) override {
            if (n == name) v = target;
        }
    } set;
    set.name = name;
    set.target = target;
    c.visitFields(set);
}

// The agent and the capsule take the same radius and height, so walking and hits agree on the
// unit's size. Needs u.values to be set, which buildUnitTemplate checks beforehand.
void addBody(GameObject& t, const UnitSpec& u) {
    auto& agent = t.addComponent<engine::NavAgent>();
    agent.configure(u.speed, u.stoppingDistance);
    agent.radius = u.radius;
    agent.height = u.height;
    auto& anim = t.addComponent<engine::Animator>();
    anim.clips = u.clips;
    anim.states = u.states;
    anim.defaultState = "Idle";
    auto& capsule = t.addComponent<engine::CapsuleCollider>();
    capsule.radius = u.radius;
    capsule.height = u.height;
    // Half the height up puts the capsule's bottom at the object's origin: a unit 2 high gets its
    // centre at 1.
    capsule.center = {0, u.height * 0.5f, 0};
    addRenderer(t, u.kind, u.kind, u.values->myColor);
}

// Marker 0 floats over the head, the others sit on the shoulders.
void addMarkers(engine::World& w, GameObject& t, const UnitSpec& u) {
    for (int i = 0; i < u.markers; ++i) {
        GameObject& m = w.createObject("TeamMarker" + std::to_string(i), &t);
        m.setTag("TeamMarker");
        // With radius 0.5 and height 2, marker 0 lands at (0, 2.25, 0), marker 1 at (-0.5, 1.5, 0)
        // and marker 2 at (0.5, 1.5, 0). A fourth marker would fall on the same spot as marker 2.
        float side = i == 1 ? -1.0f : 1.0f;
        m.setLocalPosition(i == 0 ? Vec3{0, u.height + 0.25f, 0} : Vec3{side * u.radius, u.height * 0.75f, 0});
        addRenderer(m, "marker", "team_marker", kMarkerGrey);
    }
}

// The lights become children 3 and 4 only when three markers were made before them and nothing
// else was added in between.
void addSignalLights(engine::World& w, GameObject& t, const UnitSpec& u) {
    for (int i = 0; i < 2; ++i) {
        GameObject& l = w.createObject(i == 0 ? "SignalLight" : "SignalLight2", &t);
        l.setTag("airStrikeSignal");
        l.setLocalPosition({i == 0 ? -0.15f : 0.15f, u.height + 0.55f, 0});
        addRenderer(l, "signal_light", "signal_light", i == 0 ? kSignalRed : kSignalAmber);
        l.setActive(false);
    }
}

GameObject& addGunBlast(engine::World& w, GameObject& t, const GunBlastSpec& g) {
    GameObject& b = w.createObject("gunBlast", &t);
    b.setLocalPosition(g.offset);
    addRenderer(b, "gunBlast", "gun_blast", g.color);
    b.setActive(false);  // shown only while a shot is fired
    return b;
}

// No hazard name gives null, which leaves the unit's template field pointing at nothing. A name
// that is given but not in the index is an error.
const GameObject* hazardFor(const UnitSpec& u, const TemplateIndex& hazards) {
    if (u.hazard.empty()) return nullptr;
    auto it = hazards.find(u.hazard);
    if (it == hazards.end()) throw ContentError(u.kind + ": no hazard template " + u.hazard);
    return it->second;
}

// Both shapes end up behind a base pointer so that enabling is done in one place. `live` is false
// for the arming classes, whose trigger volume must start disabled.
void addTrigger(GameObject& h, const TriggerSpec& t, bool live) {
    engine::Collider* c = nullptr;
    if (t.box) {
        auto& b = h.addComponent<engine::BoxCollider>();
        b.size = t.size;
        c = &b;
    } else {
        auto& s = h.addComponent<engine::SphereCollider>();
        s.radius = t.radius;
        c = &s;
    }
    c->setEnabled(live);
}

// The mesh name doubles as the child's name and its material look. Offset and scale are local, so
// the looks follow the hazard when it moves.
void addLooks(engine::World& w, GameObject& h, const std::vector<LookSpec>& looks) {
    for (const LookSpec& l : looks) {
        GameObject& g = w.createObject(l.mesh, &h);
        g.setLocalPosition(l.offset);
        g.setLocalScale(l.scale);
        if (l.teamMarker) g.setTag("TeamMarker");
        addRenderer(g, l.mesh, l.mesh, l.color);
    }
}

GameObject& buildEffect(engine::World& w, const EffectSpec& e) {
    GameObject& g = w.createObject(e.name);
    g.setLocalScale(e.scale);
    addRenderer(g, e.mesh, e.mesh, e.color);
    // With a play time of 0 the effect gets no OneShotEffect, so this template has nothing of that
    // kind to end it.
    if (e.playTime > 0) g.addComponent<engine::OneShotEffect>().playTime = e.playTime;
    return g;
}

// A single burst that starts by itself: it does not loop and plays on awake, so showing the effect
// needs no separate call to play it.
engine::ParticleSystem& addParticles(GameObject& g, Color color, float duration) {
    auto& ps = g.addComponent<engine::ParticleSystem>();
    ps.startColor = color;
    ps.duration = duration;
    ps.loop = false;
    ps.playOnAwake = true;
    return ps;
}

}  // namespace

// Does no range check; `pool` must be a real pool value below kPoolCount.
float effectPlayTime(particleManager::Pool pool) { return kEffects[pool].playTime; }

TemplateIndex buildProjectileTemplates(engine::World& w, const ProjectileSpecs& specs) {
    TemplateIndex index;
    for (const EffectSpec& e : specs.effects) index[e.name] = &buildEffect(w, e);
    std::vector<std::pair<const HazardSpec*, engine::Component*>> made;
    for (const HazardSpec& s : specs.hazards) {
        const HazardClassRule* rule = findHazardClass(s.className);
        if (!rule) throw ContentError(s.name + ": class " + s.className + " names no hazard class");
        // The component is copied from the values, not made from the class name, so a mismatch
        // would build an object whose behaviour contradicts its spec. Missing values are caught by
        // the same test.
        if (!s.values || s.values->typeName() != rule->name)
            throw ContentError(s.name + ": its values are not those of the class " + s.className);
        GameObject& h = w.createObject(s.name);
        // Keeps each spec with the component just made from it for the second pass. The spec
        // pointers refer into `specs.hazards`, which stays unchanged throughout.
        made.emplace_back(&s, &h.addComponentCopy(*s.values));  // the hazard's values, as loaded
        addTrigger(h, s.trigger, !rule->arming);
        addLooks(w, h, s.looks);
        index[s.name] = &h;
    }
    // Effects are wired once every template exists: a mine's blast is itself a hazard.
    for (auto [s, c] : made) {
        if (s->effect.empty()) continue;
        auto it = index.find(s->effect);
        if (it == index.end()) throw ContentError(s->name + ": no template " + s->effect);
        // The class lookup is not checked again, since the first loop threw for any unknown class.
        setObjectField(*c, findHazardClass(s->className)->effectField, it->second);
    }
    return index;
}

// The class component goes on first, then the body, then the children. Markers must precede the
// flash and the lights, because child positions count from the markers.
GameObject& buildUnitTemplate(engine::World& w, const UnitSpec& u, const TemplateIndex& hazards) {
    const UnitClassRule* rule = findUnitClass(u.className);
    if (!rule) throw ContentError(u.kind + ": class " + u.className + " names no unit class");
    if (!u.values || u.values->typeName() != rule->name)
        throw ContentError(u.kind + ": its values are not those of the class " + u.className);
    GameObject& t = w.createObject(u.kind);
    engine::Component& c = t.addComponentCopy(*u.values);  // the kind's values, as loaded
    addBody(t, u);
    addMarkers(w, t, u);
    // For a class without a hazard field the lookup is skipped altogether, so a hazard named in
    // such a spec is not checked here.
    if (!rule->hazardField.empty()) setObjectField(c, rule->hazardField, hazardFor(u, hazards));
    // Needs both a flash in the spec and a "gunBlast" field in the class; otherwise no child is
    // made. On an air strike the flash would push the signal lights one position further.
    if (u.gunBlast && rule->fields().hasObject("gunBlast")) setObjectField(c, "gunBlast", &addGunBlast(w, t, *u.gunBlast));
    if (u.id == unitIdentification::airstrike) addSignalLights(w, t, u);
    return t;
}

std::array<GameObject*, particleManager::kPoolCount> buildEffectTemplates(engine::World& w) {
    std::array<GameObject*, particleManager::kPoolCount> out{};
    for (size_t p = 0; p < out.size(); ++p) {
        const EffectLook& look = kEffects[p];
        GameObject& e = w.createObject(look.name);
        addParticles(e, look.color, look.playTime);
        // The same table value sets the particles' duration and the effect's lifetime, and
        // effectPlayTime reports it too, so all three stay in step.
        e.addComponent<engine::OneShotEffect>().playTime = look.playTime;
        // The order of these names matters: children 2 and 3, Chunks and Splash, are the ones the
        // header says take the dying unit's colour.
        if (p == particleManager::Death)
            for (const char* part : {"Flash", "Smoke", "Chunks", "Splash"})
                addParticles(w.createObject(part, &e), look.color, look.playTime);
        out[p] = &e;
    }
    return out;
}

// The anchors keep the parts apart on the 620 high panel: the title is centred at 465 and covers
// 385 to 545, the button is centred at 124 and covers 59 to 189.
GameObject& buildPopupTemplate(engine::World& w, const std::string& name, const std::string& title) {
    GameObject& p = w.createObject(name);
    ui::placeAt(p, {0.5f, 0.5f}, {820, 620});
    p.addComponent<engine::Image>().color = {0.95f, 0.93f, 0.88f, 1};
    auto& popup = p.addComponent<engine::Popup>();

    GameObject& t = w.createObject("Title", &p);
    ui::placeAt(t, {0.5f, 0.75f}, {760, 160});
    auto& text = t.addComponent<engine::Text>();
    text.text = title;
    text.fontSize = 90;
    text.raycastTarget = false;

    GameObject& c = w.createObject("Close", &p);
    ui::placeAt(c, {0.5f, 0.2f}, {360, 130});
    c.addComponent<engine::Image>().color = {0.3f, 0.5f, 0.9f, 1};
    // Bound by name, so the string has to match the action the popup offers.
    c.addComponent<engine::Button>().bind(popup, "close");
    GameObject& label = w.createObject("Label", &c);
    label.addComponent<engine::RectTransform>().stretchToParent();
    auto& l = label.addComponent<engine::Text>();
    l.text = "close";
    // The label covers the whole button, so it must not catch the pointer in the button's place.
    l.raycastTarget = false;
    return p;
}

}  // namespace game
