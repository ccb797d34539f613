// Every text the menu scene shows is the chosen language's, on every screen and popup, and a
// switch of language rebuilds the texts already on the screen. Driven through battle-sim play:
// each case picks a language on the home screen, walks to a screen and checks every visible
// label there against that language's tables.

#include <gtest/gtest.h>

#include <algorithm>

#include <cctype>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/ShippedContent.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/UiElements.h"
#include "play/Play.h"

namespace fs = std::filesystem;
using engine::GameObject;

namespace {

// Digits, signs and spaces read the same in every language.
bool withoutWords(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80 || std::isalpha(c)) return false;
    return true;
}

std::string pathOf(const GameObject& g) {
    std::string p = g.name();
    for (const GameObject* a = g.parent(); a; a = a->parent()) p = a->name() + "/" + p;
    return p;
}

void collect(GameObject& g, std::vector<GameObject*>& out) {
    out.push_back(&g);
    for (GameObject* c : g.children()) collect(*c, out);
}

// A number argument in the language's writing: "1.5" is "1,5" in French.
std::string written(const engine::Localization& loc, std::string arg) {
    const bool number = !arg.empty() && std::all_of(arg.begin(), arg.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
    if (const size_t point = arg.find('.'); number && point != std::string::npos && loc.has("decimal_separator"))
        arg.replace(point, 1, loc.get("decimal_separator"));
    return arg;
}

std::string formatted(const engine::Localization& loc, const std::string& key, const std::vector<std::string>& raw) {
    std::vector<std::string> a;
    for (const std::string& r : raw) a.push_back(written(loc, r));
    switch (a.size()) {
        case 0: return loc.get(key);
        case 1: return loc.format(key, {a[0]});
        case 2: return loc.format(key, {a[0], a[1]});
        case 3: return loc.format(key, {a[0], a[1], a[2]});
        default: return loc.format(key, {a[0], a[1], a[2], a[3]});
    }
}

// The "labels CODE" step: the language in use is CODE and every visible label shows its text
// in it. The reason of the first label that does not, or of an empty screen.
std::optional<std::string> checkLabels(engine::World& w, const std::string& code) {
    const engine::Localization& loc = w.service<engine::LocalizationService>().localization();
    if (loc.languageCode() != code) return "language is " + loc.languageCode() + ", not " + code;
    std::vector<GameObject*> all;
    for (GameObject* r : w.rootObjects()) collect(*r, all);
    int localized = 0;
    for (GameObject* g : all) {
        const auto* t = g->getComponent<engine::Text>();
        if (!t || !g->activeInHierarchy() || g->pendingDestroy() || t->text.empty()) continue;
        if (const auto* l = g->getComponent<engine::LocalizedText>()) {
            const std::string want =
                !l->fallback.empty() && !loc.has(l->key) ? l->fallback : formatted(loc, l->key, l->args);
            // The campaign title carries the battle number after its text.
            const bool numbered = t->text.size() > want.size() + 1 && t->text.compare(0, want.size() + 1, want + " ") == 0 &&
                                  withoutWords(t->text.substr(want.size() + 1));
            if (t->text != want && !numbered)
                return pathOf(*g) + " shows \"" + t->text + "\", not \"" + want + "\" (" + l->key + ")";
            ++localized;
            continue;
        }
        bool languageName = false;
        for (const engine::Language& lang : loc.languages()) languageName |= lang.name == t->text;
        const bool sign = t->text == "II";  // the battle's pause control draws its sign in letters
        // The game speed control: the speed in the language's numbers and a times sign ("0,5x").
        const bool speed = g->parent() && g->parent()->name() == "SpeedControl" && t->text.size() > 1 &&
                           t->text.back() == 'x' && withoutWords(t->text.substr(0, t->text.size() - 1));
        if (!withoutWords(t->text) && !languageName && !sign && !speed)
            return pathOf(*g) + " shows \"" + t->text + "\", which is not from the language tables";
    }
    if (localized == 0) return std::string("no localized label on the screen");
    return std::nullopt;
}

struct Case {
    const char* screen;
    const char* language;
    std::vector<std::string> sets;   // besides a finished tutorial and an accepted consent
    bool demonstration = false;      // the selection screen's demonstration has not run yet
    std::vector<std::string> steps;  // from the home screen, after the switch
};

std::string runSteps(const std::vector<std::string>& sets, const std::vector<std::string>& steps,
                     const fs::path& prefs, int& status) {
    game::play::PlayOptions o = game::play::playOptions(prefs.string(), sets, "", steps, "", {"labels"});
    o.contentDir = SL_CONTENT_DIR;
    o.custom = [](engine::World& w, const game::play::PlayStep& s) { return checkLabels(w, s.arg); };
    std::ostringstream out;
    status = game::play::runPlay(testctx::shippedContent(), o, out);
    // A refused step (a control that is not there, a label check that failed) is "ok":false.
    if (status == 0 && out.str().find("\"ok\":false") != std::string::npos) status = 1;
    return out.str();
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.screen << " in " << c.language; }

class MenuTextsTest : public ::testing::TestWithParam<Case> {};

TEST_P(MenuTextsTest, EveryVisibleLabelIsInTheChosenLanguage) {
    const Case& c = GetParam();
    const fs::path dir = fs::temp_directory_path() / ("sl-menu-texts-" + std::to_string(::getpid()) + "-" + c.screen);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<std::string> sets = {"TutorialPlayed=1", "force_campaign_first_time=1", "PPA=1"};
    if (!c.demonstration) sets.push_back("UI_TUTO_DONE=1");
    sets.insert(sets.end(), c.sets.begin(), c.sets.end());
    const std::string lang = c.language;
    std::vector<std::string> steps = {"wait 0.3", "labels en", "press setLanguage " + lang, "labels " + lang};
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    steps.push_back("labels " + lang);
    int status = 0;
    std::string out = runSteps(sets, steps, dir / "preferences.json", status);
    EXPECT_EQ(status, 0) << out;
    fs::remove_all(dir);
}

const Case kCases[] = {
    {"home", "fr", {}, false, {}},
    {"campaign_levels", "de", {"battleNumber=4"}, false, {"press goCampaign", "until state=campaign", "wait 0.3"}},
    {"campaign_selection", "es", {}, false, {"press goCampaign", "until state=campaign", "press goToCompaignUnitSelection",
                                      "wait 0.3", "labels es", "press location", "until popup=LocationInfo", "wait 0.6"}},
    {"unit_info", "fr", {}, false, {"press goCampaign", "until state=campaign", "press goToCompaignUnitSelection",
                             "press openUnitInfoPopup", "until popup=info:karate", "wait 0.6", "labels fr",
                             "press rightSwipe", "wait 0.6"}},
    {"refusal", "de", {}, false, {"press goCampaign", "until state=campaign", "press goToCompaignUnitSelection",
                           "press PlayGame", "until popup=incompleteSelectionErrorPrefab", "wait 0.6"}},
    {"demonstration", "es", {}, true, {"press goCampaign", "until state=campaign",
                                                 "press goToCompaignUnitSelection", "wait 2.5", "labels es", "wait 30"}},
    {"studio_chooser", "fr", {}, false, {"press goStudio", "until state=studio", "wait 0.3", "labels fr", "press location",
                                  "until popup=chooseLocation", "wait 0.6"}},
    {"tutorial_pages", "de", {}, false, {"press howToPlay", "until popup=tutorialPages", "wait 0.6", "labels de",
                                  "press pushButton", "wait 1.5", "labels de", "press pushButton", "wait 0.3"}},
    {"lan", "es", {}, false, {"press selectLAN", "press StartServer", "press startClient"}},
    {"tutorial_battle", "fr", {}, false, {"press howToPlay", "press pushButton", "wait 1.5", "press pushButton",
                                   "press pushButton", "until scene=Game", "wait 1.5", "labels fr",
                                   "press startTutorial1", "wait 1", "focus off", "wait 0.2"}},
    {"back_to_english", "en", {}, false, {"press setLanguage de", "labels de", "press setLanguage en"}},
};

INSTANTIATE_TEST_SUITE_P(Screens, MenuTextsTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.screen); });

// The consent popup comes before the home screen can be used, so its language is the one
// remembered from the previous run: pick one, withdraw (the app quits), start again.
TEST(MenuTextsConsentTest, TheConsentPopupOfTheNextStartIsInTheRememberedLanguage) {
    const fs::path dir = fs::temp_directory_path() / ("sl-menu-texts-consent-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    int status = 0;
    std::string out = runSteps({"PPA=1"}, {"wait 0.3", "press setLanguage de", "press withdraw"},
                               dir / "preferences.json", status);
    ASSERT_EQ(status, 0) << out;
    ASSERT_NE(out.find("\"event\":\"quit\""), std::string::npos) << out;
    out = runSteps({}, {"until popup=consent 1", "wait 0.6", "labels de"}, dir / "preferences.json", status);
    EXPECT_EQ(status, 0) << out;
    fs::remove_all(dir);
}

}  // namespace
