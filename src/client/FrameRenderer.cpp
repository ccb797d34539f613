#include "client/FrameRenderer.h"

#include <algorithm>

#include "battle/BattleView.h"
#include "client/FieldCamera.h"
#include "client/FrameProbe.h"
#include "client/Offscreen.h"
#include "flow/LandscapeLayout.h"
#include "platform/Rendering.h"
#include "platform/ui/UiService.h"

namespace client {

namespace {

void kindColors(UiMarks& marks) {
    for (size_t k = 0; k < marks.kindColors.size(); ++k) marks.kindColors[k] = kindColor(static_cast<int>(k));
}

}  // namespace

UiMarks battleMarks(engine::World& world) {
    UiMarks marks;
    kindColors(marks);
    game::BattleView& battle = game::BattleView::of(world);
    if (!battle.present()) return marks;
    const bool hud = BattleHud::marksLines(world);
    for (bool player : {true, false})
        for (const game::LineView& l : battle.lines(player)) {
            // The battle's HUD frames the active line steadily and draws each timer round its
            // icon: the widgets' own pulsing mark and fill (which washes the icon out) are left out.
            if (l.selectionMark) marks.hidden.push_back(l.selectionMark);
            if (l.timerFill) marks.hidden.push_back(l.timerFill);
            // A retired line's widget stays on screen, inert, dimmed whole.
            if (l.retired) marks.dimmed.push_back(l.widget);
            // The HUD draws a live line's count on a ground of its own, over the timer's ring.
            else if (hud && l.widget)
                if (const engine::GameObject* count = l.widget->findChild("Count")) marks.hidden.push_back(count);
        }
    return marks;
}

FrameRenderer::FrameRenderer(SDL_Renderer* renderer)
    : renderer_(renderer), text_(renderer), ui_(text_), hud_(text_), url_(text_), sprites_(renderer) {
    batch_.setSoftDiscs(&sprites_);
    ui_.setSprites(&sprites_);
    batch_.setDirectSurface(offscreenSurfaceOf(renderer));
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
    // Once the rows are gone (the battle is over) the field keeps the band it had; drawn first
    // then, or after a resize, it has the whole window.
    if (band_.world != &world || band_.width != w || band_.height != h) band_ = {&world, w, h, 0, static_cast<float>(h)};
    // A small margin keeps the bases' rims off the widgets.
    const float margin = static_cast<float>(h) * 0.01f;
    float t = band_.top + margin;
    const float b = band_.bottom - margin;
    // A landscape window's rows leave little height: the field starts under the strength bar.
    const game::LandscapeLayout* layout = game::LandscapeLayout::of(world);
    if (layout && layout->active())
        t = std::max(t, BattleHud::strengthBar(static_cast<float>(w), band_.top, BattleHud::lineUnit(world)).yMax() + margin);
    if (b - t < static_cast<float>(h) * 0.25f) return ObliqueView(w, h, ortho, at);
    const std::optional<engine::Vec2> area = battle.fieldArea();
    if (!area) return ObliqueView(w, h, t, b, battle.cameraFit(static_cast<float>(w), b - t).value_or(ortho), at);
    // The field lies the way it shows larger whole: along a portrait screen, across a landscape
    // one. Lying across, it keeps clear of the controls at the right edge (pause, speed) that
    // stand beside it, as far from the left edge, so it stays in the middle under the rows of
    // widgets; a control in a row of widgets is clear of it already.
    // On a tablet the pennants stand beside the field: its width is what they leave between them.
    float left = 0, right = static_cast<float>(w);
    if (const engine::GameObject* decor = world.find("TabletDecor"); decor && decor->activeInHierarchy())
        for (const engine::GameObject* p : decor->children()) {
            const auto* rt = p->activeInHierarchy() ? p->getComponent<engine::RectTransform>() : nullptr;
            if (!rt) continue;
            const engine::Rect r = ui.screenRect(*rt);
            if (r.center().x < static_cast<float>(w) / 2)
                left = std::max(left, r.xMax());
            else
                right = std::min(right, r.x);
        }
    if (right - left < static_cast<float>(w) * 0.6f) left = 0, right = static_cast<float>(w);
    FieldCamera::Layout upright;
    upright.width = w;
    upright.height = h;
    upright.band = {left, t, right - left, b - t};
    upright.area = *area;
    upright.centre = at;
    upright.battle = battle.stats().battleNumber();
    upright.bases = battle.bases();
    FieldCamera::Layout across = upright;
    across.sideways = true;
    for (const char* name : {"Pause", "SpeedControl"}) {
        const engine::GameObject* g = world.find(name);
        const auto* rt = g && g->activeInHierarchy() ? g->getComponent<engine::RectTransform>() : nullptr;
        if (!rt) continue;
        const engine::Rect r = ui.screenRect(*rt);
        if (r.yMax() > t && r.y < b) right = std::min(right, r.x - margin);
    }
    left = std::max(left, static_cast<float>(w) - right);
    right = std::min(right, static_cast<float>(w) - left);
    if (right - left > static_cast<float>(w) * 0.2f) across.band = {left, t, right - left, b - t};
    auto whole = [](const FieldCamera::Layout& l) {
        const float alongX = l.sideways ? l.area.y : l.area.x, alongY = l.sideways ? l.area.x : l.area.y;
        return std::min(l.band.width / alongX, l.band.height / alongY);
    };
    return world.local<FieldCamera>().fit(whole(across) > whole(upright) ? across : upright);
}

void FrameRenderer::draw(engine::World& world, float realTime) {
    view_ = fieldView(world);
    const ObliqueView& view = view_;
    // Cleared as a rectangle: the batch fills it straight into an offscreen target's pixels.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    batch_.rect(0, 0, static_cast<float>(w), static_cast<float>(h), {20, 22, 26, 255});
    // No flush before the UI: what a menu's background covers is then left out with the clear.
    battle_.draw(world, view, batch_, renderer_, &sprites_);
    sprites_.endFrame();
    UiMarks marks = battleMarks(world);
    ui_.draw(world, renderer_, batch_, marks, realTime, &battle_.canvases());
    hud_.draw(world, renderer_, batch_);
    url_.draw(world, renderer_, batch_, realTime);
    batch_.flush(renderer_);
    text_.endFrame();
}

bool FrameRenderer::drawIfChanged(engine::World& world, float realTime) {
    uint64_t fingerprint = 0;
    {
        FrameProbe probe(renderer_);
        draw(world, realTime);
        fingerprint = probe.fingerprint();
    }
    if (lastFrame_ == fingerprint) return false;
    lastFrame_ = fingerprint;
    draw(world, realTime);
    return true;
}

}  // namespace client
