#pragma once
// A pressable element and the bindings its press runs.

#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace engine {

/// One thing a button press does: call the operation `op` (registered by name in the target's
/// class) on `target`.
struct ButtonBinding {
    Ref<Behaviour> target;
    std::string op;
};

/// A pressable element. Clicked on pointer-up over the button that got the pointer-down, only
/// when interactable and active and enabled. A button catches the pointer even without an image.
class Button : public ComponentImpl<Button, Behaviour> {
public:
    Button() = default;
    /// Copies the settings and bindings; the engine hook is not carried into clones.
    Button(const Button& o) : ComponentImpl(o), interactable(o.interactable), onClick(o.onClick) {}

    /// A button that is not interactable catches the pointer but does nothing.
    bool interactable = true;
    /// Called in order on each click; targets inside a cloned template point into the clone.
    std::vector<ButtonBinding> onClick;
    /// Engine code's own reaction to a click, run after the bindings. Runtime only.
    std::function<void()> onClickHook;
    /// Engine code's say on each click before anything runs: when set and it answers false, the
    /// click does nothing (no bindings, no hook). Runtime only.
    std::function<bool()> takesClick;

    /// Adds a binding; throws std::invalid_argument when the target's class has no operation `op`.
    void bind(Behaviour& target, std::string op);
    /// Clicks the button: runs the bindings then the hook. Does nothing when not interactable,
    /// not active and enabled, or refused by takesClick. The pointer path ends here too.
    void press();

    /// The values a template carries (references among them are remapped in clones).
    template <class V>
    void fields(V& v) {
        v("interactable", interactable);
        for (ButtonBinding& b : onClick) v("onClick.target", b.target);
    }
};

}  // namespace engine
