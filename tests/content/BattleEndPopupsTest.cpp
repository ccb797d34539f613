// The shipped battle-end popups: the controls each mode keeps, where they lead, the texts in the
// player's language; and the checks on links.json.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/ShippedContent.h"
#include "content/ContentError.h"
#include "content/GameContent.h"
#include "content/LinksLoader.h"
#include "platform/Localization.h"
#include "platform/PreferencesStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupOpener.h"
#include "platform/ui/SceneTransition.h"
#include "platform/ui/UiElements.h"
#include "setup/CatalogueFixture.h"

using namespace game;
using engine::GameObject;
namespace fs = std::filesystem;

namespace {

// The content sits in a function-local static, so the popup templates whose addresses the tests
// hand to an opener stay valid for the whole program.
const GameContent& shipped() { return testctx::shippedContent(); }

// Looks at direct children only, in child order, and skips those without a Button. Each gives its
// name, then ">" and the target scene when it has a SceneTransition, then a space; a Next button
// leading to LevelSelection reads "Next>LevelSelection ". The trailing space is therefore part of
// every expected string.
std::string controlsOf(GameObject& popup) {
    std::string out;
    for (GameObject* c : popup.children())
        if (c->getComponent<engine::Button>()) {
            auto* t = c->getComponent<engine::SceneTransition>();
            out += c->name() + (t ? ">" + t->targetScene : "") + " ";
        }
    return out;
}

}  // namespace

TEST(BattleEndPopupsTest, EachModeShowsItsControlsAndMessage) {
    struct Case {
        UiState mode;
        bool win;
        const char* controls;
        const char* message;
    };
    // The control strings are compared whole, so the order of the buttons counts as much as their
    // names and targets.
    const Case cases[] = {
        {UiState::campaign, true, "Next>LevelSelection Home>LevelSelection ", "You won battle 12!"},
        {UiState::campaign, false, "Retry>Game Home>LevelSelection ", "Battle 12 is not won yet."},
        {UiState::random, true, "Next>LevelSelection AnotherBattle>Game Home>LevelSelection ", "Random battle over"},
        {UiState::random, false, "AnotherBattle>Game Retry>Game Home>LevelSelection ", "Random battle over"},
        {UiState::studio, true, "Home>LevelSelection ", "Studio battle over"},
        {UiState::tutorial, true, "Home>LevelSelection ", "Tutorial battle won!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << (c.win ? " win" : " lose"));
        // A new world and record for each case, so no popup or mode carries over from the case
        // before.
        gametest::CatalogueFixture f;
        f.world.service<engine::LocalizationService>().install(engine::Localization::load(SL_CONTENT_DIR, {}));
        f.record->gameMode = c.mode;
        // The campaign messages must show this number as it stands, "battle 12", with no shift by
        // one.
        f.record->locationIndex = 12;
        auto& opener = f.world.createObject("host").addComponent<engine::PopupOpener>();
        opener.popupTemplate = c.win ? &shipped().winPopupTemplate() : &shipped().losePopupTemplate();
        GameObject* popup = opener.open();
        ASSERT_NE(popup, nullptr);
        // The controls are read only after two frames. One win template serves all four winning
        // cases, yet must end up with three different sets of buttons, chosen by the record's
        // mode.
        f.step(2);
        EXPECT_EQ(controlsOf(*popup), c.controls);
        EXPECT_EQ(popup->findChild("Title")->getComponent<engine::Text>()->text, c.win ? "Victory!" : "Defeat");
        std::string shown;
        // Joins the texts of whichever message children are still there; a missing one adds
        // nothing. A second message left behind would lengthen the string and fail the comparison.
        for (const char* part : {"message", "studio", "random", "tutorial"})
            if (GameObject* g = popup->findChild(part)) shown += g->getComponent<engine::Text>()->text;
        EXPECT_EQ(shown, c.message);
    }
}

TEST(BattleEndPopupsTest, ClosingAnEndPopupByTheBackKeyLeadsHome) {
    gametest::CatalogueFixture f;
    int menuLoads = 0;
    // This LevelSelection builds nothing and only counts how often it is entered.
    f.world.registerScene("LevelSelection", [&](engine::World&) { ++menuLoads; });
    f.record->gameMode = UiState::campaign;
    f.record->locationIndex = 3;
    auto& opener = f.world.createObject("host").addComponent<engine::PopupOpener>();
    opener.popupTemplate = &shipped().losePopupTemplate();
    opener.open();
    f.step(2);
    f.world.input().backKeyDown = true;
    // Forty frames leave room for the popup to close and the scene to change; expecting exactly
    // one load also catches a second one.
    f.step(40);
    EXPECT_EQ(menuLoads, 1);
}

TEST(BattleEndPopupsTest, LinksMustBeTwentySafeAddressesAndAPolicy) {
    const fs::path dir = fs::temp_directory_path() / ("sl-links-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "links.json";
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // loadLinks opens the file. Each call replaces what the previous one wrote.
    auto write = [&](const std::string& s) { std::ofstream(file) << s; };
    auto videos = [](int n, const std::string& bad = {}, int at = -1) {
        std::string out = "[";
        for (int i = 0; i < n; ++i)
            out += std::string(i ? "," : "") + "\"" + (i == at ? bad : "https://example.org/v" + std::to_string(i)) + "\"";
        return out + "]";
    };
    write(R"({"privacyPolicy": "https://example.org/p", "solutionVideos": )" + videos(20) + "}");
    EXPECT_EQ(loadLinks(file).solutionVideos.size(), 20u);
    struct Bad {
        std::string json, mentions;
    };
    // Each row but the last breaks a single rule in an otherwise good file. The last has an
    // unexpected key instead of solutionVideos; the search is case-sensitive, so "videos" is not
    // satisfied by a message that names only solutionVideos.
    const Bad bad[] = {
        {R"({"privacyPolicy": "http://example.org/p", "solutionVideos": )" + videos(20) + "}", "privacyPolicy"},
        {R"({"privacyPolicy": "https://example.org/p", "solutionVideos": )" + videos(19) + "}", "exactly 20"},
        {R"({"privacyPolicy": "https://example.org/p", "solutionVideos": )" + videos(20, "https://a b", 6) + "}",
         "solutionVideos[6]"},
        {R"({"privacyPolicy": "https://example.org/p", "solutionVideos": )" + videos(20, "-https://x", 0) + "}",
         "solutionVideos[0]"},
        {R"({"privacyPolicy": "https://example.org/p", "videos": []})", "videos"},
    };
    for (const Bad& b : bad) {
        write(b.json);
        try {
            // Returning normally is the failure here. The message of the ContentError must name
            // both the file and the faulty entry.
            loadLinks(file);
            ADD_FAILURE() << "accepted: " << b.json;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("links.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(b.mentions), std::string::npos) << e.what();
        }
    }
    fs::remove_all(dir);
}
