#include "client/FrameRenderer.h"

#include <algorithm>

#include "battle/BattleView.h"
#include "platform/Rendering.h"
#include "platform/ui/UiService.h"
#include "setup/UnitsData.h"

namespace client {

namespace {

template <class T>
bool inWorld(const T* c, const engine::World& world) {
    return c && &c->world() == &world;
}

void kindColors(UiMarks& marks, engine::World& world) {
    for (Rgba& c : marks.kindColors) c = {190, 190, 190, 255};
    const game::UnitsData* cat = game::UnitsData::Instance.get();
    if (!inWorld(cat, world)) return;
    for (const auto& d : cat->_unitsData) {
        auto kind = static_cast<size_t>(d->id);
        const engine::GameObject* t = d->UnitPrefab.get();
        const auto* r = t ? t->getComponent<engine::Renderer>() : nullptr;
        if (r && kind < marks.kindColors.size()) marks.kindColors[kind] = toRgba(r->material.color);
    }
}

}  // namespace

UiMarks battleMarks(engine::World& world) {
    UiMarks marks;
    kindColors(marks, world);
    game::BattleView& battle = game::BattleView::of(world);
    if (!battle.present()) return marks;
    for (bool player : {true, false})
        for (const game::LineView& l : battle.lines(player)) {
            // Only the active line's selection mark shows.
            if (l.selectionMark && !l.active) marks.hidden.push_back(l.selectionMark);
            if (player && l.active) marks.highlighted = l.widget;
            // A retired line's widget stays on screen, inert, dimmed whole. Its timer fill is no
            // longer driven by the deployer (which dropped it with the line) and shows a stale
            // value: it is left out.
            if (l.retired) {
                marks.dimmed.push_back(l.widget);
                if (l.timerFill) marks.hidden.push_back(l.timerFill);
            }
        }
    return marks;
}

FrameRenderer::FrameRenderer(SDL_Renderer* renderer)
    : renderer_(renderer), text_(renderer), ui_(text_), sprites_(renderer) {
    batch_.setSoftDiscs(&sprites_);
}

FrameRenderer::~FrameRenderer() = default;

// The battlefield is fitted between the two rows of line widgets, so neither base is ever under
// them, whatever the window's shape. Without widgets (no battle, or before the first frame lays
// them out) the whole screen is the field's.
ObliqueView FrameRenderer::fieldView(engine::World& world) {
    if (!camera_ || &camera_->world() != &world) camera_ = engine::Camera::main(world);
    const engine::Screen& screen = engine::Screen::of(world);
    const engine::Camera* cam = camera_.get();
    const engine::Vec3 at = cam ? cam->gameObject().position() : engine::Vec3{};
    const float ortho = cam ? cam->orthographicSize : 5.0f;
    const int w = screen.width(), h = screen.height();
    game::BattleView& battle = game::BattleView::of(world);
    if (!battle.present()) return ObliqueView(w, h, ortho, at);

    engine::UiService& ui = world.service<engine::UiService>();
    float top = 0, bottom = static_cast<float>(h);
    bool any = false;
    for (bool player : {true, false})
        for (const game::LineView& l : battle.lines(player)) {
            const auto* rt = l.widget ? l.widget->getComponent<engine::RectTransform>() : nullptr;
            if (!rt || !l.widget->activeInHierarchy()) continue;
            engine::Rect r = ui.screenRect(*rt);
            if (player)
                bottom = std::min(bottom, r.y);
            else
                top = std::max(top, r.yMax());
            any = true;
        }
    if (any) band_ = {&world, w, h, top, bottom};
    if (band_.world != &world || band_.width != w || band_.height != h) return ObliqueView(w, h, ortho, at);
    // A small margin keeps the bases' rims off the widgets.
    const float margin = static_cast<float>(h) * 0.01f;
    const float t = band_.top + margin, b = band_.bottom - margin;
    if (b - t < static_cast<float>(h) * 0.25f) return ObliqueView(w, h, ortho, at);
    const float fit = battle.cameraFit(static_cast<float>(w), b - t).value_or(ortho);
    return ObliqueView(w, h, t, b, fit, at);
}

void FrameRenderer::draw(engine::World& world, float realTime) {
    view_ = fieldView(world);
    const ObliqueView& view = view_;
    SDL_SetRenderDrawColor(renderer_, 20, 22, 26, 255);
    SDL_RenderClear(renderer_);
    battle_.draw(world, view, batch_, renderer_, &sprites_);
    batch_.flush(renderer_);
    sprites_.endFrame();
    UiMarks marks = battleMarks(world);
    ui_.draw(world, renderer_, batch_, marks, realTime, &battle_.canvases());
    text_.endFrame();
}

}  // namespace client
