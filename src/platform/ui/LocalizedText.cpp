/*
 * Fills the Text on the same object from the language tables and rebuilds it only when the current
 * language code differs from the one last used. Comparing that code on each update takes the place
 * of a change notification.
 */
#include "platform/ui/LocalizedText.h"

#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/World.h"
#include "platform/ui/UiElements.h"

namespace engine {

void LocalizedText::onEnable() {
    if (shownIn_.empty() || world().service<LocalizationService>().localization().languageCode() != shownIn_) refresh();
}

void LocalizedText::update() {
    if (world().service<LocalizationService>().localization().languageCode() != shownIn_) refresh();
}

void LocalizedText::refresh() {
    const Localization& loc = world().service<LocalizationService>().localization();
    // Stored before the Text is looked up, so an object without one is not retried on each update.
    shownIn_ = loc.languageCode();
    Text* t = gameObject().getComponent<Text>();
    if (!t) return;
    if (!fallback.empty() && !loc.has(key)) {
        t->text = fallback;
        return;
    }
    if (args.empty()) {
        t->text = loc.get(key);
        return;
    }
    switch (args.size()) {  // format takes an initializer list
        case 1: t->text = loc.format(key, {args[0]}); break;
        case 2: t->text = loc.format(key, {args[0], args[1]}); break;
        case 3: t->text = loc.format(key, {args[0], args[1], args[2]}); break;
        default: t->text = loc.format(key, {args[0], args[1], args[2], args[3]}); break;
    }
}

}  // namespace engine
