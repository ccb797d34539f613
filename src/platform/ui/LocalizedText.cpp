/*
 * Fills the Text on the same object from the language tables and keeps in shownIn_ the language
 * code it was built for. Enabling and each update compare that code with the current one and
 * rebuild only on a difference, so a changed key or args needs an explicit refresh().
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

namespace {

// An argument that is a decimal number ("1.5", "-0.25") in the language's writing ("1,5" in
// German); any other argument as it is.
std::string inLanguage(const Localization& loc, const std::string& arg) {
    const size_t point = arg.find('.');
    if (point == std::string::npos || point == 0 || point + 1 == arg.size() || !loc.has("decimal_separator")) return arg;
    for (size_t i = 0; i < arg.size(); ++i) {
        const char c = arg[i];
        // A second point fails here too, so "1.2.3" stays as it is.
        if (i != point && !(c >= '0' && c <= '9') && !(i == 0 && c == '-')) return arg;
    }
    // "-.5" passes the loop but has no digit before its point.
    if (arg[point - 1] == '-') return arg;
    return arg.substr(0, point) + loc.get("decimal_separator") + arg.substr(point + 1);
}

}  // namespace

void LocalizedText::refresh() {
    const Localization& loc = world().service<LocalizationService>().localization();
    // Recorded before the early returns, so an object without a Text is not retried on every
    // update.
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
    std::vector<std::string> a;
    for (const std::string& arg : args) a.push_back(inLanguage(loc, arg));
    switch (a.size()) {  // format takes an initializer list
        case 1: t->text = loc.format(key, {a[0]}); break;
        case 2: t->text = loc.format(key, {a[0], a[1]}); break;
        case 3: t->text = loc.format(key, {a[0], a[1], a[2]}); break;
        // Reached with four or more arguments; only the first four are passed on.
        default: t->text = loc.format(key, {a[0], a[1], a[2], a[3]}); break;
    }
}

}  // namespace engine
