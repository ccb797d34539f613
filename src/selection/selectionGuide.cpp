/*
 * Keeps the browser's labels and arrows in step with the selection screen and runs the timed note.
 * Each update first expires the note, then compares the screen's index and list size with the last
 * drawn pair and redraws only on a difference. Notes arrive separately through say(), which sets a
 * deadline in game time that update() later checks.
 */
#include "selection/selectionGuide.h"

#include "platform/Localization.h"
#include "platform/World.h"
#include "selection/unitIdentity.h"
#include "selection/characterSelectionManager.h"
#include "setup/UnitsData.h"

namespace game {

namespace {

// The text is looked up while the note may still be hidden, hence the true argument, which lets
// the search reach inactive objects.
engine::LocalizedText* noteText(engine::GameObject* note) {
    return note ? note->getComponentInChildren<engine::LocalizedText>(true) : nullptr;
}

// The colours a browse arrow is drawn in: its image's and its labels'.
std::vector<engine::Color*> colorsOf(engine::GameObject* control) {
    // These point into the live components, so writing through them recolours the arrow. The image
    // comes before the labels, and follow() relies on that order staying the same between calls.
    std::vector<engine::Color*> out;
    if (!control) return out;
    if (auto* img = control->getComponent<engine::Image>()) out.push_back(&img->color);
    for (engine::GameObject* c : control->children())
        if (auto* t = c->getComponent<engine::Text>()) out.push_back(&t->color);
    return out;
}

}  // namespace

void selectionGuide::say(std::string key, std::vector<std::string> args) {
    engine::GameObject* n = note.get();
    engine::LocalizedText* t = noteText(n);
    if (!t) return;
    t->key = std::move(key);
    t->args = std::move(args);
    n->setActive(true);
    t->refresh();
    noteUntil_ = world().time().time + kNoteSeconds;
}

std::string selectionGuide::noteShown() const {
    const engine::GameObject* n = note.get();
    const engine::Text* t = n && n->activeSelf() ? n->getComponentInChildren<engine::Text>(true) : nullptr;
    return t ? t->text : std::string();
}

void selectionGuide::start() {
    if (engine::GameObject* n = note.get()) n->setActive(false);
    follow();
}

void selectionGuide::update() {
    // A negative deadline means that no note is pending.
    if (noteUntil_ >= 0 && world().time().time >= noteUntil_) {
        noteUntil_ = -1;
        if (engine::GameObject* n = note.get()) n->setActive(false);
    }
    follow();
}

// The name, the place and the arrows follow the browser as it is now; they are written only when
// it changed (the name's text follows the language by itself). An arrow at an end of the list
// is drawn in its colours mixed two thirds into the screen's dark, opaque as before.
void selectionGuide::follow() {
    auto* screen = gameObject().getComponent<characterSelectionManager>();
    engine::GameObject* list = screen ? screen->activeUnits.get() : nullptr;
    if (!list) return;
    const int count = static_cast<int>(list->childCount());
    const int index = screen->characterSelectionIndex;
    // The initial count of -1 can match no real list, so the first call with a list always draws,
    // even an empty one.
    if (index == shownIndex_ && count == shownCount_) return;
    shownIndex_ = index;
    shownCount_ = count;
    const engine::GameObject* model = index >= 0 && index < count ? list->child(static_cast<size_t>(index)) : nullptr;
    const unitIdentity* id = model ? model->getComponent<unitIdentity>() : nullptr;
    if (engine::LocalizedText* name = kindName.get(); name && id) {
        const std::string kind(UnitsData::kindName(id->id));
        name->key = "kind_" + kind;
        name->fallback = kind;
        name->refresh();
    }
    if (engine::Text* t = position.get())
        t->text = count > 0 ? std::to_string(index + 1) + " / " + std::to_string(count) : "";
    std::vector<engine::Color*> prev = colorsOf(screen->previousUnitButton.get()),
                                next = colorsOf(screen->nextUnitButton.get());
    // The colours are captured once, before the first dimming; reading them again later would take
    // already darkened values as the originals.
    if (arrowColors_.empty()) {
        for (const auto* side : {&prev, &next})
            for (const engine::Color* c : *side) arrowColors_.push_back(*c);
    }
    // The saved colours are matched by position alone, so if an arrow has gained or lost a label
    // the recolouring is skipped.
    if (arrowColors_.size() != prev.size() + next.size()) return;
    size_t k = 0;
    // With 12 models, index 0 dims the previous arrow and index 11 the next one (11 + 1 >= 12). A
    // list of one dims both.
    for (auto [side, dimmed] : {std::pair{&prev, index <= 0}, std::pair{&next, index + 1 >= count}})
        for (engine::Color* c : *side) {
            const engine::Color own = arrowColors_[k++];
            // A dimmed arrow gets m = 1 - 0.35 = 0.65, so a red of 1.0 becomes 1 + (0.12 - 1) *
            // 0.65 = 0.428; with m = 0 the original colour is restored.
            const float m = dimmed ? 1 - kDimmed : 0;
            const engine::Color dark{0.12f, 0.13f, 0.17f, own.a};
            *c = {own.r + (dark.r - own.r) * m, own.g + (dark.g - own.g) * m, own.b + (dark.b - own.b) * m, own.a};
        }
}

}  // namespace game
