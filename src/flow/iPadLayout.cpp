/*
 * Adapts screen parts to a tablet by asking the device service for its model text as each
 * behaviour starts. Most behaviours pass fixed scales and positions to a shared helper and do
 * nothing on other devices; iPadGameScene works the other way round and removes its object there.
 */
#include "flow/iPadLayout.h"

#include <optional>

#include "platform/Device.h"
#include "platform/World.h"
#include "platform/ui/RectTransform.h"

namespace game {

namespace {

bool onTablet(const engine::Behaviour& b) { return isTabletModel(b.world().service<engine::Device>().model()); }

// Sets the scale and, when given, the anchored position of an element (an object without a
// rectangle keeps its position).
void adjust(engine::GameObject* g, std::optional<engine::Vec3> scale, std::optional<engine::Vec2> anchored) {
    // A null object is skipped, so an unset reference in the stage panel does not stop the
    // remaining adjustments. An empty optional leaves that property as the scene set it.
    if (!g) return;
    if (scale) g->setLocalScale(*scale);
    if (anchored)
        if (auto* rt = g->getComponent<engine::RectTransform>()) rt->anchoredPosition = *anchored;
}

}  // namespace

bool isTabletModel(std::string_view model) { return model.find("iPad") != std::string_view::npos; }

void iPadGameScene::start() {
    if (!onTablet(*this)) world().destroy(gameObject());
}

void iPadButtonSelection::start() {
    if (onTablet(*this)) adjust(&gameObject(), engine::Vec3{0.75f, 0.75f, 1}, std::nullopt);
}

void iPadLandingPage::start() {
    if (onTablet(*this)) adjust(&gameObject(), engine::Vec3{1, 0.9f, 1}, std::nullopt);
}

void iPadStageSelectionPanel::start() {
    if (!onTablet(*this)) return;
    engine::GameObject& g = gameObject();
    // Parts are picked by child index, so reordering the children in the scene would apply these
    // values to the wrong ones.
    adjust(g.child(0), engine::Vec3{0.9f, 0.8f, 1}, engine::Vec2{0, -20});
    adjust(g.child(1), engine::Vec3{1, 0.9f, 1}, engine::Vec2{0, 400});
    adjust(g.child(3), engine::Vec3{1, 0.9f, 1}, std::nullopt);
    adjust(g.child(4), engine::Vec3{1, 0.9f, 1}, engine::Vec2{0, -60});
    adjust(g.child(5), std::nullopt, engine::Vec2{29.5f, -200});
    adjust(staticObj.get(), engine::Vec3{1, 0.9f, 1}, engine::Vec2{0, -35});
    adjust(handObj.get(), std::nullopt, engine::Vec2{450, -750});
}

}  // namespace game
