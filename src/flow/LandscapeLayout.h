#pragma once
// The battle screen on a landscape window: the rows of line widgets drawn larger (as large, for
// the window's height, as a phone shows them upright), each row in six columns, the pause control
// in the enemy row's last and the speed control in the player row's last, so the field can take
// the whole width between the rows. Any other window (and any tablet, which has a layout of its
// own) keeps the rows as the scene was built; the layout follows the window as it is resized.
// The pages over the battle (the tutorial's, the paused status) and the pause popup have their
// buttons and words drawn as much larger; so has the battle's end popup, moved left to leave the
// battle's summary card room beside it.

#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiElements.h"

namespace game {

class LandscapeLayout : public engine::ComponentImpl<LandscapeLayout, engine::Behaviour> {
public:
    /// How much larger than the scene's own size the widgets are drawn on a `width` x `height`
    /// window (in pixels): 1 on a window that is not wider than high; else as large as six fit a
    /// row with room between them, at most kLargest.
    static float widgetScale(float width, float height);
    /// The widgets' scale on the largest landscape windows (a widget 17 % of the window's height).
    static constexpr float kLargest = 1.48f;

    /// The scale this layout last put the widgets at (1 while it keeps the scene's layout).
    float scale() const { return scale_; }
    /// Whether the window is laid out as a landscape one now.
    bool active() const { return active_; }
    /// The gap between the end popup and the summary card beside it, reference units.
    static constexpr float kCardGap = 24;
    /// The layout on `world`'s battle screen, or nullptr where there is none.
    static const LandscapeLayout* of(const engine::World& world);

    void start() override;
    void update() override;

private:
    // An element's placement as the scene built it.
    struct Placement {
        engine::ObjectRef object;
        engine::Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        engine::Vec3 scale;
        bool placedByOthers = false;  // its size is another's (a popup's column): only its scale and place are ours
    };
    void layOut(engine::GameObject* popup);
    // The element's placement as built, kept the first time it is seen; nullptr without one.
    const Placement* original(engine::GameObject* g);

    bool onTablet_ = false;
    int width_ = 0, height_ = 0;
    float scale_ = 1;
    bool active_ = false;
    engine::ObjectRef popup_;  // the popup laid out last
    std::vector<Placement> originals_;
    // The texts drawn larger with their elements, and their own sizes (a text is drawn at its
    // size whatever its element's scale).
    std::vector<std::pair<engine::Ref<engine::Text>, float>> fonts_;
    void setWords(engine::GameObject* g, float scale);
};

}  // namespace game
