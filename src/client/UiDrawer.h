#pragma once
// Draws the UI kit's elements: every root canvas in ascending sort order (equal orders in
// hierarchy order), each RectTransform tree depth first in sibling order, at the rectangles
// UiService gives in pixels. Images are flat colours, a unit kind's icon when the sprite names a
// kind, cut by their fill amount; texts go through the text cache; a button that is not
// interactable is drawn dimmed together with everything under it.

#include <SDL.h>

#include <array>
#include <vector>

#include "client/Figures.h"
#include "client/Geometry.h"
#include "client/SpriteCache.h"
#include "client/TextCache.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/RectTransform.h"

namespace engine {
class Animator;
class Image;
class Text;
class UiService;
}  // namespace engine

namespace client {

/// What the battle adds to the plain elements.
struct UiMarks {
    const engine::GameObject* highlighted = nullptr;  ///< framed with a pulsing glow (the active line's widget)
    std::vector<const engine::GameObject*> hidden;    ///< not drawn, nor anything under them
    std::vector<const engine::GameObject*> dimmed;    ///< drawn dimmed with everything under them (retired lines)
    std::array<Rgba, kKindCount> kindColors{};        ///< body colour of each kind's icon
};

class UiDrawer {
public:
    /// The smallest text drawn, in pixels.
    static constexpr int kMinTextPixels = 14;

    /// Draws texts through `text` (not owned; it must outlive this).
    explicit UiDrawer(TextCache& text) : text_(text) {}
    /// With a sprite cache (not owned; its textures for the renderer drawn with), unit kind icons
    /// are drawn once as sprites and then copied: an icon is a hundred-odd triangles.
    void setSprites(SpriteCache* sprites) { sprites_ = sprites; }

    /// Draws the UI of `world` over whatever `renderer` holds. Shapes are queued on `batch`, which
    /// is flushed before each text so the order holds. `time` (real seconds) drives the glow.
    /// `rootCanvases` are the enabled canvases with none above them in hierarchy order (the
    /// battlefield's walk finds them); without them the world is searched.
    void draw(engine::World& world, SDL_Renderer* renderer, TriangleBatch& batch, const UiMarks& marks, float time,
              const std::vector<const engine::GameObject*>* rootCanvases = nullptr);

    /// Texts drawn by the last draw.
    int textsDrawn() const { return texts_; }
    /// The smallest pixel size of the texts drawn by the last draw (0 when none was).
    int smallestTextDrawn() const { return smallest_; }
    /// Texts of the last draw that stood out of their box sideways by more than a pixel.
    int textsOverflowing() const { return overflowing_; }

private:
    struct Context {
        SDL_Renderer* renderer;
        TriangleBatch& batch;
        const UiMarks& marks;
        float time;
        float pixelsPerUnit;
        engine::UiService& ui;
    };
    void node(const Context& c, const engine::GameObject& g, const engine::Rect& parent, float dim, bool isRoot);
    void image(const Context& c, const engine::Image& img, const engine::Rect& r, float dim);
    void text(const Context& c, const engine::Text& t, const engine::Rect& r, float dim);
    void glow(const Context& c, const engine::Rect& r);
    void animatedFigure(const Context& c, int kind, const engine::Animator& anim, const engine::Rect& r, Rgba body);

    TextCache& text_;
    SpriteCache* sprites_ = nullptr;
    int texts_ = 0;
    int smallest_ = 0;
    int overflowing_ = 0;
};

}  // namespace client
