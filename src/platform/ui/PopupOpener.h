#pragma once
// Opening a popup from a template over the current screen (the popup's life is in Popup.h).

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

namespace engine {

/// Opens a popup from a template (in any world, a template store included).
class PopupOpener : public ComponentImpl<PopupOpener, Behaviour> {
public:
    /// The darkened background's colour.
    static constexpr Color kBackgroundColor{0, 0, 0, 0.6f};

    /// The popup's template; its tags and layout carry into each clone.
    ObjectRef popupTemplate;

    /// Makes the background and the popup on the top canvas and returns the popup, or nullptr
    /// (with a message) when there is no template.
    GameObject* open();
    /// open() for button bindings (registered as "open").
    void openFromButton() { open(); }

    /// The values a template carries (references among them are remapped in clones).
    template <class V>
    void fields(V& v) {
        v("popupTemplate", popupTemplate);
    }
    /// Registers the operations callable by name.
    static void describe(ClassInfo::Builder<PopupOpener>& b);
};

}  // namespace engine
