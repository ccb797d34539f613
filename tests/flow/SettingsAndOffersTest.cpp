// The language row, the privacy consent, the tablet layout and the solution-video offer, each on
// a small fixture screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "flow/SavedKeys.h"
#include "flow/UiManager.h"
#include "flow/Youtube_Solutions.h"
#include "flow/iPadLayout.h"
#include "flow/iPadStageSelectionPanel.h"
#include "flow/iPadLandingPage.h"
#include "flow/iPadButtonSelection.h"
#include "flow/iPadGameScene.h"
#include "flow/languageButton.h"
#include "flow/privacy.h"
#include "flow/homePrivacyObj.h"
#include "platform/Device.h"
#include "platform/Localization.h"
#include "platform/PreferencesStore.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupOpener.h"
#include "platform/ui/RectTransform.h"
#include "setup/CatalogueFixture.h"

using namespace game;
using engine::GameObject;
namespace fs = std::filesystem;

namespace {

// Each test assembles only the objects its component needs, on the world, preferences, record and
// menu inherited from the catalogue fixture. Fields are filled in first, and s.step() then runs
// the frames in which the components start up. Results are read from saved keys, object transforms
// and the headless device, which records quit requests and opened addresses instead of acting on
// them. Tests with several cases build a new Screen for each, so nothing carries over.
struct Screen : gametest::CatalogueFixture {
    GameObject& make(const char* name, GameObject* parent = nullptr) { return world.createObject(name, parent); }
    engine::HeadlessUrlOpener& urls() {
        return dynamic_cast<engine::HeadlessUrlOpener&>(world.service<engine::Device>().urlOpener());
    }
};

// Clears the folder but creates no file, so the first load finds no remembered choice. The process
// id keeps parallel test processes apart.
fs::path freshChoiceFile() {
    fs::path dir = fs::temp_directory_path() / ("sl-language-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir / "language.json";
}

}  // namespace

TEST(SettingsTest, PickingALanguageMovesTheCheckMarkAndMarksTheChange) {
    Screen s;
    const fs::path choice = freshChoiceFile();
    s.world.service<engine::LocalizationService>().install(engine::Localization::load(SL_CONTENT_DIR, choice));
    GameObject& row = s.make("Languages");
    std::vector<languageButton*> buttons;
    // The order matters: checks() prints one digit per button in this order, so "0010" means
    // Español.
    for (const char* name : {"English", "Français", "Español", "Deutsch"}) {
        GameObject& b = s.make(name, &row);
        // Must be the button's first child, because checks() reads child(0). Starting inactive
        // shows that the component itself switches the mark on.
        s.make("check", &b).setActive(false);
        buttons.push_back(&b.addComponent<languageButton>());
        buttons.back()->language = name;
    }
    s.step();
    auto checks = [&] {
        std::string out;
        for (GameObject* b : row.children()) out += b->child(0)->activeSelf() ? '1' : '0';
        return out;
    };
    EXPECT_EQ(checks(), "1000");  // the language in use
    buttons[2]->setLanguage();
    EXPECT_EQ(checks(), "0010");
    EXPECT_TRUE(s.menu->LanguagedChanged);
    engine::Localization& loc = s.world.service<engine::LocalizationService>().localization();
    EXPECT_EQ(loc.languageCode(), "es");
    // Loads again from the same choice file, so the answer comes from what was written, not from
    // the object in memory.
    EXPECT_EQ(engine::Localization::load(SL_CONTENT_DIR, choice).languageCode(), "es");  // remembered
    fs::remove_all(choice.parent_path());
}

TEST(SettingsTest, ConsentOpensAfterATenthOfASecondUntilAcceptedAndWithdrawQuits) {
    Screen s;
    GameObject& tmpl = s.make("ConsentPopup");
    // An inactive template does not count as an open popup, so current() can be null until the
    // opener makes one.
    tmpl.setActive(false);
    tmpl.addComponent<engine::Popup>();
    GameObject& home = s.make("homePrivacyObj");
    home.addComponent<engine::PopupOpener>().popupTemplate = &tmpl;
    home.addComponent<homePrivacyObj>();
    s.step(5);  // 0.083 s
    EXPECT_EQ(engine::Popup::current(s.world), nullptr);
    // Seven frames in all are about 0.117 s, just past the tenth of a second.
    s.step(2);
    ASSERT_NE(engine::Popup::current(s.world), nullptr);

    privacy& p = s.make("privacy").addComponent<privacy>();
    p.policyUrl = "https://skirmish-lines.example.org/privacy";
    p.openPP();
    ASSERT_EQ(s.urls().requests().size(), 1u);
    EXPECT_EQ(s.urls().requests()[0], p.policyUrl);
    p.accept();
    EXPECT_TRUE(s.prefs.hasKey(SavedKeys::PPA));
    // accept() is checked only for the saved key, so the test closes the popup itself; left open,
    // it would spoil the null check for the second home object.
    engine::Popup::current(s.world)->close();

    // Accepted: the next home screen asks no more.
    GameObject& again = s.make("homePrivacyObj2");
    again.addComponent<engine::PopupOpener>().popupTemplate = &tmpl;
    again.addComponent<homePrivacyObj>();
    // A full second, ten times the delay, so a late popup would be caught too.
    s.step(60);
    EXPECT_EQ(engine::Popup::current(s.world), nullptr);

    p.withdraw();
    EXPECT_FALSE(s.prefs.hasKey(SavedKeys::PPA));
    EXPECT_TRUE(s.world.service<engine::Device>().quitRequested());

    // A policy address that is not plain https reaches no opener.
    p.policyUrl = "http://skirmish-lines.example.org/privacy";
    p.openPP();
    // Still the one request from the first openPP(), so the second call added none.
    EXPECT_EQ(s.urls().requests().size(), 1u);
}

TEST(SettingsTest, TabletLayoutFollowsTheModelTextCaseSensitively) {
    // "Apple iPad8,1" shows that the text may stand anywhere in the model, and "ipad mini" that a
    // small p does not count.
    for (const char* model : {"iPad Pro (12.9-inch)", "Apple iPad8,1", "ipad mini", "Desktop"}) {
        SCOPED_TRACE(model);
        Screen s;
        s.world.service<engine::Device>().setModel(model);
        const bool tablet = std::string(model).find("iPad") != std::string::npos;
        EXPECT_EQ(isTabletModel(model), tablet);
        GameObject& deco = s.make("deco");
        deco.addComponent<iPadGameScene>();
        // The reference turns null when its object is destroyed, so it can be asked after the
        // steps, when deco itself may be gone.
        engine::ObjectRef decoRef(&deco);
        GameObject& buttons = s.make("buttons");
        buttons.addComponent<iPadButtonSelection>();
        GameObject& landing = s.make("landing");
        landing.addComponent<iPadLandingPage>();
        GameObject& panel = s.make("panel");
        std::vector<engine::RectTransform*> kids;
        for (int i = 0; i < 6; ++i) kids.push_back(&s.make("child", &panel).addComponent<engine::RectTransform>());
        // A position other than zero shows that the layout leaves this child alone; at zero, a
        // reset would look the same.
        kids[2]->anchoredPosition = {7, 7};
        GameObject& stat = s.make("static");
        auto& statRt = stat.addComponent<engine::RectTransform>();
        GameObject& hand = s.make("hand");
        auto& handRt = hand.addComponent<engine::RectTransform>();
        auto& stage = panel.addComponent<iPadStageSelectionPanel>();
        stage.staticObj = &stat;
        stage.handObj = &hand;
        s.step(2);
        // The decoration survives on tablets and is destroyed on every other model.
        EXPECT_EQ(decoRef.get() != nullptr, tablet);
        const engine::Vec3 one{1, 1, 1};
        auto scaleIs = [](const GameObject& g, engine::Vec3 v) {
            const engine::Vec3 l = g.localScale();
            return l.x == v.x && l.y == v.y && l.z == v.z;
        };
        EXPECT_TRUE(scaleIs(buttons, tablet ? engine::Vec3{0.75f, 0.75f, 1} : one));
        EXPECT_TRUE(scaleIs(landing, tablet ? engine::Vec3{1, 0.9f, 1} : one));
        // On other models the first child must still be at zero; the tablet values below do not
        // apply.
        if (!tablet) {
            EXPECT_EQ(kids[0]->anchoredPosition, (engine::Vec2{0, 0}));
            continue;
        }
        // Each child has its own rule by index: 0 is scaled and moved, 1, 4 and 5 are moved, 3 is
        // only scaled and 2 is untouched. Reordering the panel's children would give them each
        // other's values.
        EXPECT_TRUE(scaleIs(*panel.child(0), {0.9f, 0.8f, 1}));
        EXPECT_EQ(kids[0]->anchoredPosition, (engine::Vec2{0, -20}));
        EXPECT_EQ(kids[1]->anchoredPosition, (engine::Vec2{0, 400}));
        EXPECT_TRUE(scaleIs(*panel.child(2), one));
        EXPECT_EQ(kids[2]->anchoredPosition, (engine::Vec2{7, 7}));
        EXPECT_TRUE(scaleIs(*panel.child(3), {1, 0.9f, 1}));
        EXPECT_EQ(kids[3]->anchoredPosition, (engine::Vec2{0, 0}));
        EXPECT_EQ(kids[4]->anchoredPosition, (engine::Vec2{0, -60}));
        EXPECT_TRUE(scaleIs(*panel.child(5), one));
        EXPECT_EQ(kids[5]->anchoredPosition, (engine::Vec2{29.5f, -200}));
        EXPECT_TRUE(scaleIs(stat, {1, 0.9f, 1}));
        EXPECT_EQ(statRt.anchoredPosition, (engine::Vec2{0, -35}));
        EXPECT_TRUE(scaleIs(hand, one));
        EXPECT_EQ(handRt.anchoredPosition, (engine::Vec2{450, -750}));
    }
}

TEST(SettingsTest, TheSolutionOfferStaysFromTheThirdCreationInTheFirstTwentyCampaignBattles) {
    struct Case {
        UiState mode;
        int battle;
        int storedBefore;  // -1: absent
        bool stays;
        int storedAfter;   // -1: absent
    };
    // The first three rows walk the count from absent to 1, 2 and 3, where the offer first stays.
    // Battle 20 still counts, 5 becoming 6. Battle 21 and the other modes remove the offer and
    // leave the 5 as it was.
    const Case cases[] = {
        {UiState::campaign, 7, -1, false, 1}, {UiState::campaign, 7, 1, false, 2}, {UiState::campaign, 7, 2, true, 3},
        {UiState::campaign, 20, 5, true, 6},  {UiState::campaign, 21, 5, false, 5}, {UiState::random, 3, 5, false, 5},
        {UiState::studio, 3, 5, false, 5},    {UiState::tutorial, 0, 5, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " battle " << c.battle << " stored " << c.storedBefore);
        Screen s;
        s.record->gameMode = c.mode;
        s.record->locationIndex = c.battle;
        // An absent key is a case of its own, so -1 writes nothing instead of storing a number.
        if (c.storedBefore >= 0) s.prefs.setInt(SavedKeys::ReplayNumber, c.storedBefore);
        GameObject& offer = s.make("offer");
        auto& yt = offer.addComponent<Youtube_Solutions>();
        engine::ObjectRef ref(&offer);
        // Battle b has its link at index b - 1, and the twenty links match the twenty battles that
        // can keep the offer.
        for (int b = 1; b <= 20; ++b) yt.links.push_back("https://skirmish-lines.example.org/solutions/" + std::to_string(b));
        s.step(2);
        EXPECT_EQ(ref.get() != nullptr, c.stays);
        EXPECT_EQ(s.prefs.hasKey(SavedKeys::ReplayNumber) ? s.prefs.getInt(SavedKeys::ReplayNumber) : -1, c.storedAfter);
        // When the offer has gone, yt refers to a destroyed component and must not be used.
        if (!c.stays) continue;
        yt.OpenVideo();
        ASSERT_EQ(s.urls().requests().size(), 1u);
        // Battle 7 opens links[6], and battle 20 opens links[19], the last one.
        EXPECT_EQ(s.urls().requests()[0], yt.links[static_cast<size_t>(c.battle) - 1]);
    }
}
