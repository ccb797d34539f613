#pragma once
// Draws the battlefield of a running world: the ground of the environment in use, then marks that
// lie on it (unit shadows in the side's colour, holes, fields, mines), then everything that stands
// up sorted back to front by depth (obstacles, bases, units, projectiles, effects). It only reads
// the scene: which objects are active, their transforms, renderers, animators and behaviours.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "battle/BattleView.h"
#include "client/Effects.h"
#include "client/Geometry.h"
#include "client/SpriteCache.h"
#include "client/StaticLayer.h"
#include "client/View.h"
#include "platform/GameObject.h"
#include "platform/OneShotEffect.h"
#include "platform/World.h"

namespace engine {
class Canvas;
class OneShotEffect;
class ParticleSystem;
class Renderer;
}  // namespace engine

namespace client {

class BattleDrawer {
public:
    /// A figure's standing height on screen relative to its collider's height seen across.
    static constexpr float kFigureScale = 1.25f;
    /// The most unit sprites made in one frame; past it a unit that needs a new one shows its
    /// last for a frame or two, so a crowd changing pose at once does not stall a frame.
    static constexpr int kSpritesMadePerFrame = 12;

    /// What the last draw contained.
    struct Counts {
        int units = 0, effects = 0, hazards = 0, obstacles = 0, bases = 0, grounds = 0, others = 0;
    };

    /// Draws the battlefield of `world` seen through `view`. Shapes are queued on `batch`; with
    /// `sprites` (making textures for `renderer`) each unit is a cached sprite copied in its place
    /// in the depth order, `batch` being flushed to `renderer` before each copy. Without, units are
    /// queued as triangles too and nothing is flushed.
    void draw(engine::World& world, const ObliqueView& view, TriangleBatch& batch, SDL_Renderer* renderer = nullptr,
              SpriteCache* sprites = nullptr);
    /// What the last draw found on the field.
    const Counts& counts() const { return counts_; }
    /// The enabled canvases at the top of their UI trees that the last draw came across (every
    /// UI tree hangs from one), in hierarchy order.
    const std::vector<const engine::GameObject*>& canvases() const { return canvases_; }

private:
    enum class Type { Obstacle, Base, Unit, Hazard, Area, Effect, Bomb, Glow, Figure, Blob };
    struct Item {
        float depth;  // along the ground away from the viewer: larger is farther and drawn first
        uint32_t order;
        Type type;
        const engine::GameObject* obj;
        const void* part;  // the component the item comes from
        int extra;         // hazard or effect kind
        float age = -1;    // seconds on the field, when the battle tells it
    };

    // What an object is and the parts it is drawn from, found at its first sight and found again
    // only when its components or children change: a frame reads a unit through these, with no
    // cast, name comparison or look-up of its own.
    struct Known {
        // Read for every object every frame: what says the entry still holds, and a unit's parts.
        uint32_t world = 0, generation = 0;  // the object's reference key; 0: nothing known
        uint32_t components = 0;             // its components version when found
        bool ui = false;                     // a UI element: drawn with the UI, not here
        uint64_t children = 0;               // its children version when found
        const engine::Renderer* renderer = nullptr;  // the first renderer, shown or not
        int meshKind = -1;                   // the unit kind its renderer's mesh names, or -1
        std::optional<game::UnitSource> unit;
        struct Marker {
            const engine::GameObject* obj;
            const engine::Renderer* renderer;  // its first renderer, shown or not
            uint32_t components;               // its components version when found
        };
        std::vector<Marker> markers;                    // a unit's team markers, in child order
        std::vector<const engine::GameObject*> others;  // a unit's other children, in order
        // The sprite the unit showed, and in which draw.
        HeldSprite shown;
        uint64_t shownFrame = 0;
        SpriteKey shownKey;
        // What else an object may be.
        const engine::Canvas* canvas = nullptr;
        const game::LooksOnField* field = nullptr;
        const engine::OneShotEffect* oneShot = nullptr;
        const engine::ParticleSystem* particles = nullptr;
    };
    /// What `g` is, found again when it changed since.
    Known& known(const engine::GameObject& g);
    /// The renderer `k` stands for when it shows (enabled and visible), else nullptr.
    static const engine::Renderer* shownRenderer(const Known& k);
    /// The renderer of a unit's team marker when the marker is active and its renderer shows.
    static const engine::Renderer* shownMarker(Known::Marker& m);
    /// The colour of the first active team marker of a unit with a shown renderer, if any.
    static std::optional<Rgba> markerColor(Known& unit);

    void collect(const engine::GameObject& g);
    void collectUnit(const engine::GameObject& g, const Known& k);
    void collectHazard(const engine::GameObject& g, const game::FieldView& f);
    void collectRenderer(const engine::GameObject& g, const engine::Renderer& r);
    void add(Type t, const engine::GameObject& g, const void* part, int extra = 0, float age = -1);
    /// What the ground layer's picture depends on: the view, the backdrop and each ground's
    /// place and look; 0 when the ground moves and is drawn every frame.
    uint64_t groundKey(const ObliqueView& view, Rgba backdrop) const;
    void drawItem(const Item& it, TriangleBatch& batch);
    void drawUnit(const engine::GameObject& g, const game::UnitView& u, Known& k, TriangleBatch& batch);
    void drawUnitDisc(const engine::GameObject& g, const game::UnitView& u, Known& k, TriangleBatch& batch, Vec2 at);
    void drawEffectItem(const engine::GameObject& g, TriangleBatch& batch);
    void drawHazardItem(const Item& it, TriangleBatch& batch, bool groundPass);
    float ageOf(const engine::GameObject& g);
    /// Over everything: health bars, floating numbers, heal pulses, conversion beams, air-strike
    /// signals and target marks.
    void drawOverlay(TriangleBatch& batch);
    void drawNumbers(TriangleBatch& batch);

    const ObliqueView* view_ = nullptr;
    game::BattleView* battle_ = nullptr;
    struct DrawnUnit {
        game::UnitView view;
        uint32_t known;  // its place in known_
    };
    std::vector<DrawnUnit> units_;  // the units of this draw; items point into it by index
    std::vector<Known> known_;  // by the object's slot in its world (it grows only while collecting)
    struct Bar {
        Vec2 at;       // over the head
        float width;   // pixels
        float fill;    // lives left, 0 to 1
        bool player;
    };
    std::vector<Bar> bars_;
    struct Strike {
        engine::Vec3 caller, target;
        bool player;
    };
    std::vector<Strike> strikes_;
    struct Hit {
        uint64_t unit;
        double time;
    };
    std::vector<Hit> lastHit_;  // each unit's latest hit, by unit
    SDL_Renderer* renderer_ = nullptr;
    SpriteCache* sprites_ = nullptr;
    float time_ = 0;
    std::vector<Item> items_;
    std::vector<const engine::GameObject*> grounds_;
    std::vector<const engine::GameObject*> flats_;  // obstacles that lie on the ground (water, lava)
    std::vector<size_t> groundHazards_;  // indices into items_
    std::vector<const engine::GameObject*> canvases_;
    Counts counts_;
    // Game time at which each hazard was first drawn, for its animation; entries not seen in a
    // frame are dropped.
    struct Seen {
        double since;
        uint64_t frame;
    };
    std::unordered_map<uint64_t, Seen> seen_;
    StaticLayer ground_;  // the backdrop and the grounds, while the view and the grounds stay put
    uint64_t frame_ = 0;
};

}  // namespace client
