#pragma once
// The player's own look at the battle: how near the field is seen (zoom) and which part of it
// (pan). It is the client's view only: the battle never reads it, so zooming never changes a
// battle. Each frame the renderer hands it where the field may be drawn (the band between the
// rows of line widgets) and takes the view to draw with; the pointer's gestures (the wheel, a
// pinch, a drag) move it between frames.
//
// Zoom 1 fills the band's width with the field's width (the field's length on a landscape
// screen, where the field lies along the screen). A battle starts at zoom 1, or on an upright
// field whose bases would lie beyond the band's ends (under the rows of line widgets) at the
// zoom that brings both into it, between them: where each side's units come on is in view
// from the start. The least zoom
// shows the whole field in the band, the most is kMostZoom (and never so near that a figure
// outgrows a sprite). The ground point at the band's centre is held so that the field's edges
// never come inside the band while the field is larger than the band, and the field stays
// centred along an axis where it is smaller. That point is kept in world coordinates, so a
// resize or a turn of the screen keeps the place looked at.

#include <cstdint>
#include <optional>
#include <utility>

#include "client/View.h"
#include "platform/Math.h"
#include "platform/ui/RectTransform.h"

namespace client {

class FieldCamera {
public:
    /// The nearest zoom, relative to the width-filling one.
    static constexpr float kMostZoom = 3.0f;
    /// The most pixels per world unit any zoom gives (a figure stays within a sprite's size).
    static constexpr float kMostPixelsPerUnit = 130.0f;

    /// Where the field is drawn this frame.
    struct Layout {
        int width = 1, height = 1;        ///< the screen, pixels
        engine::Rect band{0, 0, 1, 1};    ///< the part of the screen the field is fitted into, pixels
        engine::Vec2 area{13, 34.5f};     ///< the field area to show, world units: x across the field, y along it (z)
        engine::Vec3 centre;              ///< the field's centre on the ground (the battle camera's ground point)
        bool sideways = false;            ///< the field lies along the screen (world z across it)
        uint64_t battle = 0;              ///< which battle: a new one starts from its first view
        /// The home bases on the ground (x, z), the player's and the enemy's, where the sides'
        /// units come on. An upright field's first view holds both inside the band, with the ring
        /// units appear in and a figure standing at the far one: at zoom 1 where the band is tall
        /// enough, farther out where it is not. None (or sideways): zoom 1 at the field's centre.
        std::optional<std::pair<engine::Vec2, engine::Vec2>> bases;
    };

    /// Takes this frame's layout and returns the view to draw with. A new battle starts from the
    /// default view, unless a view was set (set()) since the last fit.
    ObliqueView fit(const Layout& layout);
    /// Whether a layout was fitted: until then the gestures do nothing.
    bool fitted() const { return fitted_; }
    /// The view of the last fit (or of the gestures since).
    const ObliqueView& view() const { return view_; }
    /// The layout of the last fit.
    const Layout& layout() const { return layout_; }

    /// The zoom (1: the field's width fills the band), as held within the limits.
    float zoom() const { return zoom_; }
    /// The zoom that shows the whole field in the band (1 or less).
    float leastZoom() const;
    /// The nearest zoom this layout allows (1 or more).
    float mostZoom() const;
    /// The ground point (x, z) drawn at the band's centre.
    engine::Vec2 lookAt() const;

    /// Zooms by `factor` (above 1 nearer) keeping the ground point under the pixel `at` under it,
    /// as far as the limits let it.
    void zoomAt(engine::Vec2 at, float factor);
    /// Moves the field by `by` pixels, as a drag of the field does.
    void panBy(engine::Vec2 by);
    /// Sets the zoom and, when given, the ground point (x, z) at the band's centre (else the
    /// field's centre); held within the limits from the next fit on.
    void set(float zoom, std::optional<engine::Vec2> lookAt);
    /// Back to the first view (see Layout::bases): zoom 1 at the field's centre unless the bases
    /// need a farther one.
    void reset();

private:
    // The view for `layout_`, zoom_ and look_, holding both within the limits first.
    void apply();
    float fillScale() const;
    // The first view's zoom and ground point when the bases set it.
    std::optional<std::pair<float, engine::Vec2>> firstView() const;

    Layout layout_;
    bool fitted_ = false;
    bool set_ = false;  // a view was set since the last fit
    float zoom_ = 1;
    std::optional<engine::Vec2> look_;  // none: the field's centre
    engine::Vec2 shown_;                // the ground point the last view drew at the band's centre
    ObliqueView view_{1, 1, 5.0f, {}};
};

}  // namespace client
