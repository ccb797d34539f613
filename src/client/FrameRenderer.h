#pragma once
// One frame of the client: the battlefield, then the UI on top, onto any SDL_Renderer (the
// window's, or a software renderer on a surface for screenshots, tests and benchmarks).

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "client/BattleDrawer.h"
#include "client/BattleHud.h"
#include "client/Geometry.h"
#include "client/SpriteCache.h"
#include "client/TextCache.h"
#include "client/UiDrawer.h"
#include "client/UrlNotice.h"
#include "client/View.h"
#include "platform/Ref.h"
#include "platform/GameObject.h"
#include "platform/World.h"

namespace engine {
class Camera;
}

namespace client {

/// The battle's marks on its widgets: their own selection marks and timer fills hidden (the
/// battle's HUD draws steady ones), the retired lines dimmed, and each kind's icon in its
/// figure's colour. Without a battle in `world`, only the icon colours.
UiMarks battleMarks(engine::World& world);

class FrameRenderer {
public:
    /// Draws with `renderer` (not owned; it must outlive this).
    explicit FrameRenderer(SDL_Renderer* renderer);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    /// Clears the target and draws `world`'s battlefield and UI; does not present. `realTime`
    /// (seconds) animates the UI's highlight, which runs on while the battle is halted.
    void draw(engine::World& world, float realTime);
    /// Draws as `draw` does only when the frame would look otherwise than the last one this
    /// drew (then true); else draws nothing and returns false, the target keeping that frame.
    /// Finding out costs building the frame, not drawing it.
    bool drawIfChanged(engine::World& world, float realTime);
    /// The next drawIfChanged draws whatever it would show (the target lost its pixels).
    void forgetLastFrame() { lastFrame_.reset(); }

    /// How the last frame saw the battlefield.
    const ObliqueView& lastView() const { return view_; }
    /// The battle's HUD of the last frame.
    const BattleHud& hud() const { return hud_; }
    /// The last web address shown as text, as the last frame drew it.
    const UrlNotice& urlNotice() const { return url_; }
    /// What the last frame's battlefield contained.
    const BattleDrawer::Counts& battleCounts() const { return battle_.counts(); }
    /// The texts drawn so far, as textures.
    TextCache& textCache() { return text_; }
    /// The unit and disc sprites drawn so far.
    SpriteCache& spriteCache() { return sprites_; }

private:
    SDL_Renderer* renderer_;
    TextCache text_;
    UiDrawer ui_;
    BattleHud hud_;
    UrlNotice url_;
    SpriteCache sprites_;
    BattleDrawer battle_;
    TriangleBatch batch_;
    engine::Ref<engine::Camera> camera_;
    // The screen rows between the enemy's and the player's widget bands, kept from the last frame
    // that had widgets (the bands go when the battle ends; the field must not jump then).
    struct FieldBand {
        const engine::World* world = nullptr;
        int width = 0, height = 0;
        float top = 0, bottom = 0;
    } band_;
    std::optional<uint64_t> lastFrame_;  // the fingerprint of the frame drawIfChanged drew last
    ObliqueView fieldView(engine::World& world);
    ObliqueView view_{1, 1, 5.0f, {}};
};

}  // namespace client
