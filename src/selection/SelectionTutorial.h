#pragma once
// The selection screen's first-run demonstration and its overlay controls, written once for any
// screen that offers what they use:
//   engine::ObjectRef uiTutorial;        the tutorial overlay
//   engine::ObjectRef tutorialSteps;     parent of the four step hints (children 0 to 3)
//   engine::ObjectRef campaignRecPopUp;  popup template opened at the end
//   void nextUnit();  void addOneSelectedUnit();   the screen's own browse and add
// The screen's routine "selectionTutorial" is `co_await selectionTutorialSteps(*this);`.
//
// The demonstration browses and adds through the screen's real operations (with their sounds,
// refusals and feedback) and goes on whatever they did. It ends by destroying the overlay and
// clearing the menu controller's tutorialRunning. A demonstration cut short (the screen left
// while it runs: its routine is dropped) must end the same way, or the back key would stay dead
// for the rest of the scene: the screen calls selectionTutorialInterrupted from its onDisable.

#include "flow/UiManager.h"
#include "platform/GameObject.h"
#include "platform/Routine.h"
#include "platform/World.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupOpener.h"

namespace game {

namespace tutorialdetail {

inline void setHint(const engine::ObjectRef& steps, size_t i, bool on) {
    if (engine::GameObject* s = steps.get())
        if (engine::GameObject* h = s->child(i)) h->setActive(on);
}

// Opens `popupTemplate` through the popup opener of `host` (one is added when missing).
inline void openPopup(engine::GameObject& host, const engine::ObjectRef& popupTemplate) {
    if (!popupTemplate) return;
    auto* opener = host.getComponent<engine::PopupOpener>();
    if (!opener) opener = &host.addComponent<engine::PopupOpener>();
    opener->popupTemplate = popupTemplate;
    opener->open();
}

// The demonstration's last step: no overlay any more, and the back key works again.
inline void finish(engine::World& w, const engine::ObjectRef& overlay) {
    if (engine::GameObject* o = overlay.get()) w.destroy(*o);
    if (UiManager* m = UiManager::Instance(w).get()) m->tutorialRunning = false;
}

}  // namespace tutorialdetail

/// Whether the demonstration of `screen` has started and not yet finished.
template <class Screen>
bool selectionTutorialRunning(const Screen& screen) {
    return screen.isRoutineRunning("selectionTutorial");
}

/// The 24 steps of the demonstration; the waits count game time.
template <class Screen>
engine::Routine selectionTutorialSteps(Screen& s) {
    using engine::wait;
    using tutorialdetail::setHint;
    auto browse = [&s](int times) -> engine::Routine {
        for (int i = 0; i < times; ++i) {
            s.nextUnit();
            if (i + 1 < times) co_await wait(0.5);
        }
    };
    auto add = [&s](int times) -> engine::Routine {
        for (int i = 0; i < times; ++i) {
            s.addOneSelectedUnit();
            if (i + 1 < times) co_await wait(0.15);
        }
    };
    auto hints = [&s](bool browsing) {
        setHint(s.tutorialSteps, 0, browsing);
        setHint(s.tutorialSteps, 1, !browsing);
    };
    if (engine::GameObject* o = s.uiTutorial.get()) o->setActive(true);  // 1
    co_await wait(1.0);
    setHint(s.tutorialSteps, 0, true);  // 2
    co_await wait(0.5);
    s.nextUnit();  // 3: twice in a row
    s.nextUnit();
    co_await wait(1.0);
    hints(false);  // 4
    co_await wait(0.5);
    co_await wait(0.15);
    co_await add(9);  // 5
    co_await wait(0.5);
    // Steps 6 to 21: browse, then add, four more times.
    struct Round {
        int browse, add;
        double afterBrowse, afterAdd;
    };
    static constexpr Round kRounds[] = {{3, 3, 1.0, 1.0}, {2, 2, 1.0, 0.5}, {2, 2, 1.0, 0.5}, {7, 1, 1.0, 1.0}};
    for (const Round& r : kRounds) {
        hints(true);
        co_await wait(0.5);
        co_await browse(r.browse);
        co_await wait(r.afterBrowse);
        hints(false);
        co_await wait(0.15);
        co_await add(r.add);
        co_await wait(r.afterAdd);
    }
    setHint(s.tutorialSteps, 0, false);  // 22
    setHint(s.tutorialSteps, 1, false);
    setHint(s.tutorialSteps, 3, true);
    co_await wait(3.0);
    setHint(s.tutorialSteps, 0, false);  // 23
    setHint(s.tutorialSteps, 1, false);
    // The end's hint takes the wrap-up's place on the screen: both standing there, the end's
    // words showed through under the wrap-up's.
    setHint(s.tutorialSteps, 3, false);
    setHint(s.tutorialSteps, 2, true);
    tutorialdetail::openPopup(s.gameObject(), s.campaignRecPopUp);
    co_await wait(5.0);
    tutorialdetail::finish(s.world(), s.uiTutorial);  // 24
}

/// The screen is being left: a demonstration still running ends as if it had finished.
template <class Screen>
void selectionTutorialInterrupted(Screen& s) {
    if (selectionTutorialRunning(s)) tutorialdetail::finish(s.world(), s.uiTutorial);
}

/// Overlay control: the overlay's child 0 hides and child 1 shows.
template <class Screen>
void selectionTutorialPage2(Screen& s) {
    engine::GameObject* o = s.uiTutorial.get();
    if (!o) return;
    if (engine::GameObject* c = o->child(0)) c->setActive(false);
    if (engine::GameObject* c = o->child(1)) c->setActive(true);
}

/// Overlay control: the overlay hides and the popup campaignRecPopUp opens.
template <class Screen>
void selectionTutorialPage3(Screen& s) {
    if (engine::GameObject* o = s.uiTutorial.get()) o->setActive(false);
    tutorialdetail::openPopup(s.gameObject(), s.campaignRecPopUp);
}

}  // namespace game
