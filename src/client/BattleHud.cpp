/*
 * Paints the battle's heads-up display over the field: marks on the line widgets, a strength bar,
 * the opening and closing banners, and a summary card once the end popup is up. Each draw reads
 * the battle from BattleView and its stats, and places things by the widgets' screen rectangles.
 * The passes run in order, because the loop over the lines finds the lower edge of the enemy
 * widgets, which positions the strength bar. Shapes are queued on the batch while text is drawn at
 * once, so the text helpers flush the batch first. The battle number and the last covered moment
 * persist between draws to time the opening banner.
 */
#include "client/BattleHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/BattleView.h"
#include "content/TextIds.h"
#include "flow/LandscapeLayout.h"
#include "platform/Localization.h"
#include "platform/ui/Popup.h"
#include "platform/ui/UiElements.h"
#include "platform/ui/UiService.h"

namespace client {

namespace {

constexpr float kPi = 3.14159265f;
// The player's side has two colours: gold on its lines and on victory, blue in the strength bar
// and the summary card's heading. The enemy is red in all of these.
constexpr Rgba kGold{255, 206, 60, 255};
constexpr Rgba kPlayerBlue{70, 140, 255, 255};
constexpr Rgba kEnemyRed{235, 60, 50, 255};

// An arc of a ring from twelve o'clock clockwise through `fraction` of the turn.
void arc(TriangleBatch& b, Vec2 c, float radius, float width, float fraction, Rgba col) {
    // The segment count follows the length of the arc: a quarter turn gets 12 segments of 7.5
    // degrees, and a tiny one still gets 2. Screen y grows downward, so an angle rising from -pi/2
    // runs clockwise.
    const int steps = std::max(2, static_cast<int>(48 * fraction));
    Vec2 prev{c.x, c.y - radius};
    for (int i = 1; i <= steps; ++i) {
        float a = -kPi / 2 + 2 * kPi * fraction * static_cast<float>(i) / static_cast<float>(steps);
        Vec2 p{c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
        b.segment(prev, p, width, col);
        prev = p;
    }
}

// The border lies wholly outside r. The top and bottom strips take the corners and the side strips
// only the height of r, so no two strips overlap and a translucent colour would not darken at the
// corners.
void frame(TriangleBatch& b, const engine::Rect& r, float t, Rgba col) {
    b.rect(r.x - t, r.y - t, r.width + 2 * t, t, col);
    b.rect(r.x - t, r.yMax(), r.width + 2 * t, t, col);
    b.rect(r.x - t, r.y, t, r.height, col);
    b.rect(r.xMax(), r.y, t, r.height, col);
}

// One decimal below ten seconds, whole seconds from ten up. The choice is made on the unrounded
// value.
std::string seconds(const engine::Localization& loc, float s) {
    return loc.decimal(static_cast<double>(s), s < 10 ? 1 : 0);
}

// Rounds to whole seconds first, so 125.4 gives 2:05, and a negative length gives 0:00. Minutes
// don't roll over into hours: 3725 gives 62:05.
std::string clock(double s) {
    const long t = std::max(0L, std::lround(s));
    char buf[24];
    std::snprintf(buf, sizeof buf, "%ld:%02ld", t / 60, t % 60);
    return buf;
}

// Returns nullptr and leaves out untouched when g is null or has no RectTransform. Otherwise the
// result points at the caller's own out, so it lives only as long as that variable.
const engine::Rect* rectOf(engine::UiService& ui, const engine::GameObject* g, engine::Rect& out) {
    const auto* rt = g ? g->getComponent<engine::RectTransform>() : nullptr;
    if (!rt) return nullptr;
    out = ui.screenRect(*rt);
    return &out;
}

}  // namespace

// The same conditions under which draw marks the lines; keep the two in step when either changes.
bool BattleHud::marksLines(engine::World& world) {
    const game::BattleView& view = game::BattleView::of(world);
    return view.present() && !view.over() && !view.covered() && !engine::Popup::current(world);
}

// Pixels per design unit for marks on the line widgets: the screen's unit times the landscape
// layout's scale, or times 1 when the world has no layout.
float BattleHud::lineUnit(engine::World& world) {
    const auto& ui = world.service<engine::UiService>();
    const game::LandscapeLayout* layout = game::LandscapeLayout::of(world);
    return unitFor(static_cast<float>(ui.screenWidth()), static_cast<float>(ui.screenHeight())) *
           (layout ? layout->scale() : 1.0f);
}

// The gap of 22 units leaves room for enemyMarker, which ends 6 + 11.7 = 17.7 units below its
// widget. An enemyBottom of 0 means no enemy widget was found, and the bar then sits 8 units from
// the top. The height never drops under 8 pixels.
engine::Rect BattleHud::strengthBar(float width, float enemyBottom, float unit) {
    const float w = width * 0.56f;
    return {(width - w) / 2, enemyBottom + (enemyBottom > 0 ? 22 * unit : 8 * unit), w, std::max(8.0f, 11 * unit)};
}

// A box 18 units wide and 11.7 high, centred 6 units below the widget. draw fills it with a
// triangle pointing down.
engine::Rect BattleHud::enemyMarker(const engine::Rect& widget, float unit) {
    const float s = 9 * unit;
    return {widget.center().x - s, widget.yMax() + 6 * unit, 2 * s, s * 1.3f};
}

void BattleHud::label(SDL_Renderer* r, TriangleBatch& b, const std::string& s, Vec2 centre, int size, Rgba col,
                      bool bold) {
    const TextCache::Label* l = text_.get(s, size, bold);
    if (!l) return;
    // Text bypasses the batch, so shapes queued so far must reach the renderer now; flushed later,
    // they would cover the words.
    b.flush(r);
    const float w = static_cast<float>(l->width), h = static_cast<float>(l->height);
    text_.draw(*l, std::round(centre.x - w / 2), std::round(centre.y - h / 2), col);
}

// align says which point of the pill lands on at: {0, 0} its top left corner, {1, 1} its bottom
// right, {1, 0.5} the middle of its right edge. least is a minimum size, and the pill widens past
// it for longer text. If the text can't be had, the ground is left out too.
void BattleHud::pill(SDL_Renderer* r, TriangleBatch& b, const std::string& s, Vec2 at, Vec2 align, Vec2 least, int size,
                     Rgba ground, Rgba col) {
    const TextCache::Label* l = text_.get(s, size, true);
    if (!l) return;
    const float pad = std::max(2.0f, static_cast<float>(size) * 0.2f);
    // With size 15 the padding is 3, so a label 30 wide needs 36; a least width of 44 wins, and
    // the text is centred in it.
    const float w = std::max(least.x, static_cast<float>(l->width) + 2 * pad),
                h = std::max(least.y, static_cast<float>(l->height));
    const float x = at.x - w * align.x, y = at.y - h * align.y;
    b.rect(x, y, w, h, ground);
    b.flush(r);
    text_.draw(*l, std::round(x + (w - static_cast<float>(l->width)) / 2), std::round(y + (h - static_cast<float>(l->height)) / 2), col);
}

void BattleHud::draw(engine::World& world, SDL_Renderer* renderer, TriangleBatch& batch) {
    game::BattleView& view = game::BattleView::of(world);
    if (!view.present()) return;
    auto& ui = world.service<engine::UiService>();
    const float W = static_cast<float>(ui.screenWidth()), H = static_cast<float>(ui.screenHeight());
    const float unit = unitFor(W, H);  // 1 on the phone-shaped window
    // The widgets' marks grow with the widgets where a layout draws them larger.
    const float lu = lineUnit(world);
    // The font size is cut to a whole number and has a floor: kMinText where the layout enlarges
    // the widgets, 9 elsewhere.
    const int small = std::max(lu > unit ? kMinText : 9, static_cast<int>(15 * lu));
    const bool over = view.over();
    // A tutorial page, the paused status or a popup over the battle: the HUD stays under it.
    engine::Popup* popup = engine::Popup::current(world);
    const bool covered = view.covered() || popup;
    // Every word drawn here is in the player's language; a battlefield without a translated name
    // shows its content name.
    const engine::Localization& loc = world.service<engine::LocalizationService>().localization();
    auto tr = [&](const char* key) -> const std::string& { return loc.get(key); };

    // --- the lines ---------------------------------------------------------------------------
    float enemyBottom = 0, playerTop = H;
    for (bool player : {true, false}) {
        for (const game::LineView& l : view.lines(player)) {
            engine::Rect r;
            // This also drops lines with a null widget, which the look-up of the Count child
            // further down relies on.
            if (!rectOf(ui, l.widget, r)) continue;
            if (player) playerTop = std::min(playerTop, r.y);
            else enemyBottom = std::max(enemyBottom, r.yMax());
            // Skipped only after its rectangle has counted towards enemyBottom, so the strength
            // bar keeps its place when an enemy line retires.
            if (l.retired || over || covered) continue;
            const Vec2 c = r.center();
            // The ring stays just inside the widget: for one 100 pixels across, the radius is 47
            // and the width 4.7, so the outer edge is at 49.35 of the available 50.
            const float radius = std::min(r.width, r.height) * 0.47f, width = std::max(3.0f, radius * 0.1f);
            const Rgba side = player ? kGold : kEnemyRed;
            // The timer: a dark track and the part run so far, round the icon, not over it.
            batch.ring(c, radius - width / 2, radius + width / 2, 1.0f, {0, 0, 0, 150}, 40);
            // The test for zero is needed because arc draws at least two segments whatever the
            // fraction.
            if (l.fill > 0) arc(batch, c, radius, width, l.fill, l.active ? side : fade(side, 0.45f));
            if (l.active) {
                frame(batch, r, std::max(3.0f, 4 * lu), side);
                if (!player) {  // the enemy's active line: a marker under its widget
                    const engine::Rect m = enemyMarker(r, lu);
                    batch.triangle({m.x, m.y}, {m.xMax(), m.y}, {m.center().x, m.yMax()}, side);
                }
            }
            // Seconds to the next unit in a pill at the top left (the line's own timer holds
            // while another line is active).
            const std::string secs = seconds(loc, l.active ? l.secondsLeft : l.cycle * (1 - l.fill)) + "s";
            pill(renderer, batch, secs, {r.x + 4 * lu, r.y + 4 * lu}, {0, 0}, {44 * lu, 20 * lu}, small,
                 {0, 0, 0, static_cast<uint8_t>(l.active ? 190 : 120)}, l.active ? Rgba{255, 255, 255, 255} : Rgba{200, 200, 200, 220});
            // The units left, which the ring crosses, on a dark ground at the bottom right.
            const engine::GameObject* countObj = l.widget->findChild("Count");
            const auto* count = countObj && countObj->activeInHierarchy() ? countObj->getComponent<engine::Text>() : nullptr;
            if (count && !count->text.empty()) {
                const int size = std::max(kMinText, static_cast<int>((player ? 20.0f : 18.0f) * lu));
                pill(renderer, batch, count->text, {r.xMax() - 3 * lu, r.yMax() - 3 * lu}, {1, 1}, {0, 0}, size,
                     {0, 0, 0, 160}, {255, 255, 255, 255});
            }
        }
    }

    // --- who is winning ------------------------------------------------------------------------
    const int mine = view.alive(true) + view.toDeploy(true), theirs = view.alive(false) + view.toDeploy(false);
    // The sum must be above zero, since the split divides by it.
    if (mine + theirs > 0 && !over && !covered) {
        const engine::Rect bar = strengthBar(W, enemyBottom, lu);
        const float bw = bar.width, bh = bar.height, bx = bar.x, by = bar.y;
        // With 30 against 10, the blue part takes three quarters of the width and the red part the
        // rest.
        const float split = bw * static_cast<float>(mine) / static_cast<float>(mine + theirs);
        batch.rect(bx - 2, by - 2, bw + 4, bh + 4, {0, 0, 0, 170});
        batch.rect(bx, by, split, bh, kPlayerBlue);
        batch.rect(bx + split, by, bw - split, bh, kEnemyRed);
        batch.rect(bx + split - 1, by - 3, 2, bh + 6, {255, 255, 255, 230});
        // The numbers on a dark ground: the field may run under them (a bright one, snow, would hide them).
        pill(renderer, batch, std::to_string(mine), {bx - 4 * lu, by + bh / 2}, {1, 0.5f}, {0, 0}, small, {0, 0, 0, 170},
             {200, 220, 255, 255});
        pill(renderer, batch, std::to_string(theirs), {bx + bw + 4 * lu, by + bh / 2}, {0, 0.5f}, {0, 0}, small,
             {0, 0, 0, 170}, {255, 200, 190, 255});
    }

    // --- banners ------------------------------------------------------------------------------
    banner_.reset();
    card_.reset();
    const game::BattleStats& stats = view.stats();
    const double now = world.time().time;
    // A new battle forgets when the last one was covered; the banner's clock then runs from this
    // battle's start until something covers the field. This has to come before the covered time is
    // noted below.
    if (stats.battleNumber() != battle_) {
        battle_ = stats.battleNumber();
        lastCoveredAt_ = -1;
    }
    if (covered) lastCoveredAt_ = now;
    // The clock restarts whenever a cover lifts. In a battle begun at 10 and covered until 50, the
    // opening banner shows again from 50 to 52.6.
    const double shown = now - std::max(stats.startedAt(), lastCoveredAt_);
    if (!over && !covered && shown < 2.6) {
        // Full strength for 2 seconds, then a linear fade over 0.6: at 2.3 seconds a is 0.5.
        const float a = shown < 2.0 ? 1.0f : static_cast<float>(1.0 - (shown - 2.0) / 0.6);
        const float y = H * 0.42f;
        banner_ = engine::Rect{0, y - 60 * unit, W, 120 * unit};
        batch.rect(0, y - 60 * unit, W, 120 * unit, {0, 0, 0, static_cast<uint8_t>(130 * a)});
        label(renderer, batch, tr("fight"), {W / 2, y - 12 * unit}, static_cast<int>(64 * unit), fade(kGold, a));
        const std::string fieldId = game::fieldTextId(view.battlefield());
        label(renderer, batch, loc.has(fieldId) ? loc.get(fieldId) : view.battlefield(), {W / 2, y + 36 * unit}, static_cast<int>(22 * unit),
              fade({240, 240, 240, 255}, a));
    }
    engine::Rect pr;
    // From here popup means the end popup with a known rectangle; one open during the fight is
    // dropped, as it gets no card. covered was settled earlier and still counts it. Without a
    // popup pr is not filled in, so values derived from it mean nothing unless popup is tested
    // too.
    if (!over || !popup || !rectOf(ui, &popup->gameObject(), pr)) popup = nullptr;
    // The summary card sits under the popup, clear of its controls; on a screen with no room
    // there it goes over the popup, at the top of the screen.
    const float gap = 8 * unit, bandH = 96 * unit;
    const float below = H - pr.yMax() - 2 * gap;
    // The card goes above when there is more room above the popup than below. On a screen 1000
    // high with the popup from 300 to 900 and a gap of 8, that is 284 against 84.
    const bool cardOnTop = popup && below < pr.y - 2 * gap;
    if (over) {
        // The banner in the upper field until the popup comes; then the popup's own title says it.
        const float y = H * 0.17f;
        if (!popup) {
            const bool won = view.playerWon();
            banner_ = engine::Rect{0, y - bandH / 2, W, bandH};
            batch.rect(0, y - 48 * unit, W, bandH, {0, 0, 0, 170});
            batch.rect(0, y - 48 * unit, W, 3 * unit, won ? kGold : kEnemyRed);
            batch.rect(0, y + 45 * unit, W, 3 * unit, won ? kGold : kEnemyRed);
            label(renderer, batch, won ? tr("victory") : tr("lose"), {W / 2, y}, static_cast<int>(60 * unit),
                  won ? kGold : Rgba{255, 110, 96, 255});
        }
    }

    // --- the summary card on the end popup -------------------------------------------------------
    if (!popup) return;
    const game::KindTally you = stats.total(true), them = stats.total(false);
    // The kind that dealt the most damage, followed by the rounded amount. The comparison is
    // strict, so a side without damage yields a dash and a tie goes to the kind met first.
    auto topKind = [&](bool player) {
        std::string name = "-";
        double best = 0;
        for (const auto& [kind, k] : stats.side(player))
            if (k.damage_dealt > best) {
                best = k.damage_dealt;
                const std::string kindId = "kind_" + std::string(game::UnitsData::kindName(kind));
                name = (loc.has(kindId) ? loc.get(kindId) : std::string(game::UnitsData::kindName(kind))) + " " +
                       std::to_string(std::lround(best));
            }
        return name;
    };
    // The length freezes at the recorded end; until one is recorded it runs up to the present.
    const double length = (stats.overAt() ? *stats.overAt() : now) - stats.startedAt();
    // The order matters: entries 0, 4 and 5 are drawn by index below, while the figures of 1 to 3
    // appear on the card as table rows instead.
    summary_ = {loc.format("hud_battle_time", {clock(length)}),
                tr("hud_deployed") + " " + std::to_string(you.deployed) + " / " + std::to_string(them.deployed),
                tr("hud_lost") + " " + std::to_string(you.lost) + " / " + std::to_string(them.lost),
                tr("hud_killed") + " " + std::to_string(you.kills) + " / " + std::to_string(them.kills),
                loc.format("hud_most_damage", {topKind(true)}),
                loc.format("hud_enemy_most_damage", {topKind(false)})};
    // A landscape window moves the popup left and the card stands beside it, as large as its words
    // are there.
    const game::LandscapeLayout* layout = game::LandscapeLayout::of(world);
    const float besideGap = game::LandscapeLayout::kCardGap * ui.scaleFactor();
    // The card goes beside only if it fits at the popup's full width. With a window 1600 wide, a
    // popup from 300 to 900 and a gap of 20, 680 pixels remain for the 600 needed.
    const bool cardBeside = layout && layout->active() && W - pr.xMax() - besideGap >= pr.width;
    const float cardUnit = cardBeside ? lu : unit;
    // Beside, the card is no taller than the popup; otherwise it takes the larger of the spaces
    // above and below. Both are capped at 240 units.
    const float cardH = cardBeside ? std::min(pr.height, 240 * lu) : std::min(std::max(below, pr.y - 2 * gap), 240 * unit);
    const engine::Rect card = cardBeside ? engine::Rect{pr.xMax() + besideGap, pr.center().y - cardH / 2, pr.width, cardH}
                                         : engine::Rect{pr.x, cardOnTop ? gap : pr.yMax() + gap, pr.width, cardH};
    card_ = card;
    batch.rect(card.x, card.y, card.width, card.height, {28, 32, 40, 245});
    frame(batch, card, 2, view.playerWon() ? kGold : kEnemyRed);
    const float row = card.height / 7.4f;  // seven rows and a margin under the last
    // A card 240 high has rows of about 32.4, so the text is 17 when cardUnit is 1. The second
    // limit keeps words from outgrowing the card's unit, and 9 is the floor.
    const int txt = std::max(9, static_cast<int>(std::min(row * 0.55f, 20 * cardUnit)));
    const float colName = card.x + card.width * 0.30f, colYou = card.x + card.width * 0.62f,
                colThem = card.x + card.width * 0.84f;
    label(renderer, batch, summary_[0], {card.x + card.width / 2, card.y + row * 0.75f}, txt, {240, 240, 240, 255});
    label(renderer, batch, tr("hud_you"), {colYou, card.y + row * 1.75f}, txt, kPlayerBlue);
    label(renderer, batch, tr("hud_enemy"), {colThem, card.y + row * 1.75f}, txt, kEnemyRed);
    // name refers to the string held by the localization, so a Row is meant to live only within
    // this draw.
    struct Row {
        const std::string& name;
        std::string you, them;
    };
    const Row rows[] = {{tr("hud_deployed"), std::to_string(you.deployed), std::to_string(them.deployed)},
                        {tr("hud_lost"), std::to_string(you.lost), std::to_string(them.lost)},
                        {tr("hud_killed"), std::to_string(you.kills), std::to_string(them.kills)}};
    float y = card.y + row * 2.75f;
    for (const Row& r : rows) {
        label(renderer, batch, r.name, {colName, y}, txt, {200, 200, 200, 255}, false);
        label(renderer, batch, r.you, {colYou, y}, txt, {255, 255, 255, 255});
        label(renderer, batch, r.them, {colThem, y}, txt, {255, 255, 255, 255});
        y += row;
    }
    // After the three rows y stands at 5.75 rows. The last two lines are set closer than a full
    // row, centred at 5.85 and 6.7, which keeps them within the 7.4 rows of the card. Another
    // table row would need that divisor raised.
    label(renderer, batch, summary_[4], {card.x + card.width / 2, y + row * 0.1f}, txt,
          {170, 200, 255, 255}, false);
    label(renderer, batch, summary_[5], {card.x + card.width / 2, y + row * 0.95f}, txt,
          {255, 190, 180, 255}, false);
}

}  // namespace client
