#include "content/CampaignLevelPage.h"

#include <string>

#include "content/GameContent.h"
#include "content/UiBuild.h"
#include "flow/UiManager.h"
#include "flow/campaignLevelList.h"
#include "flow/iPadStageSelectionPanel.h"
#include "flow/modeSelector.h"
#include "flow/seeLocation.h"
#include "platform/ui/UiService.h"
#include "selection/characterSelectionManager.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using namespace game::ui;

namespace {

constexpr int kBattleTiles = 5;

}  // namespace

// The campaign level page over the selection screen: the battles around the next one, its
// battlefield, the rules, and the way on to the army. The home screen's campaign control opens
// it (selectCompaign) along with the campaign; the campaign title brings it back
// (goBackToCompaignLevelSelection). The selection screen stays active under it, so the army being
// bought is kept: no separate unit selection object is hidden or shown.
void buildCampaignLevelPage(engine::World& w, const GameContent& content, GameObject& panel, GameObject& home,
                            characterSelectionManager& screen) {
    GameObject& selector = w.createObject("campaignModeSelector", &panel);
    auto& m = selector.addComponent<modeSelector>();
    GameObject& page = hiddenPage(w, "compaignLevels", panel);
    m.compaignLevels = &page;

    // The page is laid out in one frame of the 1080 x 1920 design, hung from the top of the screen.
    // On a tablet its parts are rescaled and moved (iPadStageSelectionPanel), so the frame's first
    // six children are, in order: the header with the way back, the rules (hung from the frame's
    // bottom), the battle tiles, the next battlefield's label, its picture (hung from the frame's
    // middle) and the page's text; the title is the panel's static part.
    GameObject& frame = w.createObject("Layout", &page);
    place(frame, {0.5f, 1}, {0.5f, 1}, {engine::UiService::kReferenceWidth, engine::UiService::kReferenceHeight}, {0, 0},
              {0.5f, 1});
    auto& tablet = frame.addComponent<iPadStageSelectionPanel>();

    // The same way home as the selection screen's, in the same place; the page closes on the way.
    // (This selector has no mode buttons of its own: going back to the mode selection only
    // closes its page.)
    GameObject& header = w.createObject("Header", &frame);
    place(header, {0, 1}, {1, 1}, {0, 100}, {0, -20}, {0.5f, 1});
    engine::Button& back = labelledButton(w, header, "Back", {200, 100}, 0, -420, kButton, "back", 40);
    back.bind(m, "goBackToModeSelection");
    if (GameObject* menuObj = w.findIncludingInactive("UiManager"))
        if (auto* menu = menuObj->getComponent<UiManager>()) back.bind(*menu, "goHome");

    GameObject& rules = w.createObject("Rules", &frame);
    place(rules, {0.5f, 0}, {0.5f, 0}, {960, 240}, {0, 340}, {0.5f, 0.5f});
    addText(rules, {}, 40, {0.85f, 0.87f, 0.92f, 1});
    auto& r = rules.addComponent<engine::LocalizedText>();
    r.key = "campaign_rules";
    r.args = {std::to_string(characterSelectionManager::kMaxLines), std::to_string(characterSelectionManager::kMaxUnits),
              std::to_string(characterSelectionManager::kMaxLineCost),
              std::to_string(characterSelectionManager::kLinesToLaunch)};

    auto& list = page.addComponent<campaignLevelList>();
    GameObject& row = topBox(w, frame, "Battles", {1000, 170}, 450);
    list.tiles = &row;
    for (int i = 0; i < kBattleTiles; ++i) {
        GameObject& tile = w.createObject("Battle" + std::to_string(i), &row);
        auto& rt = tile.addComponent<engine::RectTransform>();
        rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
        rt.sizeDelta = {170, 170};
        rt.anchoredPosition = {-400.0f + 200.0f * static_cast<float>(i), 0};
        tile.addComponent<engine::Image>().raycastTarget = false;
        GameObject& number = w.createObject("Number", &tile);
        stretch(number);
        addText(number, {}, 64, Color::white());
    }

    GameObject& fieldLabel = topBox(w, frame, "NextBattlefield", {900, 80}, 680);
    addText(fieldLabel, {}, 44, Color::white());
    fieldLabel.addComponent<engine::LocalizedText>().key = "next_battlefield";
    GameObject& picture = w.createObject("Picture", &frame);
    place(picture, {0.5f, 0.5f}, {0.5f, 0.5f}, {760, 430}, {0, -25}, {0.5f, 0.5f});
    auto& img = picture.addComponent<engine::Image>();
    img.raycastTarget = false;
    auto& see = picture.addComponent<seeLocation>();
    for (const BattlefieldSpec& b : content.battlefields()) see.images.push_back(engine::Sprite{"battlefield_" + b.theme});

    GameObject& about = topBox(w, frame, "About", {960, 200}, 190);
    addText(about, {}, 44, {0.85f, 0.87f, 0.92f, 1});
    about.addComponent<engine::LocalizedText>().key = "campaign_page_text";
    GameObject& title = topBox(w, frame, "Title", {560, 120}, 20);
    addText(title, {}, 72, Color::white());
    title.addComponent<engine::LocalizedText>().key = "campaign";
    tablet.staticObj = &title;

    engine::Button& go = labelledButton(w, frame, "ChooseArmy", {920, 150}, 1260, 0, kGo, "campaign_choose_army", 52);
    go.bind(m, "goToCompaignUnitSelection");
    list.nextBattleText = go.gameObject().child(0)->getComponent<engine::LocalizedText>();

    // The home screen's campaign and studio controls (after their own operation) tell the screen
    // which panel opens; the campaign one opens the level page over it.
    if (GameObject* b = home.findChild("Mode_campaign")) b->getComponent<engine::Button>()->bind(m, "selectCompaign");
    // The studio shares the selection panel: a campaign page left open there (by the back key,
    // which only goes home) must not cover the studio.
    if (GameObject* b = home.findChild("Mode_studio")) {
        b->getComponent<engine::Button>()->bind(m, "goBackToModeSelection");
        b->getComponent<engine::Button>()->bind(m, "selectStudio");
    }
    // The campaign title is the way back to the level page.
    if (engine::Text* t = screen.battleNumberText.get()) {
        GameObject& g = t->gameObject();
        auto& bg = g.addComponent<engine::Image>();
        bg.color = kQuiet;
        g.addComponent<engine::Button>().bind(m, "goBackToCompaignLevelSelection");
    }
}

}  // namespace game
