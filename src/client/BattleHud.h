#pragma once
// What the battle shows over its widgets: each line's deploy timer as a ring round its icon with
// the seconds left, a steady frame on the active line of each side (gold for the player, red for
// the enemy, with a marker), a strength bar, the "Fight!" banner with the battlefield's name at
// the start, the Victory or Defeat banner the moment the battle ends, and the summary card from
// the battle's statistics on the end popup. Everything reads the battle view.

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "client/Geometry.h"
#include "client/TextCache.h"
#include "platform/World.h"
#include "platform/ui/RectTransform.h"

namespace client {

class BattleHud {
public:
    /// Draws texts through `text` (not owned; it must outlive this).
    explicit BattleHud(TextCache& text) : text_(text) {}

    /// Draws over whatever `renderer` holds; shapes go through `batch`, flushed before each text.
    void draw(engine::World& world, SDL_Renderer* renderer, TriangleBatch& batch);

    /// The summary card's lines of the last draw that showed one (empty before).
    const std::vector<std::string>& summaryLines() const { return summary_; }
    /// Where the last draw put its banner ("Fight!", "Victory", "Defeat") and the summary card;
    /// nullopt for what it did not draw.
    const std::optional<engine::Rect>& bannerRect() const { return banner_; }
    const std::optional<engine::Rect>& cardRect() const { return card_; }
    /// Where the marker under the enemy's active line widget `widget` goes (a triangle pointing
    /// down in this box), `unit` being the HUD's scale (1 on the 540 x 960 window).
    static engine::Rect enemyMarker(const engine::Rect& widget, float unit);
    /// The HUD's scale on a `width` x `height` screen.
    static float unitFor(float width, float height) { return std::min(width / 540.0f, height / 960.0f); }
    /// The scale of the marks on and beside the line widgets (their timers, frames, the strength
    /// bar) on `world`'s screen: unitFor's, times the widgets' own where a layout draws them larger.
    static float lineUnit(engine::World& world);
    /// Whether the HUD draws the line widgets' marks (their timers and counts) on `world`'s
    /// battle now: not once it is over, nor under a tutorial page, the paused status or a popup.
    static bool marksLines(engine::World& world);
    /// Where the strength bar goes on a screen `width` wide whose enemy widgets end at the pixel row
    /// `enemyBottom` (0 without them), at the line unit `unit`.
    static engine::Rect strengthBar(float width, float enemyBottom, float unit);

private:
    // The least text size the marks of larger widgets are drawn at, pixels.
    static constexpr int kMinText = 11;
    void label(SDL_Renderer* r, TriangleBatch& b, const std::string& s, Vec2 centre, int size, Rgba col, bool bold = true);

    // `s` on a ground of `ground`, at least `least` in size and as large as the text, placed with the
    // point `align` of it (0 0 its top left, 1 1 its bottom right) at `at`.
    void pill(SDL_Renderer* r, TriangleBatch& b, const std::string& s, Vec2 at, Vec2 align, Vec2 least, int size,
              Rgba ground, Rgba col);

    TextCache& text_;
    std::vector<std::string> summary_;
    std::optional<engine::Rect> banner_, card_;
    // "Fight!" shows for its time once nothing covers the battle: a tutorial page or the pause
    // popup holds it back, and it starts again when they go. Each battle starts with nothing
    // covered, whatever covered the one before (its end popup).
    uint64_t battle_ = 0;
    double lastCoveredAt_ = -1;
};

}  // namespace client
