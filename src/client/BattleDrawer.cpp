/*
 * Draws one frame of a battle from the live world. The object tree is walked first, sorting what
 * it finds into lists for this frame; then come the ground, flat obstacles and ground hazards, the
 * remaining items by depth, and last the marks, bars and numbers on top. Drawing a unit also fills
 * the bar and strike lists, so the overlay has to follow the items. Between frames it keeps a
 * cache of each object's components by slot, the first-seen times behind ages, and each unit's
 * last sprite.
 */
#include "client/BattleDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "client/Figures.h"
#include "client/Scenery.h"
#include "platform/Animation.h"
#include "platform/OneShotEffect.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/ui/RectTransform.h"

namespace client {

using engine::GameObject;
using engine::Vec3;

namespace {

bool isMarker(const GameObject& g) { return g.compareTag("TeamMarker"); }

// The engine's component classes are final: an exact type test finds them without a
// dynamic_cast walk, which matters with a thousand units a frame.
template <class T>
const T* exactly(const engine::Component* c) {
    return typeid(*c) == typeid(T) ? static_cast<const T*>(c) : nullptr;
}

template <class T>
const T* componentOf(const GameObject& g) {
    // Gives the first component of exactly this type that is not destroyed. A destroyed one may
    // still be in the list, so it is passed over rather than ending the search.
    for (const auto& c : g.components())
        if (const T* t = exactly<T>(c.get()); t && !t->isDestroyed()) return t;
    return nullptr;
}

// The uncached look-up. draw dereferences its result for grounds_ and flats_ without a test, which
// relies on collect having put only objects with a shown renderer there.
const engine::Renderer* rendererOf(const GameObject& g) {
    const auto* r = componentOf<engine::Renderer>(g);
    return r && r->enabled() && r->visible ? r : nullptr;
}

// Looks only at direct children and takes the first marker that is both active and shown; the
// fallback covers objects that carry none.
Rgba teamColor(const GameObject& unit, Rgba fallback) {
    for (const GameObject* ch : unit.children())
        if (ch->activeInHierarchy() && isMarker(*ch))
            if (const engine::Renderer* r = rendererOf(*ch)) return toRgba(r->material.color);
    return fallback;
}

// A sphere's radius wins over a box. A box gives half its wider horizontal side, so one of size 2
// by 1 by 6 has radius 3; with neither collider the radius is 1.
float volumeRadius(const GameObject& g) {
    if (const auto* s = g.getComponent<engine::SphereCollider>()) return s->radius;
    if (const auto* b = g.getComponent<engine::BoxCollider>()) return std::max(b->size.x, b->size.z) * 0.5f;
    return 1.0f;
}

// The area effects that come as objects of their own, by mesh: -1 for other meshes.
int areaLook(std::string_view mesh) {
    if (mesh == "gasCloud") return static_cast<int>(HazardKind::GasCloud);
    if (mesh == "frostBlast") return static_cast<int>(HazardKind::FreezeField);
    if (mesh == "vortex") return static_cast<int>(HazardKind::Vortex);
    return -1;
}

// The same object gets the same seed in every frame, so its random-looking details hold still. The
// multiplier is odd, so ids that differ in their low 32 bits give different seeds.
uint32_t seedOf(const GameObject& g) { return static_cast<uint32_t>(g.instanceId() * 2654435761u); }

// The drawing of a field look; -1 when it shows nothing of its own.
int hazardKindOf(game::FieldLook look) {
    using K = HazardKind;
    using L = game::FieldLook;
    // Without a default the compiler can point out a look that was added but not handled here; the
    // return after the switch catches values outside the enumerators.
    switch (look) {
        case L::none: return -1;
        case L::shell: return static_cast<int>(K::Shell);
        case L::bomb: return static_cast<int>(K::Bomb);
        case L::scorch: return static_cast<int>(K::Scorch);
        case L::gasBall: return static_cast<int>(K::GasBall);
        case L::gasCloud: return static_cast<int>(K::GasCloud);
        case L::lightning: return static_cast<int>(K::Lightning);
        case L::iceBall: return static_cast<int>(K::IceBall);
        case L::freezeField: return static_cast<int>(K::FreezeField);
        case L::vortex: return static_cast<int>(K::Vortex);
        case L::mine: return static_cast<int>(K::Mine);
    }
    return -1;
}

}  // namespace

// The view and battle pointers set here serve the helpers during this call, so the helpers must
// not be used outside it. The per-frame lists are emptied before collect refills them, and a null
// renderer turns sprites off, which sends every figure through the triangle batch.
void BattleDrawer::draw(engine::World& world, const ObliqueView& view, TriangleBatch& batch, SDL_Renderer* renderer,
                        SpriteCache* sprites) {
    view_ = &view;
    battle_ = &game::BattleView::of(world);
    units_.clear();
    bars_.clear();
    strikes_.clear();
    // Each unit's latest hit, found by a search of this short list: the marks are few.
    lastHit_.clear();
    for (const game::BattleMark& m : battle_->stats().marks())
        if (m.kind == game::BattleMark::Kind::hit) lastHit_.push_back({m.unit, m.time});
    // The stable sort keeps one unit's hits in mark order. Hits 7 at 1.0, 3 at 1.2 and 7 at 1.5
    // sort to 3 at 1.2, 7 at 1.0, 7 at 1.5; after the two steps below, 3 at 1.2 and 7 at 1.5
    // remain. The list stays ascending by unit, which drawUnit's binary search needs.
    std::stable_sort(lastHit_.begin(), lastHit_.end(), [](const Hit& x, const Hit& y) { return x.unit < y.unit; });
    // Keeps the last of each unit's run (its latest mark): unique from the back leaves them at the end.
    auto firsts = std::unique(lastHit_.rbegin(), lastHit_.rend(), [](const Hit& x, const Hit& y) { return x.unit == y.unit; });
    lastHit_.erase(lastHit_.begin(), firsts.base());
    renderer_ = renderer;
    sprites_ = renderer ? sprites : nullptr;
    time_ = static_cast<float>(world.time().time);
    // Counted up before anything is collected or drawn: ageOf stamps entries with this number, and
    // drawUnit compares it with the frame in which a unit was last shown.
    ++frame_;
    items_.clear();
    grounds_.clear();
    flats_.clear();
    groundHazards_.clear();
    canvases_.clear();
    counts_ = {};
    for (const GameObject* root : world.rootObjects()) collect(*root);

    Rgba backdrop{40, 44, 40, 255};
    if (!grounds_.empty()) backdrop = toRgba(rendererOf(*grounds_.front())->material.color);
    auto paintGround = [&](TriangleBatch& b) {
        drawBackdrop(b, view, backdrop);
        for (const GameObject* g : grounds_) drawGround(b, view, *g, *rendererOf(*g), time_);
    };
    // The ground is drawn once while nothing of it moves (lava glows with time); without any, the
    // bare backdrop is a rectangle that a menu's own background covers.
    const uint64_t key = grounds_.empty() ? 0 : groundKey(view, backdrop);
    // Key 0 means the ground must not be kept. The same paint function then fills the batch
    // directly, as it also does when the kept ground could not be drawn.
    if (key == 0 || !ground_.draw(renderer_, batch, key, paintGround)) paintGround(batch);
    for (const GameObject* g : flats_) drawObstacle(batch, view, *g, *rendererOf(*g), time_);
    // groundHazards_ holds indices into items_, so this pass has to run before the sort below
    // moves the items.
    for (size_t i : groundHazards_) drawHazardItem(items_[i], batch, true);
    // Without sprites all discs are laid down before the first figure, so no unit's disc covers
    // another's body. With sprites the disc is part of the unit's own picture.
    if (!sprites_)
        for (const Item& it : items_)
            if (it.type == Type::Unit) {
                Vec3 p = it.obj->position();
                const DrawnUnit& u = units_[static_cast<size_t>(it.extra)];
                drawUnitDisc(*it.obj, u.view, known_[u.known], batch, view.toScreen({p.x, 0, p.z}));
            }

    // Greater depth is drawn first, so nearer things cover farther ones. The running number
    // settles ties, because std::sort is not stable and equal depths could otherwise swap from
    // frame to frame and flicker.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
    });
    for (const Item& it : items_) drawItem(it, batch);
    drawOverlay(batch);
    // Forgets objects whose age was not asked for in this frame, which keeps the map from growing.
    // One that comes back later starts again at age 0.
    std::erase_if(seen_, [&](const auto& e) { return e.second.frame != frame_; });
}

// Folds what the painted ground depends on into one number: frame size, view, backdrop, and each
// ground's id, place, scale, colour and material name. A change in one of these gives a new key
// and so a repaint; anything new that drawGround comes to depend on must be added here.
uint64_t BattleDrawer::groundKey(const ObliqueView& view, Rgba backdrop) const {
    uint64_t h = 0xcbf29ce484222325ull;
    auto bits = [](float f) {
        // Compares floats by their exact bits, so even a tiny camera move counts as a change.
        uint32_t u = 0;
        std::memcpy(&u, &f, sizeof u);
        return uint64_t{u};
    };
    auto vec = [&](Vec3 v) { h = hashMix(hashMix(hashMix(h, bits(v.x)), bits(v.y)), bits(v.z)); };
    h = hashMix(hashMix(h, static_cast<uint64_t>(view.width())), static_cast<uint64_t>(view.height()));
    // The screen places of two world points stand for the view's pan and zoom, without reading its
    // inner settings.
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 1, 1}}) {
        Vec2 q = view.toScreen(p);
        h = hashMix(hashMix(h, bits(q.x)), bits(q.y));
    }
    h = hashMix(h, uint64_t{backdrop.r} << 16 | uint64_t{backdrop.g} << 8 | backdrop.b);
    for (const GameObject* g : grounds_) {
        const engine::Renderer& look = *rendererOf(*g);
        if (themeOf(look.material.name) == "lava") return 0;
        h = hashMix(h, g->instanceId());
        vec(g->position());
        vec(g->lossyScale());
        Rgba c = toRgba(look.material.color);
        h = hashMix(h, uint64_t{c.r} << 24 | uint64_t{c.g} << 16 | uint64_t{c.b} << 8 | c.a);
        h = hashMix(h, std::hash<std::string>{}(look.material.name));
    }
    // 0 is kept for a ground that must be repainted each time, so a real hash of 0 is moved to 1.
    return h == 0 ? 1 : h;
}

// The running number equals the item's index at this moment. Callers rely on the new item being
// last when they note items_.size() - 1 or use the order to break ties.
void BattleDrawer::add(Type t, const GameObject& g, const void* part, int extra, float age) {
    items_.push_back({view_->depthOf(g.position()), static_cast<uint32_t>(items_.size()), t, &g, part, extra, age});
}

// Finds the object's cached look-ups by its slot and rebuilds them when the slot has a new owner
// or the object's components or children changed. The entry is reset as a whole, including the
// sprite last shown. Growing known_ may move all entries, so a reference from here must not be
// used after collecting another object.
BattleDrawer::Known& BattleDrawer::known(const GameObject& g) {
    const engine::RefKey& id = g.refKey();
    if (id.index >= known_.size()) known_.resize(id.index + 1);
    Known& k = known_[id.index];
    if (k.generation == id.generation && k.world == id.world && k.components == g.componentsVersion() &&
        k.children == g.childrenVersion())
        return k;
    k = Known{};
    k.world = id.world;
    k.generation = id.generation;
    k.components = g.componentsVersion();
    k.children = g.childrenVersion();
    k.renderer = componentOf<engine::Renderer>(g);
    if (k.renderer) k.meshKind = kindOfMesh(k.renderer->mesh);
    k.unit = battle_->unitSource(g);
    if (k.unit) {
        for (const GameObject* ch : g.children())
            if (isMarker(*ch))
                k.markers.push_back({ch, componentOf<engine::Renderer>(*ch), ch->componentsVersion()});
            else
                k.others.push_back(ch);
        // For a unit the fields below stay at their defaults, so collect has to test for a unit
        // before it looks at them.
        return k;
    }
    k.canvas = componentOf<engine::Canvas>(g);
    k.ui = k.canvas || componentOf<engine::RectTransform>(g);
    k.field = game::BattleView::fieldSource(g);
    k.oneShot = g.getComponent<engine::OneShotEffect>();
    k.particles = g.getComponent<engine::ParticleSystem>();
    return k;
}

// Only the pointer is cached; whether the renderer is enabled and visible is read on each call, so
// hiding one takes effect in the same frame.
const engine::Renderer* BattleDrawer::shownRenderer(const Known& k) {
    const engine::Renderer* r = k.renderer;
    return r && r->enabled() && r->visible ? r : nullptr;
}

const engine::Renderer* BattleDrawer::shownMarker(Known::Marker& m) {
    if (!m.obj->activeInHierarchy()) return nullptr;
    // The unit's entry is checked against the unit's own versions, which need not tell of a
    // component changed on its marker child. The marker's version is therefore compared here and
    // its renderer looked up again when it differs.
    if (m.obj->componentsVersion() != m.components) {
        m.renderer = componentOf<engine::Renderer>(*m.obj);
        m.components = m.obj->componentsVersion();
    }
    const engine::Renderer* r = m.renderer;
    return r && r->enabled() && r->visible ? r : nullptr;
}

std::optional<Rgba> BattleDrawer::markerColor(Known& unit) {
    for (Known::Marker& m : unit.markers)
        if (const engine::Renderer* r = shownMarker(m)) return toRgba(r->material.color);
    return std::nullopt;
}

// Puts an object into the first class that fits. An inactive object ends the walk for its whole
// subtree, and so do units, canvases, other UI objects, fields, area effects and one-shot effects;
// units then collect their own non-marker children. Only what falls through to the end has its
// children walked here.
void BattleDrawer::collect(const GameObject& g) {
    if (!g.activeInHierarchy()) return;
    Known& k = known(g);
    if (k.unit) {
        collectUnit(g, k);
        return;
    }
    if (k.canvas) {  // the UI's; drawn over the field
        if (k.canvas->enabled()) canvases_.push_back(&g);
        return;
    }
    if (k.ui) return;
    if (k.field) {
        collectHazard(g, battle_->field(*k.field));
        return;  // its children are its flying look, which the hazard's own drawing replaces
    }
    const engine::Renderer* r = shownRenderer(k);
    if (r && areaLook(r->mesh) >= 0) {
        add(Type::Area, g, r, areaLook(r->mesh));
        if (isGroundHazard(static_cast<HazardKind>(areaLook(r->mesh)))) groundHazards_.push_back(items_.size() - 1);
        ++counts_.effects;
        return;
    }
    if (const engine::OneShotEffect* fx = k.oneShot) {
        if (fx->isPlaying()) add(Type::Effect, g, fx);
        return;  // the parts of an effect are drawn with it
    }
    // Unlike a one-shot effect, a particle system does not end the walk: its object may also have
    // a mesh to draw and children to collect.
    if (const engine::ParticleSystem* ps = k.particles; ps && ps->enabled() && ps->isPlaying())
        add(Type::Effect, g, nullptr);
    if (r) collectRenderer(g, *r);
    for (const GameObject* ch : g.children()) collect(*ch);
}

// The view is stored before the item is added, since the item carries its index in units_. The
// cache entry is kept as an index too, because a pointer into known_ would dangle once the vector
// grows.
void BattleDrawer::collectUnit(const GameObject& g, const Known& k) {
    units_.push_back({battle_->unit(*k.unit), g.refKey().index});
    add(Type::Unit, g, nullptr, static_cast<int>(units_.size() - 1));
    ++counts_.units;
    // Markers are part of the figure; other children (signal lights, muzzle flashes) draw on their own.
    // By place: collecting a child may grow known_ under `k`.
    const uint32_t at = g.refKey().index;
    for (size_t i = 0; i < known_[at].others.size(); ++i) collect(*known_[at].others[i]);
}

void BattleDrawer::collectHazard(const GameObject& g, const game::FieldView& f) {
    int kind = hazardKindOf(f.look);
    if (kind < 0) return;
    add(Type::Hazard, g, nullptr, kind, f.age);
    if (isGroundHazard(static_cast<HazardKind>(kind))) groundHazards_.push_back(items_.size() - 1);
    ++counts_.hazards;
}

// The mesh name alone decides. The special names are tested first, then the unit models, and
// whatever is left becomes a plain blob, so an unknown mesh still shows up on the field.
void BattleDrawer::collectRenderer(const GameObject& g, const engine::Renderer& r) {
    if (r.mesh == "ground") {
        grounds_.push_back(&g);
        ++counts_.grounds;
    } else if (r.mesh == "obstacle") {
        if (isFlatObstacle(r))
            flats_.push_back(&g);
        else
            add(Type::Obstacle, g, &r);
        ++counts_.obstacles;
    } else if (r.mesh == "base") {
        add(Type::Base, g, &r);
        ++counts_.bases;
    } else if (r.mesh == "bomb") {
        add(Type::Bomb, g, &r);
        ++counts_.hazards;
    } else if (r.mesh == "signal_light") {
        add(Type::Glow, g, &r);
    } else if (r.mesh == "gunBlast" || r.mesh == "marker") {
        // The figure shows its own muzzle flash in its shot and its own markers.
    } else if (kindOfMesh(r.mesh) >= 0) {
        add(Type::Figure, g, &r);  // a unit model with no unit behaviour (a display piece)
    } else {
        add(Type::Blob, g, &r);
        ++counts_.others;
    }
}

// Time since the object was first drawn here, not since it was created: first drawn at 12.0 s, it
// has age 0 then and 0.5 at 12.5 s. Stamping the frame keeps the entry through the clean-up at the
// end of draw, and asking twice in a frame gives the same age.
float BattleDrawer::ageOf(const GameObject& g) {
    auto [it, fresh] = seen_.try_emplace(g.instanceId(), Seen{time_, frame_});
    it->second.frame = frame_;
    return static_cast<float>(time_ - it->second.since);
}

// What the untyped part points to depends on the item's type, so each cast must match what was
// passed to add: a renderer for obstacles, bases, glows, figures and blobs. Hazards that lie on
// the ground are also met here but were painted earlier, so drawHazardItem skips them.
void BattleDrawer::drawItem(const Item& it, TriangleBatch& batch) {
    const ObliqueView& v = *view_;
    const GameObject& g = *it.obj;
    const float px = v.pixelsPerUnit();
    switch (it.type) {
        case Type::Obstacle: drawObstacle(batch, v, g, *static_cast<const engine::Renderer*>(it.part), time_); break;
        case Type::Base:
            drawBase(batch, v, g, toRgba(static_cast<const engine::Renderer*>(it.part)->material.color), time_);
            break;
        case Type::Unit: {
            const DrawnUnit& u = units_[static_cast<size_t>(it.extra)];
            drawUnit(g, u.view, known_[u.known], batch);
            break;
        }
        case Type::Hazard: drawHazardItem(it, batch, false); break;
        case Type::Area: drawHazardItem(it, batch, false); break;
        case Type::Effect: drawEffectItem(g, batch); break;
        case Type::Bomb: drawHazard(batch, v, HazardKind::Bomb, g.position(), 1, ageOf(g), {}, seedOf(g)); break;
        case Type::Glow: {
            Rgba c = toRgba(static_cast<const engine::Renderer*>(it.part)->material.color);
            float r = px * 0.16f * std::max(0.3f, g.lossyScale().x);
            batch.ellipse(v.toScreen(g.position()), r * 1.8f, r * 1.8f, fade(c, 0.35f), 10);
            batch.ellipse(v.toScreen(g.position()), r, r, c, 8);
            break;
        }
        case Type::Figure: {
            const auto* r = static_cast<const engine::Renderer*>(it.part);
            FigureStyle st;
            st.body = toRgba(r->material.color);
            drawFigure(batch, kindOfMesh(r->mesh), v.toScreen(g.position()), 1.8f * px * kFigureScale, true,
                       poseOf(componentOf<engine::Animator>(g)), st);
            break;
        }
        case Type::Blob: {
            const auto* r = static_cast<const engine::Renderer*>(it.part);
            Vec3 s = g.lossyScale();
            // The clamp keeps odd scales in view and in bounds. At 40 pixels per unit, a scale of
            // 0.02 is taken as 0.1 and gives a radius of 2 pixels, while a scale of 10 is taken as
            // 4 and gives 80.
            float rad = px * 0.5f * std::clamp(std::max(s.x, s.z), 0.1f, 4.0f);
            Rgba c = toRgba(r->material.color);
            batch.ellipse(v.toScreen(g.position()), rad, rad, c, 10);
            batch.ellipse(v.toScreen(g.position() + Vec3{-0.15f * s.x, 0.15f * s.y, 0}), rad * 0.35f, rad * 0.35f,
                          shade(c, 1.3f), 6);
            break;
        }
    }
}

// The place is passed in because a sprite is painted around its own origin, while direct drawing
// uses the screen. The colour comes from the first shown marker, then the unit's own renderer,
// then grey. At 40 pixels per unit, a radius of 0.5 gives a 25 pixel disc on a dark one of 27.5.
void BattleDrawer::drawUnitDisc(const GameObject& g, const game::UnitView& u, Known& k, TriangleBatch& batch,
                                Vec2 at) {
    const ObliqueView& v = *view_;
    if (g.position().y < -1.5f) return;
    const engine::Renderer* r = shownRenderer(k);
    Rgba team = markerColor(k).value_or(r ? toRgba(r->material.color) : Rgba{128, 128, 128, 255});
    float alpha = u.dead ? 0.35f : 0.75f;
    float rad = v.pixelsPerUnit() * u.radius * 1.25f;
    batch.ellipse(at, rad * 1.1f, rad * 1.1f * ObliqueView::kDepthSquash, {0, 0, 0, 70}, 10);
    batch.ellipse(at, rad, rad * ObliqueView::kDepthSquash, fade(team, alpha), 10);
}

namespace {

uint32_t packed(Rgba c) {
    return static_cast<uint32_t>(c.r) << 24 | static_cast<uint32_t>(c.g) << 16 | static_cast<uint32_t>(c.b) << 8 | c.a;
}

// Everything that changes a unit's sprite.
SpriteKey unitKey(int kind, const Pose& pose, bool right, const FigureStyle& st, bool dead, int heightPx, int liftPx,
                  int radiusPx, Rgba team) {
    SpriteKey k;
    // Bit fields from the bottom: kind 5 bits, action 3, frame 6, three single flags, marker count
    // 2, then height from bit 19. Only the height is clamped, so a larger value in another field
    // would spill into its neighbour. drawUnit reads the height back as a >> 19, so the two must
    // change together.
    k.a = static_cast<uint32_t>(kind) | static_cast<uint32_t>(pose.action) << 5 |
          static_cast<uint32_t>(frameIndex(pose)) << 8 | (right ? 1u : 0u) << 14 | (st.frozen ? 1u : 0u) << 15 |
          (dead ? 1u : 0u) << 16 | static_cast<uint32_t>(st.markerCount) << 17 |
          static_cast<uint32_t>(std::clamp(heightPx, 0, 2047)) << 19;
    k.b = packed(st.markers[0]);
    // A plain XOR would give the same value whichever way round the second and third colours
    // stood. Turning the third by three bits first tells red then blue from blue then red.
    k.c = packed(st.markers[1]) ^ (packed(st.markers[2]) >> 3 | packed(st.markers[2]) << 29);
    k.d = packed(st.body);
    k.e = packed(team);
    // The lift is negative for a unit above the ground, since screen y grows downwards. Adding
    // 2048 keeps it unsigned: a lift of -30 is stored as 2018.
    k.f = static_cast<uint32_t>(std::clamp(liftPx + 2048, 0, 65535)) |
          static_cast<uint32_t>(std::clamp(radiusPx, 0, 65535)) << 16;
    return k;
}

}  // namespace

// Draws the figure, through a kept sprite where there is a cache, and queues the unit's health bar
// and strike signal for drawOverlay. Both are queued before the ways of drawing part, so they do
// not depend on sprites.
void BattleDrawer::drawUnit(const GameObject& g, const game::UnitView& u, Known& k, TriangleBatch& batch) {
    const ObliqueView& v = *view_;
    int kind = shownRenderer(k) ? k.meshKind : -1;
    if (kind < 0) kind = static_cast<int>(u.kind);
    FigureStyle st;
    st.body = kindColor(kind);
    std::optional<Rgba> marked;
    for (Known::Marker& m : k.markers)
        if (const engine::Renderer* mr = shownMarker(m)) {
            const Rgba c = toRgba(mr->material.color);
            if (!marked) marked = c;
            if (st.markerCount < 3) st.markers[st.markerCount++] = c;
            else break;
        }
    st.frozen = u.frozen;
    const Rgba team = marked.value_or(u.player ? Rgba{40, 110, 235, 255} : Rgba{220, 40, 40, 255});
    if (!u.dead) st.outline = team;
    // A hit washes the figure white for a moment (in four steps, so sprites can be kept).
    if (!lastHit_.empty() && !u.dead) {
        const uint64_t id = g.instanceId();
        auto hit = std::lower_bound(lastHit_.begin(), lastHit_.end(), id, [](const Hit& x, uint64_t y) { return x.unit < y; });
        if (hit != lastHit_.end() && hit->unit == id) {
            float since = time_ - static_cast<float>(hit->time);
            // The wash fades evenly from 0.75 at the hit to nothing after 0.2 s; 0.1 s after the
            // hit it is 0.375.
            if (since >= 0 && since < 0.2f) st.flash = (1.0f - since / 0.2f) * 0.75f;
        }
    }

    Vec3 p = g.position();
    float h = u.height;
    float px = v.pixelsPerUnit() * h * kFigureScale;
    // A unit 2 high at y = -0.5 is drawn at three quarters of its size with its feet on the ground
    // line. Once less than a pixel is left, the return below also drops its bar and signal.
    if (p.y < 0) {  // sinking (into a vortex): what is left above the ground shrinks away
        px *= std::max(0.0f, 1.0f + p.y / h);
        p.y = 0;
    }
    if (px < 1) return;
    if (!u.dead && u.lives < u.maxLives && p.y >= 0) {
        Vec2 head = v.toScreen({p.x, p.y + h * kFigureScale * (u.kind == game::unitIdentification::spider ? 0.65f : 1.0f), p.z});
        // Legible at every zoom: as wide as the figure, within a size that reads and does not crowd.
        bars_.push_back({{head.x, head.y - 6}, std::clamp(v.pixelsPerUnit() * 0.9f, 18.0f, 44.0f),
                         std::clamp(u.lives / u.maxLives, 0.0f, 1.0f), u.player});
    }
    if (u.signalling) strikes_.push_back({p, u.strikeAt, u.player});
    Vec3 fwd = g.forward();
    const float across = v.acrossOf(fwd);
    // Facing nearly straight towards or away from the viewer, a tiny turn would flip the figure
    // back and forth. Between -0.15 and 0.15 the side decides instead: the player's units look
    // right, the others left.
    bool right = across > 0.15f ? true : across < -0.15f ? false : u.player;
    Pose pose = poseFor(u.pose, u.poseTime, u.clipLength);
    const Vec2 ground = v.toScreen({p.x, 0, p.z}), feet = v.toScreen(p);
    if (!sprites_) {
        drawFigure(batch, kind, feet, px, right, pose, st);
        if (st.frozen) drawFrozenShell(batch, kind, feet, px, right);
        return;
    }
    // Rounds the pose to one of a limited set, so that units in nearly the same moment of a
    // movement share a key.
    pose = quantized(pose);
    // The sprite is the unhit figure; a hit's flash goes over it, so hits make no new sprites.
    const float flash = st.flash;
    st.flash = 0;
    const int heightPx = static_cast<int>(std::lround(px));
    const int liftPx = static_cast<int>(std::lround(feet.y - ground.y));
    // Counted in quarter pixels, so a small change of the disc's size still gives a new key: 40
    // pixels per unit and a radius of 0.51 give 82.
    const int radiusPx = static_cast<int>(std::lround(v.pixelsPerUnit() * u.radius * 4));
    // Sends the triangles gathered so far to the renderer first. Without it, things farther away
    // that are still waiting in the batch would be painted over this sprite.
    batch.flush(renderer_);
    SpriteKey key = unitKey(kind, pose, right, st, u.dead, heightPx, liftPx, radiusPx, team);
    // A unit seen in the last draw that needs a new sprite when this frame has made its share
    // shows its last one a frame longer: as it is when it is of the same size, scaled to the new
    // size when not (a zoom in progress remakes every unit's sprite over a few frames).
    const bool seenLast = k.shownFrame + 1 == frame_;
    if (seenLast && !(k.shownKey == key) && sprites_->madeThisFrame() >= kSpritesMadePerFrame &&
        !sprites_->contains(key) && sprites_->contains(k.shownKey)) {
        // The old height comes out of the kept key. Going from 40 to 50 pixels draws the old
        // sprite at 1.25 times its size; a height of 0 is ruled out because it is the divisor.
        // shownKey is left as it was, so the next frame asks for the proper sprite again.
        const uint32_t shownHeight = k.shownKey.a >> 19;
        if (shownHeight == key.a >> 19 && key.f == k.shownKey.f) {
            key = k.shownKey;
        } else if (shownHeight > 0 &&
                   sprites_->drawScaled(k.shown, ground, static_cast<float>(heightPx) / static_cast<float>(shownHeight))) {
            k.shownFrame = frame_;
            if (st.frozen) drawFrozenShell(batch, kind, feet, px, right);
            return;
        }
    }
    // Painted with the ground point at the origin, so one picture serves wherever the unit stands.
    // The figure uses the rounded lift and height that are in the key, not the exact ones, so
    // equal keys mean the same size.
    k.shown = sprites_->draw(key, k.shown, ground, [&](TriangleBatch& under, TriangleBatch& over) {
        drawUnitDisc(g, u, k, under, {0, 0});
        drawFigure(over, kind, {0, static_cast<float>(liftPx)}, static_cast<float>(heightPx), right, pose, st);
    });
    k.shownKey = key;
    k.shownFrame = frame_;
    if (flash > 0) {
        const float tall = kind == static_cast<int>(game::unitIdentification::spider) ? 0.25f : 0.5f;
        batch.ellipse({feet.x, feet.y - px * tall}, px * 0.3f, px * tall * 0.9f,
                      {255, 255, 255, static_cast<uint8_t>(200 * flash)}, 12);
    }
    if (st.frozen) drawFrozenShell(batch, kind, feet, px, right);
}

void BattleDrawer::drawEffectItem(const GameObject& g, TriangleBatch& batch) {
    const auto* fx = g.getComponent<engine::OneShotEffect>();
    const auto* ps = g.getComponent<engine::ParticleSystem>();
    float t = 0.5f;
    // Progress from 0 to 1, from the one-shot effect if it has a play time, else from the
    // particles: 0.3 s into 1.2 s gives 0.25. The tests for a positive length avoid a division by
    // zero, and with neither the effect is drawn at its midpoint.
    if (fx && fx->playTime > 0) t = fx->elapsed() / fx->playTime;
    else if (ps && ps->duration > 0) t = ps->time() / ps->duration;
    Rgba color = ps ? toRgba(ps->startColor) : Rgba{255, 255, 255, 255};
    Rgba second = color;
    if (const GameObject* part = g.child(2))
        if (const auto* pps = part->getComponent<engine::ParticleSystem>()) second = toRgba(pps->startColor);
    drawEffect(batch, *view_, effectKindOf(g.name()), g.position(), t, color, second, seedOf(g));
    ++counts_.effects;
}

void BattleDrawer::drawHazardItem(const Item& it, TriangleBatch& batch, bool groundPass) {
    auto kind = static_cast<HazardKind>(it.extra);
    // Ground hazards reach this method twice, from the ground pass and from the depth-sorted pass.
    // Each kind is drawn only in the pass it belongs to.
    if (isGroundHazard(kind) != groundPass) return;
    const GameObject& g = *it.obj;
    Vec3 p = g.position();
    if (it.type == Type::Area) {  // an effect object: its scale is its extent
        Vec3 s = g.lossyScale();
        drawHazard(batch, *view_, kind, {p.x, groundPass ? 0.0f : p.y, p.z}, std::max(s.x, s.z) * 0.5f, ageOf(g), {},
                   seedOf(g));
        return;
    }
    Rgba team = teamColor(g, {200, 200, 200, 255});
    // A field brings its own age; a negative one means none was given, and the time since it was
    // first drawn is used.
    const float age = it.age >= 0 ? it.age : ageOf(g);
    drawHazard(batch, *view_, kind, p, volumeRadius(g), age, team, seedOf(g));
}

namespace {

// Digits (and + -) as strokes, a dark edge under each: numbers that need no font and batch with
// everything else.
void strokeGlyph(TriangleBatch& b, char ch, Vec2 o, float w, float h, float t, Rgba col) {
    // Segments of a seven-segment digit: a top, b upper right, c lower right, d bottom, e lower
    // left, f upper left, g middle.
    static constexpr uint8_t kDigit[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const Vec2 tl{o.x, o.y}, tr{o.x + w, o.y}, ml{o.x, o.y + h / 2}, mr{o.x + w, o.y + h / 2}, bl{o.x, o.y + h},
        br{o.x + w, o.y + h};
    auto seg = [&](Vec2 a, Vec2 z) { b.segment(a, z, t, col); };
    if (ch == '+') {
        seg({o.x, o.y + h / 2}, {o.x + w, o.y + h / 2});
        seg({o.x + w / 2, o.y + h * 0.2f}, {o.x + w / 2, o.y + h * 0.8f});
        return;
    }
    if (ch == '-') {
        seg({o.x, o.y + h / 2}, {o.x + w, o.y + h / 2});
        return;
    }
    // Other characters draw nothing, but strokeText still moves on by a full place and so leaves a
    // gap.
    if (ch < '0' || ch > '9') return;
    const uint8_t m = kDigit[ch - '0'];
    if (m & 0x01) seg(tl, tr);
    if (m & 0x02) seg(tr, mr);
    if (m & 0x04) seg(mr, br);
    if (m & 0x08) seg(bl, br);
    if (m & 0x10) seg(ml, bl);
    if (m & 0x20) seg(tl, ml);
    if (m & 0x40) seg(ml, mr);
}

void strokeText(TriangleBatch& b, const std::string& text, Vec2 centre, float h, Rgba col) {
    const float w = h * 0.5f, gap = h * 0.22f, t = std::max(1.5f, h * 0.16f);
    const float total = static_cast<float>(text.size()) * (w + gap) - gap;
    // All dark edges go down before the first coloured stroke, so no digit's edge darkens the
    // digit before it. At height 20 a character is 10 wide with a gap of 4.4, so "+12" spans 38.8
    // and is centred on that.
    for (int pass = 0; pass < 2; ++pass) {
        Vec2 o{centre.x - total / 2, centre.y - h / 2};
        for (char ch : text) {
            if (pass == 0)
                strokeGlyph(b, ch, o, w, h, t + 1.4f, {15, 15, 18, static_cast<uint8_t>(col.a * 0.7f)});
            else
                strokeGlyph(b, ch, o, w, h, t, col);
            o.x += w + gap;
        }
    }
}

std::string amountText(float v) {
    long n = std::lround(v);
    // Rounds to a whole number but never below 1, so a small hit does not read as 0.
    return std::to_string(std::max(n, 1L));
}

}  // namespace

void BattleDrawer::drawOverlay(TriangleBatch& batch) {
    const ObliqueView& v = *view_;
    const float px = v.pixelsPerUnit();
    const game::BattleStats& stats = battle_->stats();
    // Medic pulses: a green ring grows from the medic; conversions: a beam from the caster in its
    // side's colour, then a ring in that colour round the converted unit.
    for (const game::BattleMark& m : stats.marks()) {
        const float age = time_ - static_cast<float>(m.time);
        // Marks outlive their drawing, so each is shown by its age alone; 1.2 s is the longest any
        // of the looks below lasts. A negative age, a mark later than the current time, is
        // skipped.
        if (age < 0 || age > 1.2f) continue;
        const Rgba side = m.player ? Rgba{70, 140, 255, 255} : Rgba{235, 60, 50, 255};
        if (m.kind == game::BattleMark::Kind::pulse && age < 0.9f) {
            float k = age / 0.9f;
            Vec2 c = v.toScreen({m.at.x, 0.05f, m.at.z});
            float r = px * (0.6f + 3.4f * k);
            batch.ring(c, r - std::max(2.0f, px * 0.18f), r, ObliqueView::kDepthSquash,
                       fade({90, 240, 120, 255}, 0.85f * (1 - k)), 28);
            batch.ellipse(v.toScreen({m.at.x, 2.3f, m.at.z}), px * 0.28f, px * 0.28f, fade({90, 240, 120, 255}, 1 - k), 10);
            strokeText(batch, "+", v.toScreen({m.at.x, 2.3f, m.at.z}), px * 0.4f, fade({255, 255, 255, 255}, 1 - k));
        } else if (m.kind == game::BattleMark::Kind::convert && age < 1.2f) {
            Vec2 from = v.toScreen({m.from.x, 1.2f, m.from.z}), to = v.toScreen({m.at.x, 1.0f, m.at.z});
            if (age < 0.5f) {
                float a = 1 - age / 0.5f;
                batch.segment(from, to, std::max(3.0f, px * 0.22f), fade({200, 120, 255, 255}, 0.6f * a));
                batch.segment(from, to, std::max(1.5f, px * 0.08f), fade({255, 240, 255, 255}, a));
            }
            // The ring waits at its smallest for 0.2 s while the beam is seen, then grows for one
            // second. At age 0.7 and 40 pixels per unit k is 0.5, giving a radius of 46 pixels at
            // half strength.
            float k = std::clamp((age - 0.2f) / 1.0f, 0.0f, 1.0f);
            Vec2 c = v.toScreen({m.at.x, 0.05f, m.at.z});
            float r = px * (0.5f + 1.3f * k);
            batch.ring(c, r - std::max(2.5f, px * 0.2f), r, ObliqueView::kDepthSquash, fade(side, 1 - k), 24);
        } else if (m.kind == game::BattleMark::Kind::freeze && age < 0.6f) {
            float k = age / 0.6f;
            Vec2 c = v.toScreen({m.at.x, 1.0f, m.at.z});
            for (int i = 0; i < 6; ++i) {
                // 1.0472 radians is a sixth of a turn, so the six strokes form an even star.
                float ang = static_cast<float>(i) * 1.0472f;
                Vec2 d{std::cos(ang), std::sin(ang)};
                float r0 = px * 0.3f, r1 = px * (0.6f + 0.8f * k);
                batch.segment({c.x + d.x * r0, c.y + d.y * r0}, {c.x + d.x * r1, c.y + d.y * r1}, std::max(2.0f, px * 0.1f),
                              fade({210, 245, 255, 255}, 1 - k));
            }
        }
    }
    // An air-strike caller's signal: radio waves over it, and the target marked where the first
    // bomb will fall.
    for (const Strike& s : strikes_) {
        const Rgba side = s.player ? Rgba{90, 160, 255, 255} : Rgba{255, 80, 60, 255};
        Vec2 top = v.toScreen({s.caller.x, s.caller.y + 2.4f, s.caller.z});
        float phase = time_ * 2.0f - std::floor(time_ * 2.0f);
        for (int i = 0; i < 3; ++i) {
            // The three rings are a third of a cycle apart and each cycle takes half a second: at
            // phase 0.5 they stand at 0.5, 0.83 and 0.17, so one is starting as another fades.
            float k = std::fmod(phase + static_cast<float>(i) / 3.0f, 1.0f);
            float r = px * (0.4f + 1.6f * k);
            batch.ring(top, r - std::max(2.5f, px * 0.16f), r, 1.0f, fade({255, 236, 80, 255}, 1 - 0.8f * k), 20);
        }
        Vec2 c = v.toScreen({s.target.x, 0.05f, s.target.z});
        float pulse = 0.85f + 0.15f * std::sin(time_ * 12.0f);
        float r = px * 2.4f * pulse;
        batch.ring(c, r - std::max(3.0f, px * 0.2f), r, ObliqueView::kDepthSquash, fade(side, 0.9f), 32);
        batch.ring(c, r * 0.45f - std::max(2.0f, px * 0.12f), r * 0.45f, ObliqueView::kDepthSquash, fade(side, 0.9f), 20);
        float t = std::max(2.0f, px * 0.12f);
        batch.segment({c.x - r * 1.15f, c.y}, {c.x + r * 1.15f, c.y}, t, fade(side, 0.9f));
        // The upright stroke is shortened by the same squash as the rings, so the cross seems to
        // lie on the ground with them.
        batch.segment({c.x, c.y - r * 1.15f * ObliqueView::kDepthSquash}, {c.x, c.y + r * 1.15f * ObliqueView::kDepthSquash}, t,
                      fade(side, 0.9f));
    }
    // Health bars over damaged units, hidden at full health.
    for (const Bar& b : bars_) {
        const float h = std::max(3.0f, b.width * 0.14f);
        // The limits belong to the lower colour: exactly half is yellow and exactly a quarter is
        // red.
        const Rgba fill = b.fill > 0.5f ? Rgba{80, 220, 80, 255} : b.fill > 0.25f ? Rgba{240, 200, 40, 255} : Rgba{240, 60, 40, 255};
        batch.rect(b.at.x - b.width / 2 - 1, b.at.y - h / 2 - 1, b.width + 2, h + 2, {10, 10, 12, 200});
        batch.rect(b.at.x - b.width / 2, b.at.y - h / 2, b.width * b.fill, h, fill);
        batch.rect(b.at.x - b.width / 2, b.at.y - h / 2 - 2, b.width, 1.5f,
                   b.player ? Rgba{90, 160, 255, 255} : Rgba{255, 80, 60, 255});
    }
    drawNumbers(batch);
}

void BattleDrawer::drawNumbers(TriangleBatch& batch) {
    const ObliqueView& v = *view_;
    const float px = v.pixelsPerUnit();
    constexpr float kLife = 0.9f;
    // Damage and heals of the last moment, merged by screen cell so that a crowd shows a few
    // sums rather than a cloud of digits; when there are still too many, the largest stay.
    struct Num {
        Vec2 at;
        float amount;
        float age;
        bool heal;
    };
    std::vector<Num> nums;
    // Cells grow with the zoom but not below 48 pixels: at 40 pixels per unit they are 104 wide,
    // at 10 they are 48.
    const float cell = std::max(48.0f, px * 2.6f);
    std::unordered_map<uint64_t, size_t> byCell;
    for (const game::BattleMark& m : battle_->stats().marks()) {
        const bool heal = m.kind == game::BattleMark::Kind::heal;
        if (!heal && m.kind != game::BattleMark::Kind::hit) continue;
        const float age = time_ - static_cast<float>(m.time);
        if (age < 0 || age > kLife || m.amount < 0.5f) continue;
        Vec2 at = v.toScreen({m.at.x, m.at.y + 2.0f, m.at.z});
        // The lowest bit separates heals from damage, so the two are never added together in one
        // cell.
        auto key = (static_cast<uint64_t>(static_cast<uint32_t>(std::floor(at.x / cell))) << 33) ^
                   (static_cast<uint64_t>(static_cast<uint32_t>(std::floor(at.y / cell))) << 1) ^ (heal ? 1u : 0u);
        if (auto it = byCell.find(key); it != byCell.end()) {
            Num& n = nums[it->second];
            // The sum stays where the cell's first mark was but takes the youngest age: 12 at age
            // 0.5 and 8 at age 0.1 become 20 at age 0.1, so steady fire keeps its number alive.
            n.amount += m.amount;
            n.age = std::min(n.age, age);
            continue;
        }
        byCell.emplace(key, nums.size());
        nums.push_back({at, m.amount, age, heal});
    }
    // The largest first; a number that would overlap one already placed is left out, so every
    // number shown reads on its own.
    std::sort(nums.begin(), nums.end(), [](const Num& a, const Num& b) { return a.amount > b.amount; });
    constexpr size_t kMostNumbers = 14;
    const float h = std::clamp(px * 0.55f, 11.0f, 26.0f);  // legible at every zoom, never a banner
    std::vector<SDL_FRect> placed;
    for (const Num& n : nums) {
        if (placed.size() == kMostNumbers) break;
        const float k = n.age / kLife;
        Vec2 at{n.at.x, n.at.y - k * h * 2.0f};
        const std::string text = (n.heal ? "+" : "") + amountText(n.amount);
        // 0.72 of the height is strokeText's step per character, 0.5 for the glyph and 0.22 for
        // the gap. The two must change together, or the boxes no longer match the digits.
        const float w = static_cast<float>(text.size()) * h * 0.72f + 3;
        const SDL_FRect box{at.x - w / 2, at.y - h / 2 - 2, w, h + 4};
        if (std::any_of(placed.begin(), placed.end(), [&](const SDL_FRect& o) {
                return box.x < o.x + o.w && o.x < box.x + box.w && box.y < o.y + o.h && o.y < box.y + box.h;
            }))
            continue;
        placed.push_back(box);
        // Full strength for the first 70 percent of its life, then an even fade: at k = 0.85 half
        // is left.
        const float a = k < 0.7f ? 1.0f : 1.0f - (k - 0.7f) / 0.3f;
        const Rgba col = n.heal ? Rgba{110, 255, 130, 255} : Rgba{255, 236, 120, 255};
        strokeText(batch, text, at, h, fade(col, a));
    }
}

}  // namespace client
