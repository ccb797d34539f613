/*
 * Steps through the tutorial pages, one per press, and leaves through the scene transition when
 * the last page is pressed. The pages are the children of one parent and index is the current one.
 * Reaching the second page also starts a routine that walks through the foot images and then
 * reveals a further element of that page.
 */
#include "selection/tutorialUI.h"

#include <limits>

#include "flow/SavedKeys.h"
#include "flow/UiAudioManager.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"
#include "platform/ui/Popup.h"
#include "platform/ui/SceneTransition.h"
#include "setup/UnitsData.h"

namespace game {

namespace {
// The largest size_t can equal no child index, so it matches nothing in showOnly().
constexpr size_t kNone = std::numeric_limits<size_t>::max();
}

void tutorialUI::describe(engine::ClassInfo::Builder<tutorialUI>& b) {
    b.op("pushButton", &tutorialUI::pushButton).routine("footAnimation", &tutorialUI::footAnimation);
}

size_t tutorialUI::pageCount() const {
    const engine::GameObject* p = textParent.get();
    return p ? p->childCount() : 0;
}

// Shows children a and b of `parent` (kNone for neither) and hides the others.
void tutorialUI::showOnly(engine::GameObject* parent, size_t a, size_t b) {
    if (!parent) return;
    for (size_t i = 0; i < parent->childCount(); ++i) parent->child(i)->setActive(i == a || i == b);
}

void tutorialUI::start() {
    index = 0;
    if (engine::GameObject* p = textParent.get())
        if (engine::GameObject* page = p->child(0)) page->setActive(true);
}

void tutorialUI::pushButton() {
    UiAudioManager::cue(world(), &UiAudioManager::playClickSound);
    // With 3 pages, a press at index 2 gives 3 >= 3 and launches. With no pages the first press
    // does.
    if (static_cast<size_t>(index) + 1 >= pageCount()) {
        // The catalogue is prepared before the transition begins, so the battle data is set up by
        // the time the scene changes.
        if (UnitsData* catalogue = UnitsData::Instance(world()).get()) catalogue->prepareTutorial();
        if (auto* t = gameObject().getComponent<engine::SceneTransition>()) t->perform();
        return;
    }
    ++index;
    showOnly(textParent.get(), static_cast<size_t>(index), kNone);
    if (index == 1) startRoutine("footAnimation");
}

engine::Routine tutorialUI::footAnimation() {
    engine::GameObject* feet = feetParent.get();
    const size_t n = feet ? feet->childCount() : 0;
    showOnly(feetParent.get(), 0, kNone);
    // Feet appear in overlapping pairs: 4 children give 0-1, 1-2 and 2-3, each held for
    // kStepSeconds. With fewer than two the loop is skipped and the routine finishes without
    // waiting.
    for (size_t i = 1; i < n; ++i) {
        showOnly(feetParent.get(), i - 1, i);
        co_await engine::wait(kStepSeconds);
    }
    if (engine::GameObject* p = textParent.get())
        if (engine::GameObject* page = p->child(1))
            if (engine::GameObject* next = page->child(1)) next->setActive(true);
    showOnly(feetParent.get(), kNone, kNone);
}

}  // namespace game
