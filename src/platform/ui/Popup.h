#pragma once
// Popups: a panel cloned from a template over the current screen on a darkened background.
//
// Opening (PopupOpener::open, PopupOpener.h): a full-screen black background at 60 % opacity goes on the top
// canvas (one is made when there is none), then the clone of the template above it. The
// background catches the pointer, so the screen under a popup cannot be pressed.
//
// A popup's life:
//  - created (awake): it becomes the open popup, the last created popup that is neither closing
//    nor gone (PopupService::current);
//  - it closes through close() (bind its close button to the operation "close"), or by itself
//    in the frame in which the back key goes down (not from the press in the frame it was made);
//    a popup that must be answered names one of its own controls as backKeyButton instead, and
//    the back key presses that control (a consent asked for: its way out of the app);
//  - closing sets the global time scale to 1 (a halted battle resumes), runs the close cue hook,
//    switches animationState from "Open" to "Close", hides the background at once, and destroys
//    the background and the popup 0.5 s of game time later. Closing again does nothing.

#include <functional>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/World.h"

namespace engine {

class Popup;

/// The world's register of popups and the game's close cue.
class PopupService : public Service {
public:
    /// Made by World::service on first use.
    explicit PopupService(World& world);

    /// The hook run on each popup close (the game plays its menu close sound); empty for none.
    void setCloseCue(std::function<void()> cue) { closeCue_ = std::move(cue); }
    /// The last created popup that is live and not closing, or nullptr.
    Popup* current() const;
    /// Live popups that are not closing, oldest first.
    std::vector<Popup*> openPopups() const;

private:
    friend class Popup;
    void registerOpen(Popup& p);
    void runCloseCue();

    std::vector<Ref<Popup>> popups_;
    std::function<void()> closeCue_;
};

/// The behaviour on a popup template's root object.
class Popup : public ComponentImpl<Popup, Behaviour> {
public:
    /// Game time from the close to the destruction of the popup and its background, seconds.
    static constexpr double kCloseDelay = 0.5;

    Popup() = default;
    /// Clones start open, with no background and no registration.
    Popup(const Popup& o) : ComponentImpl(o), backKeyButton(o.backKeyButton) {}

    /// The popup animation's state: "Open" until closed, then "Close" (the animator follows it).
    std::string animationState = "Open";
    /// A button of the popup that the back key presses in place of closing the popup; none: the
    /// back key closes it.
    ObjectRef backKeyButton;

    /// The values a template carries (the reference is remapped into each clone).
    template <class V>
    void fields(V& v) {
        v("backKeyButton", backKeyButton);
    }

    /// The open popup of `world` (PopupService::current), or nullptr.
    static Popup* current(World& world);
    /// Closes the popup (see the header comment); a second call does nothing.
    void close();
    /// Whether close() has run.
    bool isClosing() const { return closing_; }
    /// The darkened background that goes with this popup, or nullptr.
    GameObject* background() const { return background_.get(); }
    /// Sets the background that is hidden and destroyed with this popup.
    void setBackground(GameObject* bg) { background_ = ObjectRef(bg); }

    /// Becomes the open popup.
    void awake() override;
    /// Closes on the back key, or presses backKeyButton (not in the frame the popup was made).
    void update() override;
    /// Registers the operations callable by name.
    static void describe(ClassInfo::Builder<Popup>& b);

private:
    ObjectRef background_;
    bool closing_ = false;
    uint64_t createdFrame_ = 0;
};

}  // namespace engine
