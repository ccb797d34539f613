/*
 * Keeps the world's popups in creation order and runs each one from awake to its delayed
 * destruction. awake() registers the popup with PopupService, update() turns the back key into a
 * button press or a close, and close() marks it closing, which hides it from the service's queries
 * while its object still exists.
 */
#include "platform/ui/Popup.h"

#include "platform/Animation.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiService.h"

namespace engine {

// --- PopupService ---------------------------------------------------------------------

PopupService::PopupService(World&) {}

Popup* PopupService::current() const {
    for (auto it = popups_.rbegin(); it != popups_.rend(); ++it)
        if (Popup* p = it->get(); p && !p->isClosing()) return p;
    return nullptr;
}

std::vector<Popup*> PopupService::openPopups() const {
    std::vector<Popup*> out;
    for (const Ref<Popup>& r : popups_)
        if (Popup* p = r.get(); p && !p->isClosing()) out.push_back(p);
    return out;
}

void PopupService::registerOpen(Popup& p) {
    // Dead and closing entries are dropped here, so the list does not grow with every popup
    // opened; readers still skip those that appear between two registrations.
    std::erase_if(popups_, [](const Ref<Popup>& r) { return !r || r->isClosing(); });
    popups_.emplace_back(&p);
}

void PopupService::runCloseCue() {
    if (closeCue_) {
        std::function<void()> cue = closeCue_;  // the cue may replace itself
        cue();
    }
}

// --- Popup ------------------------------------------------------------------------------

Popup* Popup::current(World& world) {
    PopupService* s = world.findService<PopupService>();
    return s ? s->current() : nullptr;
}

void Popup::describe(ClassInfo::Builder<Popup>& b) { b.op("close", &Popup::close); }

void Popup::awake() {
    createdFrame_ = world().time().frameCount;
    animationState = "Open";
    if (auto* anim = gameObject().getComponent<Animator>()) anim->play(animationState);
    world().service<PopupService>().registerOpen(*this);
}

void Popup::update() {
    // A back press in the frame that made the popup belongs to whatever opened it.
    if (!world().input().backKeyDown || world().time().frameCount == createdFrame_) return;
    // While this object exists it takes the back key, even without a Button, and the popup stays
    // open unless the press closes it.
    if (GameObject* g = backKeyButton.get()) {
        if (Button* b = g->getComponent<Button>()) b->press();
        return;
    }
    close();
}

void Popup::close() {
    if (closing_) return;
    // Set before the cue runs, so a cue that calls close() again returns at once and current()
    // already passes over this popup.
    closing_ = true;
    World& w = world();
    w.setTimeScale(1);
    w.service<PopupService>().runCloseCue();
    animationState = "Close";
    if (auto* anim = gameObject().getComponent<Animator>()) anim->play(animationState);
    if (GameObject* bg = background_.get()) {
        bg->setActive(false);
        w.destroy(*bg, kCloseDelay);
    }
    w.destroy(gameObject(), kCloseDelay);
}

}  // namespace engine
