/*
 * Builds the home screen's settings as buttons, each paired with a component that acts on the
 * press: muteSound for the two sound toggles, languageButton for each known language. The code
 * here only lays out the parts and hands the components what they need, by pointer, flag or name.
 * It decides no current state: both icons are left as created and each check mark hidden. The
 * world must already have its LocalizationService, because the language row is laid out from its
 * list.
 */
#include "content/HomeSettings.h"

#include "content/UiBuild.h"
#include "flow/languageButton.h"
#include "flow/muteSound.h"
#include "platform/Localization.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using namespace game::ui;

namespace {

constexpr Color kOff{0.75f, 0.25f, 0.22f, 1};

void makeToggles(engine::World& w, GameObject& home) {
    // Two buttons 440 wide, centred at -235 and 235, cover -455 to -15 and 15 to 455, a gap of 30.
    for (bool music : {true, false}) {
        engine::Button& b = labelledButton(w, home, music ? "MusicToggle" : "SfxToggle", {440, 120}, kSoundRowTop,
                                   music ? -235 : 235, kQuiet, "");
        GameObject& g = b.gameObject();
        auto& t = g.addComponent<muteSound>();
        t.isMusic = music;
        // Both icons take the same spot at the left edge and overlap if both are active; muteSound
        // gets a pointer to each.
        for (bool on : {true, false}) {
            GameObject& icon = w.createObject(on ? "on" : "off", &g);
            auto& rt = icon.addComponent<engine::RectTransform>();
            rt.anchorMin = rt.anchorMax = {0, 0.5f};
            rt.pivot = {0, 0.5f};
            rt.sizeDelta = {120, 80};
            rt.anchoredPosition = {14, 0};
            auto& img = icon.addComponent<engine::Image>();
            img.color = on ? kGo : kOff;
            img.raycastTarget = false;
            // The state in words on the icon, so the colour is not the only sign of it.
            addLabel(w, icon, on ? "toggle_on" : "toggle_off", 36);
            (on ? t.on : t.off) = &icon;
        }
        GameObject& l = w.createObject("Label", &g);
        auto& rt = l.addComponent<engine::RectTransform>();
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 1};
        // Keeps clear of the icon: with a centred pivot, the label of a 440 wide button spans 145
        // to 435, and the icon ends at 134.
        rt.sizeDelta = {-150, 0};
        rt.anchoredPosition = {70, 0};
        addText(l, {}, 44, Color::white());
        l.addComponent<engine::LocalizedText>().key = music ? "music" : "effects";
        b.bind(t, "pressed");
    }
}

void makeLanguages(engine::World& w, GameObject& home) {
    GameObject& row = topBox(w, home, "Languages", {1000, 110}, kLanguageRowTop);
    const auto& languages = w.service<engine::LocalizationService>().localization().languages();
    // Centres the buttons on 0: three languages sit at -250, 0 and 250; four start at -375.
    const float step = 250, first = -step * (static_cast<float>(languages.size()) - 1) / 2;
    float x = first;
    for (const engine::Language& lang : languages) {
        engine::Button& b = labelledButton(w, row, "Language_" + lang.code, {230, 110}, 0, x, kQuiet, "");
        GameObject& g = b.gameObject();
        // The first child: the check mark, a bar along the bottom edge clear of the name.
        GameObject& check = w.createObject("Check", &g);
        auto& rt = check.addComponent<engine::RectTransform>();
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 0};
        rt.pivot = {0.5f, 0};
        rt.sizeDelta = {-24, 12};
        rt.anchoredPosition = {0, 8};
        auto& img = check.addComponent<engine::Image>();
        img.color = kGo;
        img.raycastTarget = false;
        check.setActive(false);
        GameObject& l = w.createObject("Label", &g);
        stretch(l);
        addText(l, {}, 40, Color::white()).text = lang.name;  // every language is named in its own words
        auto& lb = g.addComponent<languageButton>();
        // The component is given the language's display name, not its code.
        lb.language = lang.name;
        b.bind(lb, "setLanguage");
        x += step;
    }
}

}  // namespace

void buildHomeSettings(engine::World& w, GameObject& home) {
    makeToggles(w, home);
    makeLanguages(w, home);
}

}  // namespace game
