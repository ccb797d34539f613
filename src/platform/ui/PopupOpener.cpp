/*
 * Builds an opened popup on the top canvas: first a full-size tinted background, then a clone of
 * the template, both children of that canvas. The "open" operation lets a button binding reach
 * open(), which returns the clone, or nullptr when the template is gone.
 */
#include "platform/ui/PopupOpener.h"

#include <cstdio>

#include "platform/World.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiElements.h"
#include "platform/ui/UiService.h"

namespace engine {

namespace {

GameObject& topCanvasOrNew(World& w) {
    if (Canvas* c = w.service<UiService>().topCanvas()) return c->gameObject();
    GameObject& g = w.createObject("Canvas");
    g.addComponent<Canvas>();
    g.addComponent<RectTransform>().stretchToParent();
    return g;
}

GameObject& makeBackground(World& w, GameObject& canvas) {
    GameObject& bg = w.createObject("PopupBackground", &canvas);
    bg.addComponent<RectTransform>().stretchToParent();
    bg.addComponent<Image>().color = PopupOpener::kBackgroundColor;
    return bg;
}

}  // namespace

void PopupOpener::describe(ClassInfo::Builder<PopupOpener>& b) { b.op("open", &PopupOpener::openFromButton); }

GameObject* PopupOpener::open() {
    const GameObject* tpl = popupTemplate.get();
    if (!tpl) {
        std::fprintf(stderr, "engine: PopupOpener on \"%s\": no popup template (unset or destroyed)\n",
                     gameObject().name().c_str());
        return nullptr;
    }
    World& w = world();
    GameObject& canvas = topCanvasOrNew(w);
    // Made before the clone, so the background comes first among the canvas's children and the
    // popup lies above it.
    GameObject& bg = makeBackground(w, canvas);
    GameObject& popup = w.instantiate(*tpl, &canvas);
    popup.setActive(true);  // a template kept hidden in a scene still opens visible
    if (Popup* p = popup.getComponent<Popup>()) {
        // This link lets Popup::close() hide the background and destroy it along with the popup;
        // they are siblings, so destroying one does not take the other.
        p->setBackground(&bg);
    } else {
        std::fprintf(stderr, "engine: PopupOpener on \"%s\": template \"%s\" has no Popup; nothing will close it\n",
                     gameObject().name().c_str(), tpl->name().c_str());
    }
    return &popup;
}

}  // namespace engine
