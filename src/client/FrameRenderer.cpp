#include "client/FrameRenderer.h"

#include <algorithm>

#include "battle/GameManager.h"
#include "battle/Spawner.h"
#include "platform/Rendering.h"
#include "setup/UnitsData.h"

namespace client {

namespace {

template <class T>
bool inWorld(const T* c, const engine::World& world) {
    return c && &c->world() == &world;
}

void kindColors(UiMarks& marks, engine::World& world) {
    for (Rgba& c : marks.kindColors) c = {190, 190, 190, 255};
    const game::UnitsData* cat = game::UnitsData::Instance.get();
    if (!inWorld(cat, world)) return;
    for (const auto& d : cat->_unitsData) {
        auto kind = static_cast<size_t>(d->id);
        const engine::GameObject* t = d->UnitPrefab.get();
        const auto* r = t ? t->getComponent<engine::Renderer>() : nullptr;
        if (r && kind < marks.kindColors.size()) marks.kindColors[kind] = toRgba(r->material.color);
    }
}

}  // namespace

UiMarks battleMarks(engine::World& world, const std::vector<engine::ObjectRef>& lineWidgets) {
    UiMarks marks;
    kindColors(marks, world);
    const game::GameManager* gm = game::GameManager::Instance.get();
    if (!inWorld(gm, world)) return marks;
    const game::Spawner* sp = gm->playerAnimationScript.get();
    const int active = sp ? sp->index : -1;
    for (const auto& ref : gm->unitSelectionButtons)
        if (const game::unitSelectionButton* b = ref.get(); b && active >= 0 && b->index == active)
            marks.highlighted = b->gameObject().parent();
    // Each widget carries its selection animation; only the active line's one shows.
    for (const engine::ObjectRef& anim : gm->animationSelectionObjs) {
        const engine::GameObject* a = anim.get();
        if (!a) continue;
        const engine::GameObject* widget = a->parent() ? a->parent()->parent() : nullptr;
        if (!widget || widget != marks.highlighted) marks.hidden.push_back(a);
    }
    // A retired line's widget stays on screen, inert: its button is no longer interactable. The
    // whole widget (its timer fill and count too) is dimmed, not only the button.
    // Its timer fill is no longer driven by the deployer (which dropped it with the line) and shows
    // a stale value: it is left out.
    for (const engine::ObjectRef& ref : lineWidgets) {
        const engine::GameObject* w = ref.get();
        if (!w) continue;
        bool retired = false;
        for (const engine::GameObject* ch : w->children())
            if (const auto* b = ch->getComponent<engine::Button>(); b && !b->interactable) retired = true;
        if (!retired) continue;
        marks.dimmed.push_back(w);
        for (const engine::GameObject* ch : w->children())
            if (const auto* img = ch->getComponent<engine::Image>(); img && img->fillMethod != engine::Image::None)
                if (!sp || std::none_of(sp->images.begin(), sp->images.end(), [&](const auto& r) { return r.get() == img; }))
                    marks.hidden.push_back(ch);
    }
    return marks;
}

std::vector<engine::ObjectRef> lineWidgetsOf(const engine::World& world) {
    std::vector<engine::ObjectRef> out;
    const game::GameManager* gm = game::GameManager::Instance.get();
    if (!inWorld(gm, world)) return out;
    for (const engine::ObjectRef& anim : gm->animationSelectionObjs)
        if (const engine::GameObject* a = anim.get(); a && a->parent() && a->parent()->parent())
            out.emplace_back(a->parent()->parent());
    return out;
}

FrameRenderer::FrameRenderer(SDL_Renderer* renderer)
    : renderer_(renderer), text_(renderer), ui_(text_), sprites_(renderer) {
    batch_.setSoftDiscs(&sprites_);
}

FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::draw(engine::World& world, float realTime, const std::vector<engine::ObjectRef>& lineWidgets) {
    if (!camera_ || &camera_->world() != &world) camera_ = engine::Camera::main(world);
    const engine::Screen& screen = engine::Screen::of(world);
    const engine::Camera* cam = camera_.get();
    ObliqueView view(screen.width(), screen.height(), cam ? cam->orthographicSize : 5.0f,
                     cam ? cam->gameObject().position() : engine::Vec3{});
    SDL_SetRenderDrawColor(renderer_, 20, 22, 26, 255);
    SDL_RenderClear(renderer_);
    battle_.draw(world, view, batch_, renderer_, &sprites_);
    batch_.flush(renderer_);
    sprites_.endFrame();
    UiMarks marks = battleMarks(world, lineWidgets);
    ui_.draw(world, renderer_, batch_, marks, realTime, &battle_.canvases());
    text_.endFrame();
}

}  // namespace client
