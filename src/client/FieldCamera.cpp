#include "client/FieldCamera.h"

#include <algorithm>
#include <cmath>

namespace client {

namespace {

// The field's reach beyond its area along the depth axis, world units: the near ground's edge
// below the near base, and the far base's flag, which stands up from the far end.
constexpr float kNearMargin = 1.0f, kFarMargin = 3.0f;
// Around a base, world units along the depth axis: the ring units appear in (within 1 of the
// base) and their feet's shadows; and the far base's unit drawn upright over its feet, with the
// marker over its head (2.4 high), as the depth it spans on the screen.
constexpr float kArrival = 1.5f;
constexpr float kFigureDepth = 2.4f * ObliqueView::kLift / ObliqueView::kDepthSquash;

struct Axes {
    float acrossLen, depthLen;  // the field area across the screen and along its depth
};

Axes axesOf(const FieldCamera::Layout& l) {
    return l.sideways ? Axes{l.area.y, l.area.x} : Axes{l.area.x, l.area.y};
}

// An offset from the field's centre held so that [offset - seen/2, offset + seen/2] stays within
// [lo, hi]; centred (0) when the field is the smaller.
float held(float offset, float seen, float lo, float hi) {
    if (seen >= hi - lo) return 0;
    return std::clamp(offset, lo + seen / 2, hi - seen / 2);
}

bool usable(float v) { return std::isfinite(v) && v > 0; }

}  // namespace

float FieldCamera::fillScale() const {
    const Axes a = axesOf(layout_);
    return layout_.band.width / std::max(a.acrossLen, 0.01f);
}

float FieldCamera::leastZoom() const {
    const Axes a = axesOf(layout_);
    const float whole = std::min(layout_.band.width / std::max(a.acrossLen, 0.01f),
                                 layout_.band.height / std::max(a.depthLen, 0.01f));
    return std::min(1.0f, whole / fillScale());
}

float FieldCamera::mostZoom() const { return std::max(1.0f, std::min(kMostZoom, kMostPixelsPerUnit / fillScale())); }

engine::Vec2 FieldCamera::lookAt() const {
    return fitted_ ? shown_ : look_.value_or(engine::Vec2{layout_.centre.x, layout_.centre.z});
}

ObliqueView FieldCamera::fit(const Layout& layout) {
    const bool newBattle = !fitted_ || layout.battle != layout_.battle;
    layout_ = layout;
    if (!usable(layout_.band.width) || !usable(layout_.band.height) || !usable(layout_.area.x) ||
        !usable(layout_.area.y)) {
        layout_.band = {0, 0, static_cast<float>(std::max(1, layout.width)), static_cast<float>(std::max(1, layout.height))};
        layout_.area = {13, 34.5f};
    }
    if (newBattle && !set_) reset();
    set_ = false;
    fitted_ = true;
    apply();
    return view_;
}

void FieldCamera::apply() {
    const Axes a = axesOf(layout_);
    zoom_ = std::clamp(std::isfinite(zoom_) ? zoom_ : 1.0f, leastZoom(), mostZoom());
    const float scale = fillScale() * zoom_;
    // The look point as offsets from the field's centre, across the screen and into it.
    const float ax = layout_.sideways ? 0.0f : 1.0f, az = layout_.sideways ? 1.0f : 0.0f;
    const engine::Vec2 look = look_.value_or(engine::Vec2{layout_.centre.x, layout_.centre.z});
    const float dx = look.x - layout_.centre.x, dz = look.y - layout_.centre.z;
    float across = dx * ax + dz * az, depth = dz * ax - dx * az;
    if (!std::isfinite(across)) across = 0;
    if (!std::isfinite(depth)) depth = 0;
    across = held(across, layout_.band.width / scale, -a.acrossLen / 2, a.acrossLen / 2);
    depth = held(depth, layout_.band.height / (scale * ObliqueView::kDepthSquash), -a.depthLen / 2 - kNearMargin,
                 a.depthLen / 2 + kFarMargin);
    const engine::Vec2 at{layout_.centre.x + across * ax - depth * az, layout_.centre.z + across * az + depth * ax};
    // A view never moved keeps looking at the field's centre, wherever that comes to be (the
    // battle's camera finds the middle between the bases after the first frame is drawn).
    if (look_) look_ = at;
    shown_ = at;
    view_ = ObliqueView(layout_.width, layout_.height, scale, layout_.band.center(), {at.x, 0, at.y}, layout_.sideways);
}

void FieldCamera::zoomAt(engine::Vec2 at, float factor) {
    if (!fitted_ || !usable(factor)) return;
    const engine::Vec2 c = layout_.band.center();
    const float before = view_.pixelsPerUnit();
    const float next = std::clamp(zoom_ * factor, leastZoom(), mostZoom());
    const float after = fillScale() * next;
    // The same screen offset from the centre covers less ground nearer: the look point moves
    // toward the pixel by the difference.
    const float across = (at.x - c.x) * (1 / before - 1 / after);
    const float depth = -(at.y - c.y) * (1 / before - 1 / after) / ObliqueView::kDepthSquash;
    zoom_ = next;
    const engine::Vec2 look = lookAt();
    const bool side = layout_.sideways;
    look_ = engine::Vec2{look.x + (side ? -depth : across), look.y + (side ? across : depth)};
    apply();
}

void FieldCamera::panBy(engine::Vec2 by) {
    if (!fitted_ || !std::isfinite(by.x) || !std::isfinite(by.y)) return;
    const float s = view_.pixelsPerUnit();
    const float across = -by.x / s, depth = by.y / (s * ObliqueView::kDepthSquash);
    const engine::Vec2 look = lookAt();
    const bool side = layout_.sideways;
    look_ = engine::Vec2{look.x + (side ? -depth : across), look.y + (side ? across : depth)};
    apply();
}

void FieldCamera::set(float zoom, std::optional<engine::Vec2> lookAt) {
    zoom_ = zoom;
    look_ = lookAt;
    set_ = true;
}

std::optional<std::pair<float, engine::Vec2>> FieldCamera::firstView() const {
    if (layout_.sideways || !layout_.bases) return std::nullopt;
    const auto& [player, enemy] = *layout_.bases;
    // Upright, the depth axis is world z, the far end (the top of the screen) its larger values.
    const float lo = std::min(player.y, enemy.y) - kArrival;
    const float hi = std::max(player.y, enemy.y) + kArrival + kFigureDepth;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) return std::nullopt;
    const float scale = layout_.band.height / ((hi - lo) * ObliqueView::kDepthSquash);
    return std::pair{std::min(1.0f, scale / fillScale()), engine::Vec2{layout_.centre.x, (lo + hi) / 2}};
}

void FieldCamera::reset() {
    zoom_ = 1;
    look_.reset();
    if (const auto first = firstView()) {
        zoom_ = first->first;
        look_ = first->second;
    }
    if (fitted_) apply();
}

}  // namespace client
