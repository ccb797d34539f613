#include "client/FrameRenderer.h"

#include <algorithm>

#include "battle/BattleView.h"
#include "platform/Rendering.h"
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

void FrameRenderer::draw(engine::World& world, float realTime) {
    if (!camera_ || &camera_->world() != &world) camera_ = engine::Camera::main(world);
    const engine::Screen& screen = engine::Screen::of(world);
    const engine::Camera* cam = camera_.get();
    ObliqueView view(screen.width(), screen.height(), cam ? cam->orthographicSize : 5.0f,
                     cam ? cam->gameObject().position() : engine::Vec3{});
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
