#include "flow/LandscapeLayout.h"

#include <algorithm>
#include <optional>

#include "flow/battleEndPopupBackKey.h"
#include "flow/iPadLayout.h"
#include "platform/World.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiService.h"

namespace game {

namespace {

constexpr int kColumns = 6;                 // five line widgets and a control in each row
constexpr float kEdge = 40;                 // the rows' distance from the window's edge, reference units
constexpr float kPlayerWidget[2] = {190, 220};  // the scene's own widget sizes, reference units
constexpr float kEnemyWidget = 150;

float column(int i) { return (static_cast<float>(i) + 0.5f) / kColumns; }

}  // namespace

float LandscapeLayout::widgetScale(float width, float height) {
    if (width <= height || width <= 0 || height <= 0) return 1;
    const float unit = std::min(width / engine::UiService::kReferenceWidth, height / engine::UiService::kReferenceHeight);
    // A widget takes at most 60 % of its column: near a square window, where the field is as
    // wide as the window and has height to spare, the rows stay about as the portrait layout
    // draws them instead of growing into the space the field leaves.
    const float fits = 0.6f * width / unit / kColumns / kPlayerWidget[0];
    return std::clamp(fits, 1.0f, kLargest);
}

const LandscapeLayout* LandscapeLayout::of(const engine::World& world) {
    const engine::GameObject* canvas = world.find("Canvas");
    return canvas ? canvas->getComponent<LandscapeLayout>() : nullptr;
}

void LandscapeLayout::start() {
    onTablet_ = tablet::onTablet(*this);
    update();
}

void LandscapeLayout::update() {
    if (onTablet_) return;
    const auto& ui = world().service<engine::UiService>();
    // A popup is made anew at each opening; the rest of the screen is laid out again only when
    // the window's size changes.
    engine::Popup* current = engine::Popup::current(world());
    engine::GameObject* popup = current ? &current->gameObject() : nullptr;
    if (ui.screenWidth() == width_ && ui.screenHeight() == height_ && popup_.get() == popup) return;
    width_ = ui.screenWidth();
    height_ = ui.screenHeight();
    popup_ = popup;
    layOut(popup);
}

const LandscapeLayout::Placement* LandscapeLayout::original(engine::GameObject* g) {
    if (!g) return nullptr;
    for (const Placement& p : originals_)
        if (p.object == g) return &p;
    const auto* rt = g->getComponent<engine::RectTransform>();
    if (!rt) return nullptr;
    originals_.push_back({g->ref(), rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->sizeDelta,
                          g->localScale()});
    return &originals_.back();
}

void LandscapeLayout::setWords(engine::GameObject* g, float scale) {
    if (!g) return;
    for (engine::Text* t : g->getComponentsInChildren<engine::Text>(true)) {
        auto known = std::find_if(fonts_.begin(), fonts_.end(), [&](const auto& f) { return f.first.get() == t; });
        if (known == fonts_.end()) known = fonts_.insert(fonts_.end(), {engine::Ref<engine::Text>(t), t->fontSize});
        t->fontSize = known->second * scale;
    }
}

void LandscapeLayout::layOut(engine::GameObject* popup) {
    engine::World& w = world();
    // Elements gone (a closed popup, the rows at the battle's end) are forgotten.
    std::erase_if(originals_, [](const Placement& p) { return !p.object.get(); });
    std::erase_if(fonts_, [](const auto& f) { return !f.first.get(); });
    engine::GameObject* player = w.find("PlayerLines");
    engine::GameObject* enemy = w.find("EnemyLines");
    engine::GameObject* controls[] = {w.find("Pause"), w.find("SpeedControl"), w.find("ReplayLabel")};
    // The full-screen pages over the battle (hidden until shown): their message and their button.
    std::vector<std::pair<engine::GameObject*, engine::GameObject*>> pages;
    for (const char* name : {"TutorialParent", "Tutorial2", "SpecialPauseStatus"})
        if (engine::GameObject* page = w.findIncludingInactive(name))
            for (engine::GameObject* c : page->children())
                if (c->name() != "Message") pages.emplace_back(page->findChild("Message"), c);
    // Every element is kept as built before it is moved the first time.
    engine::GameObject* pausePopup = popup && popup->tag() == "pausePopUp" ? popup : nullptr;
    engine::GameObject* endPopup = popup && popup->getComponent<battleEndPopupBackKey>() ? popup : nullptr;
    std::vector<engine::GameObject*> all{player, enemy, pausePopup, endPopup};
    for (engine::GameObject* row : {player, enemy})
        if (row)
            for (engine::GameObject* widget : row->children()) all.push_back(widget);
    all.insert(all.end(), std::begin(controls), std::end(controls));
    for (const auto& [message, button] : pages) all.push_back(button);
    for (engine::GameObject* g : all) original(g);
    if (endPopup)
        for (Placement& p : originals_)
            if (p.object == endPopup) p.placedByOthers = true;

    scale_ = widgetScale(static_cast<float>(width_), static_cast<float>(height_));
    active_ = width_ > height_;
    if (!active_) {
        for (const Placement& p : originals_) {
            engine::GameObject* g = p.object.get();
            auto& rt = *g->getComponent<engine::RectTransform>();
            rt.anchoredPosition = p.anchoredPosition;
            g->setLocalScale(p.scale);
            if (p.placedByOthers) continue;
            rt.anchorMin = p.anchorMin;
            rt.anchorMax = p.anchorMax;
            rt.pivot = p.pivot;
            rt.sizeDelta = p.sizeDelta;
        }
        for (const auto& [text, size] : fonts_) text.get()->fontSize = size;
        return;
    }
    auto put = [&](engine::GameObject* g, engine::Vec2 anchorMin, engine::Vec2 anchorMax, engine::Vec2 pivot,
                   engine::Vec2 at, std::optional<engine::Vec2> size, float scale) {
        const Placement* p = original(g);
        if (!p) return;
        auto& rt = *g->getComponent<engine::RectTransform>();
        rt.anchorMin = anchorMin;
        rt.anchorMax = anchorMax;
        rt.pivot = pivot;
        rt.anchoredPosition = at;
        rt.sizeDelta = size.value_or(p->sizeDelta);
        g->setLocalScale({p->scale.x * scale, p->scale.y * scale, p->scale.z});
        setWords(g, scale);
    };
    // Drawn `k` times larger where it stands.
    auto enlarge = [&](engine::GameObject* g, float k) {
        if (const Placement* p = original(g)) put(g, p->anchorMin, p->anchorMax, p->pivot, p->anchoredPosition, std::nullopt, k);
    };
    const float k = scale_;
    const float playerRow = kPlayerWidget[1] * k, enemyRow = kEnemyWidget * k;
    put(player, {0, 0}, {1, 0}, {0.5f, 0}, {0, kEdge}, engine::Vec2{0, playerRow}, 1);
    put(enemy, {0, 1}, {1, 1}, {0.5f, 1}, {0, -kEdge}, engine::Vec2{0, enemyRow}, 1);
    for (engine::GameObject* row : {player, enemy}) {
        if (!row) continue;
        int i = 0;
        for (engine::GameObject* widget : row->children()) {
            put(widget, {column(i), 0.5f}, {column(i), 0.5f}, {0.5f, 0.5f}, {0, 0}, std::nullopt, k);
            ++i;
        }
    }
    // The last column: the pause control level with the enemy's widgets, the speed control with
    // the player's and a replay's label under it.
    const float last = column(kColumns - 1);
    put(controls[0], {last, 1}, {last, 1}, {0.5f, 0.5f}, {0, -(kEdge + enemyRow / 2)}, std::nullopt, k);
    put(controls[1], {last, 0}, {last, 0}, {0.5f, 0.5f}, {0, kEdge + playerRow * 0.68f}, std::nullopt, k);
    put(controls[2], {last, 0}, {last, 0}, {0.5f, 0.5f}, {0, kEdge + playerRow * 0.27f}, std::nullopt, k);
    // The pages' buttons as large as the widgets are made, and their messages' words, in the same
    // part of the screen; the pause popup likewise.
    for (const auto& [message, button] : pages) {
        enlarge(button, k);
        setWords(message, k);
    }
    enlarge(pausePopup, k);
    // The end popup as much larger as the window's height leaves room for, and to the left of the
    // middle by half its width and the gap, so that it and the summary card beside it stand
    // centred together.
    if (const Placement* p = original(endPopup)) {
        auto& rt = *endPopup->getComponent<engine::RectTransform>();
        const float fits = (engine::UiService::kReferenceHeight - 4 * kEdge) / std::max(1.0f, rt.sizeDelta.y);
        const float e = std::min(k, std::max(1.0f, fits));
        endPopup->setLocalScale({p->scale.x * e, p->scale.y * e, p->scale.z});
        setWords(endPopup, e);
        rt.anchoredPosition = {p->anchoredPosition.x - (rt.sizeDelta.x * e + kCardGap) / 2, p->anchoredPosition.y};
    }
}

}  // namespace game
