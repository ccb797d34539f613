#include "client/BattleDrawer.h"

#include <algorithm>
#include <cmath>

#include "client/Figures.h"
#include "client/Scenery.h"
#include "platform/Animation.h"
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
    for (const auto& c : g.components())
        if (const T* t = exactly<T>(c.get()); t && !t->isDestroyed()) return t;
    return nullptr;
}

const engine::Renderer* rendererOf(const GameObject& g) {
    const auto* r = componentOf<engine::Renderer>(g);
    return r && r->enabled() && r->visible ? r : nullptr;
}

Rgba teamColor(const GameObject& unit, Rgba fallback) {
    for (const GameObject* ch : unit.children())
        if (ch->activeInHierarchy() && isMarker(*ch))
            if (const engine::Renderer* r = rendererOf(*ch)) return toRgba(r->material.color);
    return fallback;
}

// A unit's visible renderer, found in one pass over its components.
struct UnitParts {
    const engine::Renderer* renderer = nullptr;
    explicit UnitParts(const GameObject& g) {
        for (const auto& c : g.components())
            if (auto* r = exactly<engine::Renderer>(c.get()); r && !c->isDestroyed()) {
                renderer = r->enabled() && r->visible ? r : nullptr;
                break;
            }
    }
};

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

uint32_t seedOf(const GameObject& g) { return static_cast<uint32_t>(g.instanceId() * 2654435761u); }

// The drawing of a field look; -1 when it shows nothing of its own.
int hazardKindOf(game::FieldLook look) {
    using K = HazardKind;
    using L = game::FieldLook;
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

void BattleDrawer::draw(engine::World& world, const ObliqueView& view, TriangleBatch& batch, SDL_Renderer* renderer,
                        SpriteCache* sprites) {
    view_ = &view;
    battle_ = &game::BattleView::of(world);
    units_.clear();
    renderer_ = renderer;
    sprites_ = renderer ? sprites : nullptr;
    time_ = static_cast<float>(world.time().time);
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
    drawBackdrop(batch, view, backdrop);
    for (const GameObject* g : grounds_) drawGround(batch, view, *g, *rendererOf(*g), time_);
    for (const GameObject* g : flats_) drawObstacle(batch, view, *g, *rendererOf(*g), time_);
    for (size_t i : groundHazards_) drawHazardItem(items_[i], batch, true);
    if (!sprites_)
        for (const Item& it : items_)
            if (it.type == Type::Unit) {
                Vec3 p = it.obj->position();
                drawUnitDisc(*it.obj, units_[static_cast<size_t>(it.extra)], batch, view.toScreen({p.x, 0, p.z}));
            }

    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
    });
    for (const Item& it : items_) drawItem(it, batch);
    std::erase_if(seen_, [&](const auto& e) { return e.second.frame != frame_; });
}

void BattleDrawer::add(Type t, const GameObject& g, const void* part, int extra) {
    items_.push_back({g.position().z, static_cast<uint32_t>(items_.size()), t, &g, part, extra});
}

void BattleDrawer::collect(const GameObject& g) {
    if (!g.activeInHierarchy()) return;
    if (auto u = battle_->unit(g)) {
        collectUnit(g, *u);
        return;
    }
    if (const auto* canvas = componentOf<engine::Canvas>(g)) {  // the UI's; drawn over the field
        if (canvas->enabled()) canvases_.push_back(&g);
        return;
    }
    if (componentOf<engine::RectTransform>(g)) return;
    if (auto f = battle_->field(g)) {
        collectHazard(g, *f);
        return;  // its children are its flying look, which the hazard's own drawing replaces
    }
    if (const engine::Renderer* r = rendererOf(g); r && areaLook(r->mesh) >= 0) {
        add(Type::Area, g, r, areaLook(r->mesh));
        if (isGroundHazard(static_cast<HazardKind>(areaLook(r->mesh)))) groundHazards_.push_back(items_.size() - 1);
        ++counts_.effects;
        return;
    }
    if (const auto* fx = g.getComponent<engine::OneShotEffect>()) {
        if (fx->isPlaying()) add(Type::Effect, g, fx);
        return;  // the parts of an effect are drawn with it
    }
    if (const auto* ps = g.getComponent<engine::ParticleSystem>(); ps && ps->enabled() && ps->isPlaying())
        add(Type::Effect, g, nullptr);
    if (const engine::Renderer* r = rendererOf(g)) collectRenderer(g, *r);
    for (const GameObject* ch : g.children()) collect(*ch);
}

void BattleDrawer::collectUnit(const GameObject& g, const game::UnitView& u) {
    units_.push_back(u);
    add(Type::Unit, g, nullptr, static_cast<int>(units_.size() - 1));
    ++counts_.units;
    // Markers are part of the figure; other children (signal lights, muzzle flashes) draw on their own.
    for (const GameObject* ch : g.children())
        if (!isMarker(*ch)) collect(*ch);
}

void BattleDrawer::collectHazard(const GameObject& g, const game::FieldView& f) {
    int kind = hazardKindOf(f.look);
    if (kind < 0) return;
    add(Type::Hazard, g, nullptr, kind);
    if (isGroundHazard(static_cast<HazardKind>(kind))) groundHazards_.push_back(items_.size() - 1);
    ++counts_.hazards;
}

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

float BattleDrawer::ageOf(const GameObject& g) {
    auto [it, fresh] = seen_.try_emplace(g.instanceId(), Seen{time_, frame_});
    it->second.frame = frame_;
    return static_cast<float>(time_ - it->second.since);
}

void BattleDrawer::drawItem(const Item& it, TriangleBatch& batch) {
    const ObliqueView& v = *view_;
    const GameObject& g = *it.obj;
    const float px = v.pixelsPerUnit();
    switch (it.type) {
        case Type::Obstacle: drawObstacle(batch, v, g, *static_cast<const engine::Renderer*>(it.part), time_); break;
        case Type::Base:
            drawBase(batch, v, g, toRgba(static_cast<const engine::Renderer*>(it.part)->material.color), time_);
            break;
        case Type::Unit: drawUnit(g, units_[static_cast<size_t>(it.extra)], batch); break;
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
            float rad = px * 0.5f * std::clamp(std::max(s.x, s.z), 0.1f, 4.0f);
            Rgba c = toRgba(r->material.color);
            batch.ellipse(v.toScreen(g.position()), rad, rad, c, 10);
            batch.ellipse(v.toScreen(g.position() + Vec3{-0.15f * s.x, 0.15f * s.y, 0}), rad * 0.35f, rad * 0.35f,
                          shade(c, 1.3f), 6);
            break;
        }
    }
}

void BattleDrawer::drawUnitDisc(const GameObject& g, const game::UnitView& u, TriangleBatch& batch, Vec2 at) {
    const ObliqueView& v = *view_;
    if (g.position().y < -1.5f) return;
    const UnitParts parts(g);
    const auto* r = parts.renderer;
    Rgba team = teamColor(g, r ? toRgba(r->material.color) : Rgba{128, 128, 128, 255});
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
    k.a = static_cast<uint32_t>(kind) | static_cast<uint32_t>(pose.action) << 5 |
          static_cast<uint32_t>(frameIndex(pose)) << 8 | (right ? 1u : 0u) << 14 | (st.frozen ? 1u : 0u) << 15 |
          (dead ? 1u : 0u) << 16 | static_cast<uint32_t>(st.markerCount) << 17 |
          static_cast<uint32_t>(std::clamp(heightPx, 0, 2047)) << 19;
    k.b = packed(st.markers[0]);
    k.c = packed(st.markers[1]) ^ (packed(st.markers[2]) >> 3 | packed(st.markers[2]) << 29);
    k.d = packed(st.body);
    k.e = packed(team);
    k.f = static_cast<uint32_t>(std::clamp(liftPx + 2048, 0, 65535)) |
          static_cast<uint32_t>(std::clamp(radiusPx, 0, 65535)) << 16;
    return k;
}

}  // namespace

void BattleDrawer::drawUnit(const GameObject& g, const game::UnitView& u, TriangleBatch& batch) {
    const ObliqueView& v = *view_;
    const UnitParts parts(g);
    const auto* r = parts.renderer;
    int kind = r ? kindOfMesh(r->mesh) : -1;
    if (kind < 0) kind = static_cast<int>(u.kind);
    FigureStyle st;
    st.body = r ? toRgba(r->material.color) : Rgba{180, 180, 180, 255};
    for (const GameObject* ch : g.children())
        if (ch->activeInHierarchy() && isMarker(*ch) && st.markerCount < 3)
            if (const engine::Renderer* mr = rendererOf(*ch)) st.markers[st.markerCount++] = toRgba(mr->material.color);
    st.frozen = u.frozen;

    Vec3 p = g.position();
    float h = u.height;
    float px = v.pixelsPerUnit() * h * kFigureScale;
    if (p.y < 0) {  // sinking (into a vortex): what is left above the ground shrinks away
        px *= std::max(0.0f, 1.0f + p.y / h);
        p.y = 0;
    }
    if (px < 1) return;
    Vec3 fwd = g.forward();
    bool right = fwd.x > 0.15f ? true : fwd.x < -0.15f ? false : u.player;
    Pose pose = poseFor(u.pose, u.poseTime, u.clipLength);
    const Vec2 ground = v.toScreen({p.x, 0, p.z}), feet = v.toScreen(p);
    if (!sprites_) {
        drawFigure(batch, kind, feet, px, right, pose, st);
        if (st.frozen) drawFrozenShell(batch, kind, feet, px, right);
        return;
    }
    pose = quantized(pose);
    const int heightPx = static_cast<int>(std::lround(px));
    const int liftPx = static_cast<int>(std::lround(feet.y - ground.y));
    const Rgba team = teamColor(g, st.body);
    const int radiusPx = static_cast<int>(std::lround(v.pixelsPerUnit() * u.radius * 4));
    batch.flush(renderer_);
    sprites_->draw(unitKey(kind, pose, right, st, u.dead, heightPx, liftPx, radiusPx, team), ground,
                   [&](TriangleBatch& under, TriangleBatch& over) {
                       drawUnitDisc(g, u, under, {0, 0});
                       drawFigure(over, kind, {0, static_cast<float>(liftPx)}, static_cast<float>(heightPx), right,
                                  pose, st);
                   });
    if (st.frozen) drawFrozenShell(batch, kind, feet, px, right);
}

void BattleDrawer::drawEffectItem(const GameObject& g, TriangleBatch& batch) {
    const auto* fx = g.getComponent<engine::OneShotEffect>();
    const auto* ps = g.getComponent<engine::ParticleSystem>();
    float t = 0.5f;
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
    drawHazard(batch, *view_, kind, p, volumeRadius(g), ageOf(g), team, seedOf(g));
}

}  // namespace client
