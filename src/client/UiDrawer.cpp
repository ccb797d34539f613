#include "client/UiDrawer.h"

#include "client/FrameProbe.h"

#include <string_view>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/UiElements.h"
#include "platform/ui/UiService.h"

namespace client {

using engine::GameObject;
using engine::Rect;

namespace {

bool hasCanvasAbove(const GameObject& g) {
    for (const GameObject* p = g.parent(); p; p = p->parent())
        if (p->getComponent<engine::Canvas>()) return true;
    return false;
}

// Root canvases in drawing order: ascending sort order, hierarchy order among equals.
std::vector<const GameObject*> inDrawingOrder(std::vector<const GameObject*> roots) {
    std::stable_sort(roots.begin(), roots.end(), [](const GameObject* a, const GameObject* b) {
        return a->getComponent<engine::Canvas>()->sortOrder < b->getComponent<engine::Canvas>()->sortOrder;
    });
    return roots;
}

Rgba dimmed(const engine::Color& c, float dim) {
    Rgba r = toRgba(c);
    return {static_cast<uint8_t>(static_cast<float>(r.r) * dim), static_cast<uint8_t>(static_cast<float>(r.g) * dim),
            static_cast<uint8_t>(static_cast<float>(r.b) * dim), r.a};
}

Rgba scaled(Rgba c, float dim) {
    return {static_cast<uint8_t>(static_cast<float>(c.r) * dim), static_cast<uint8_t>(static_cast<float>(c.g) * dim),
            static_cast<uint8_t>(static_cast<float>(c.b) * dim), c.a};
}

// A battlefield's picture (a sprite named "battlefield_THEME"): the field seen from above, its
// ground, what runs across it and both bases, so the preview tells the battlefields apart.
bool battlefieldPicture(TriangleBatch& b, const std::string& sprite, const Rect& r, float dim) {
    constexpr std::string_view prefix = "battlefield_";
    if (sprite.rfind(prefix, 0) != 0) return false;
    const std::string theme = sprite.substr(prefix.size());
    struct Look {
        const char* theme;
        Rgba ground, band;
        bool hasBand;
    };
    static const Look looks[] = {
        {"meadow", {118, 168, 84, 255}, {0, 0, 0, 0}, false},   {"river", {108, 156, 82, 255}, {70, 130, 200, 255}, true},
        {"desert", {214, 190, 132, 255}, {0, 0, 0, 0}, false},  {"snow", {232, 238, 244, 255}, {170, 205, 230, 255}, true},
        {"forest", {74, 122, 62, 255}, {50, 88, 44, 255}, true}, {"stone", {150, 148, 142, 255}, {112, 110, 104, 255}, true},
        {"lava", {78, 58, 50, 255}, {236, 110, 40, 255}, true},   {"harbour", {206, 184, 136, 255}, {60, 118, 180, 255}, true},
    };
    Look look{"", {128, 128, 128, 255}, {0, 0, 0, 0}, false};
    for (const Look& l : looks)
        if (theme == l.theme) look = l;
    // The field keeps the battle's portrait shape inside the picture.
    const float h = r.height * 0.92f, w = std::min(r.width * 0.9f, h * 0.42f);
    const float x = r.center().x - w / 2, y = r.center().y - h / 2;
    b.rect(r.x, r.y, r.width, r.height, scaled({28, 32, 44, 255}, dim));
    b.rect(x, y, w, h, scaled(look.ground, dim));
    if (look.hasBand) b.rect(x, y + h * 0.46f, w, h * 0.08f, scaled(look.band, dim));
    // Scattered marks of the ground's texture.
    for (int i = 0; i < 14; ++i) {
        const float u = static_cast<float>((i * 37) % 100) / 100.0f, v = static_cast<float>((i * 61 + 13) % 100) / 100.0f;
        b.ellipse({x + w * (0.1f + 0.8f * u), y + h * (0.08f + 0.84f * v)}, w * 0.03f, w * 0.03f,
                  scaled(shade(look.ground, 0.85f), dim), 6);
    }
    b.ellipse({x + w / 2, y + h * 0.1f}, w * 0.2f, w * 0.14f, scaled({200, 60, 55, 255}, dim), 14);
    b.ellipse({x + w / 2, y + h * 0.9f}, w * 0.2f, w * 0.14f, scaled({60, 110, 210, 255}, dim), 14);
    return true;
}

void pie(TriangleBatch& b, const Rect& r, float amount, Rgba col) {
    Vec2 c = r.center();
    float rad = std::max(r.width, r.height) * 0.75f;
    int steps = std::max(1, static_cast<int>(amount * 32.0f));
    const float start = -std::numbers::pi_v<float> / 2;
    Vec2 prev{c.x, c.y - rad};
    for (int i = 1; i <= steps; ++i) {
        float a = start + 2 * std::numbers::pi_v<float> * amount * static_cast<float>(i) / static_cast<float>(steps);
        Vec2 p{c.x + std::cos(a) * rad, c.y + std::sin(a) * rad};
        // Kept inside the rectangle by clamping: the pie is cut by the image's own edges.
        auto clampIn = [&](Vec2 q) {
            return Vec2{std::clamp(q.x, r.x, r.xMax()), std::clamp(q.y, r.y, r.yMax())};
        };
        b.triangle(c, clampIn(prev), clampIn(p), col);
        prev = p;
    }
}

std::vector<const GameObject*> findRootCanvases(engine::World& world) {
    std::vector<const GameObject*> roots;
    for (engine::Canvas* c : world.findAllOfType<engine::Canvas>())
        if (c->enabled() && !hasCanvasAbove(c->gameObject())) roots.push_back(&c->gameObject());
    return roots;
}

}  // namespace

void UiDrawer::draw(engine::World& world, SDL_Renderer* renderer, TriangleBatch& batch, const UiMarks& marks,
                    float time, const std::vector<const GameObject*>* rootCanvases) {
    texts_ = 0;
    overflowing_ = 0;
    auto& ui = world.service<engine::UiService>();
    Context c{renderer, batch, marks, time, ui.scaleFactor(), ui};
    Rect screen{0, 0, static_cast<float>(ui.screenWidth()), static_cast<float>(ui.screenHeight())};
    for (const GameObject* canvas : inDrawingOrder(rootCanvases ? *rootCanvases : findRootCanvases(world)))
        node(c, *canvas, screen, 1.0f, true);
    batch.flush(renderer);
}

void UiDrawer::node(const Context& c, const GameObject& g, const Rect& parent, float dim, bool isRoot) {
    if (!g.activeInHierarchy()) return;
    if (std::find(c.marks.hidden.begin(), c.marks.hidden.end(), &g) != c.marks.hidden.end()) return;
    Rect r = parent;
    const auto* rt = g.getComponent<engine::RectTransform>();
    if (rt && !isRoot) r = c.ui.screenRect(*rt);
    // Dimming does not compound: an inert button inside a dimmed widget is as dim as the widget.
    for (const engine::Button* b : g.getComponents<engine::Button>())
        if (b->enabled() && !b->interactable) dim = std::min(dim, 0.45f);
    if (std::find(c.marks.dimmed.begin(), c.marks.dimmed.end(), &g) != c.marks.dimmed.end()) dim = std::min(dim, 0.45f);
    for (const engine::Image* img : g.getComponents<engine::Image>())
        if (img->enabled()) image(c, *img, r, dim);
    for (const engine::Text* t : g.getComponents<engine::Text>())
        if (t->enabled()) text(c, *t, r, dim);
    // A popup's window holds everything in it: the info popup's second page waits beside the
    // first and must not show outside the window.
    const bool clip = g.getComponent<engine::Popup>() != nullptr && r.width > 0 && r.height > 0;
    SDL_Rect before{};
    const bool hadClip = clip && SDL_RenderIsClipEnabled(c.renderer);
    if (clip) {
        c.batch.flush(c.renderer);
        if (hadClip) SDL_RenderGetClipRect(c.renderer, &before);
        SDL_Rect window{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
                        static_cast<int>(std::ceil(r.width)), static_cast<int>(std::ceil(r.height))};
        if (hadClip) SDL_IntersectRect(&before, &window, &window);
        SDL_RenderSetClipRect(c.renderer, &window);
        if (FrameProbe* probe = FrameProbe::on(c.renderer)) probe->add(window);
    }
    // A label with nothing under it (a slot's count) is drawn after its siblings, so a picture
    // that comes after it in the hierarchy never hides it.
    auto isLabel = [](const GameObject& ch) {
        return ch.childCount() == 0 && ch.getComponent<engine::Text>() && !ch.getComponent<engine::Image>();
    };
    for (const GameObject* child : g.children())
        if (!isLabel(*child)) node(c, *child, r, dim, false);
    for (const GameObject* child : g.children())
        if (isLabel(*child)) node(c, *child, r, dim, false);
    if (clip) {
        c.batch.flush(c.renderer);
        SDL_RenderSetClipRect(c.renderer, hadClip ? &before : nullptr);
        if (FrameProbe* probe = FrameProbe::on(c.renderer)) probe->add(hadClip ? before : SDL_Rect{});
    }
    if (&g == c.marks.highlighted) glow(c, r);
}

void UiDrawer::image(const Context& c, const engine::Image& img, const Rect& r, float dim) {
    const float amount = img.fillMethod == engine::Image::None ? 1.0f : img.fillAmount();
    if (amount <= 0 || r.width <= 0 || r.height <= 0) return;
    Rgba col = dimmed(img.color, dim);
    int kind = img.sprite.empty() ? -1 : kindOfMesh(img.sprite.name);
    if (kind >= 0) {
        const Rgba body = c.marks.kindColors[static_cast<size_t>(kind)];
        // A kind with an animator (the selection screen's shown unit) stands full size in its
        // current state, idling or swinging; every other kind image is the round icon.
        if (const auto* anim = img.gameObject().getComponent<engine::Animator>(); anim && anim->enabled()) {
            animatedFigure(c, kind, *anim, r, body);
            return;
        }
        if (!sprites_) {
            drawKindIcon(c.batch, kind, r, body, col);
            return;
        }
        // Drawn in the sprite at the icon's own offset within its pixel, so the copy is the icon.
        const float x0 = std::floor(r.x), y0 = std::floor(r.y);
        const Rect at{r.x - x0, r.y - y0, r.width, r.height};
        auto bits = [](float f) {
            uint32_t u = 0;
            std::memcpy(&u, &f, sizeof u);
            return u;
        };
        auto packed = [](Rgba k) { return uint32_t{k.r} << 24 | uint32_t{k.g} << 16 | uint32_t{k.b} << 8 | k.a; };
        const SpriteKey key{0x49434f00u | static_cast<uint32_t>(kind), bits(at.x) ^ bits(at.width) << 1,
                            bits(at.y) ^ bits(at.height) << 1, packed(body), packed(col),
                            bits(at.width) >> 16 | (bits(at.height) >> 16) << 16};
        c.batch.flush(c.renderer);
        sprites_->draw(key, {x0, y0}, [&](TriangleBatch&, TriangleBatch& over) { drawKindIcon(over, kind, at, body, col); });
        return;
    }
    if (!img.sprite.empty() && battlefieldPicture(c.batch, img.sprite.name, r, dim)) return;
    // A bare footprint: sole, heel and toes, the toes at the far end of the box's long side.
    if (img.sprite.name == "footprint") {
        const bool across = r.width >= r.height;
        const float len = across ? r.width : r.height, wid = across ? r.height : r.width;
        auto at = [&](float along, float side) {  // along 0 (heel) to 1 (toes); side -1 to 1
            return across ? Vec2{r.x + along * r.width, r.y + r.height / 2 + side * r.height / 2}
                          : Vec2{r.x + r.width / 2 + side * r.width / 2, r.yMax() - along * r.height};
        };
        auto oval = [&](Vec2 p, float a, float b) { c.batch.ellipse(p, across ? a : b, across ? b : a, col, 14); };
        oval(at(0.17f, 0), len * 0.16f, wid * 0.3f);           // heel
        oval(at(0.38f, 0.12f), len * 0.16f, wid * 0.24f);      // arch, on the outer side
        oval(at(0.58f, 0.04f), len * 0.15f, wid * 0.4f);       // ball
        const float toe[5][3] = {{0.9f, -0.5f, 0.15f}, {0.94f, -0.1f, 0.12f}, {0.92f, 0.24f, 0.11f},
                                 {0.88f, 0.54f, 0.1f}, {0.82f, 0.8f, 0.09f}};
        for (const auto& t : toe) oval(at(t[0], t[1]), len * t[2] * 0.55f, wid * t[2]);
        return;
    }
    // A two-way switch (the studio's side): the chosen half lit and framed, the other one dark
    // with its colour only round the edge.
    if (const bool on = img.sprite.name == "switch_on"; on || img.sprite.name == "switch_off") {
        const float t = std::max(2.0f, std::min(r.width, r.height) * (on ? 0.07f : 0.04f));
        const Rgba edge = on ? dimmed(engine::Color::white(), dim) : col;
        const Rgba fill = on ? col : Rgba{static_cast<uint8_t>(col.r / 4), static_cast<uint8_t>(col.g / 4),
                                           static_cast<uint8_t>(col.b / 4), col.a};
        c.batch.rect(r.x, r.y, r.width, r.height, fill);
        c.batch.rect(r.x, r.y, r.width, t, edge);
        c.batch.rect(r.x, r.yMax() - t, r.width, t, edge);
        c.batch.rect(r.x, r.y, t, r.height, edge);
        c.batch.rect(r.xMax() - t, r.y, t, r.height, edge);
        return;
    }
    switch (img.fillMethod) {
        case engine::Image::Horizontal: c.batch.rect(r.x, r.y, r.width * amount, r.height, col); break;
        case engine::Image::Vertical:
            c.batch.rect(r.x, r.y + r.height * (1 - amount), r.width, r.height * amount, col);
            break;
        case engine::Image::Radial: pie(c.batch, r, amount, col); break;
        case engine::Image::None: c.batch.rect(r.x, r.y, r.width, r.height, col); break;
    }
}

void UiDrawer::animatedFigure(const Context& c, int kind, const engine::Animator& anim, const Rect& r, Rgba body) {
    const float size = std::min(r.width, r.height);
    if (size <= 0) return;
    const Vec2 centre = r.center();
    // A shadow on the ground, then the figure with its feet on it, a little left of centre so a
    // swing to the right stays inside the card.
    const float spider = kind == kindOfMesh("spider") ? 1.0f : 0.0f;
    const float height = size * (0.78f - 0.18f * spider);
    const Vec2 feet{centre.x - size * 0.06f, centre.y + size * (0.40f - 0.1f * spider)};
    c.batch.ellipse(centre, size * 0.47f, size * 0.47f, {226, 222, 206, 255}, 32);
    c.batch.ring(centre, size * 0.44f, size * 0.47f, 1.0f, {150, 140, 120, 255}, 32);
    c.batch.ellipse(feet, size * 0.26f, size * 0.06f, {0, 0, 0, 50}, 20);
    FigureStyle st;
    st.body = body;
    drawFigure(c.batch, kind, feet, height, true, poseOf(&anim), st);
}

void UiDrawer::text(const Context& c, const engine::Text& t, const Rect& r, float dim) {
    if (t.text.empty() || t.color.a <= 0) return;
    // Never below a readable size, however small the window: a label may then overflow its box a
    // little, which reads better than a count nobody can make out.
    const int size = std::max(kMinTextPixels, static_cast<int>(std::lround(t.fontSize * c.pixelsPerUnit)));
    const int col = static_cast<int>(t.alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(t.alignment) / 3;  // 0 upper, 1 middle, 2 lower
    // Short labels (counts, buttons, titles) in bold; sentences in the regular face.
    const bool bold = t.text.size() <= 24;
    const TextCache::Label* label = text_.get(t.text, size, bold);
    // Only sentences wrap: a count or a price split into digits on two lines reads as two numbers.
    const bool sentence = t.wrap && t.text.find(' ') != std::string::npos;
    // A sentence a little too wide for its box is set narrower on one line rather than wrapped
    // with a lone word on the second.
    if (label && sentence && r.width > 0 && static_cast<float>(label->width) * 0.88f > r.width) {
        const int align = col == 0 ? TTF_WRAPPED_ALIGN_LEFT : col == 2 ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_CENTER;
        // Lines break between words only: a word wider than the box widens the lines to it.
        const int wrap = std::max(static_cast<int>(r.width), text_.widestWord(t.text, size, bold));
        label = text_.get(t.text, size, bold, wrap, align);
    }
    if (!label) return;
    c.batch.flush(c.renderer);
    float w = static_cast<float>(label->width);
    const float h = static_cast<float>(label->height);
    // A word wider than its box (a button's label held at the readable size on a small window)
    // is set a little narrower rather than spill over the button's edge, keeping a margin of
    // about a third of a letter's height at each side: a label run into its button's edges reads
    // as cut off ("Hinzufügen", "Einwilligung widerrufen" on a phone).
    // One that may not wrap (a name on a small card) is set as narrow as that room.
    const float room = std::max(r.width * 0.88f, r.width - 2.0f * std::min(static_cast<float>(size) * 0.3f, r.width * 0.06f));
    if (r.width > 0 && w > room) w = t.wrap ? std::max(room, w * 0.72f) : room;
    if (r.width > 0 && w > r.width + 1) ++overflowing_;
    float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - w) * 0.5f : r.xMax() - w;
    float y = row == 0 ? r.y : row == 1 ? r.y + (r.height - h) * 0.5f : r.yMax() - h;
    Rgba rgba = dimmed(t.color, dim);
    text_.draw(*label, std::round(x), std::round(y), rgba, static_cast<int>(std::lround(w)));
    smallest_ = texts_ == 0 ? size : std::min(smallest_, size);
    ++texts_;
}

void UiDrawer::glow(const Context& c, const Rect& r) {
    float pulse = 0.6f + 0.4f * std::sin(c.time * 5.0f);
    Rgba gold{255, 214, 60, static_cast<uint8_t>(255.0f * pulse)};
    float t = std::max(3.0f, r.width * 0.035f);
    c.batch.rect(r.x - t, r.y - t, r.width + 2 * t, t, gold);
    c.batch.rect(r.x - t, r.yMax(), r.width + 2 * t, t, gold);
    c.batch.rect(r.x - t, r.y, t, r.height, gold);
    c.batch.rect(r.xMax(), r.y, t, r.height, gold);
    // A small arrow under the frame points at the line that deploys next.
    Vec2 tip{r.x + r.width * 0.5f, r.y - t * 1.2f};
    c.batch.triangle({tip.x - t * 2.5f, tip.y - t * 2.5f}, {tip.x + t * 2.5f, tip.y - t * 2.5f}, tip, gold);
}

}  // namespace client
