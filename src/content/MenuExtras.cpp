#include "content/MenuExtras.h"

#include <memory>
#include <string>
#include <utility>

#include "content/GameContent.h"
#include "content/UiBuild.h"
#include "flow/seeLocation.h"
#include "flow/MusicManager.h"
#include "flow/muteSound.h"
#include "flow/UiManager.h"
#include "flow/campaignLevelList.h"
#include "flow/iPadLayout.h"
#include "flow/iPadStageSelectionPanel.h"
#include "flow/iPadLandingPage.h"
#include "flow/languageButton.h"
#include "flow/modeSelector.h"
#include "flow/privacy.h"
#include "flow/consentControls.h"
#include "flow/homePrivacyObj.h"
#include "platform/Audio.h"
#include "platform/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupOpener.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SceneTransition.h"
#include "platform/ui/UiElements.h"
#include "platform/ui/UiService.h"
#include "selection/characterSelectionManager.h"
#include "selection/tutorialUI.h"
#include "selection/howToPlay.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace {

constexpr float kTrackSeconds = 72;  // the clips' length without samples; the client's tracks bring their own
constexpr int kTrackPairs = 2;
constexpr int kPages = 3;
constexpr int kFootprints = 10;
constexpr int kBattleTiles = 5;
constexpr Color kButton{0.25f, 0.45f, 0.9f, 1};
constexpr Color kQuiet{0.3f, 0.33f, 0.42f, 1};
constexpr Color kSecondary{0.16f, 0.43f, 0.5f, 1};  // help and the local network: not a battle mode
// The home screen's rows under the mode controls (reference units from the top).
constexpr float kHelpRowTop = 1300, kSoundRowTop = 1480, kLanguageRowTop = 1650;
constexpr Color kOn{0.2f, 0.7f, 0.3f, 1};
constexpr Color kOff{0.75f, 0.25f, 0.22f, 1};
constexpr Color kPaper{0.95f, 0.93f, 0.88f, 1};
constexpr Color kInk{0.1f, 0.1f, 0.12f, 1};
constexpr Color kFoot{0.45f, 0.3f, 0.18f, 1};

std::shared_ptr<const engine::AudioClip> track(const std::string& name) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = name;
    c->length = kTrackSeconds;
    return c;
}

using ui::topBox;

// A page over the whole panel in the menu's panel colour, hidden until its control shows it.
GameObject& hiddenPage(engine::World& w, std::string name, GameObject& parent) {
    GameObject& page = w.createObject(std::move(name), &parent);
    ui::stretch(page);
    page.addComponent<engine::Image>().color = {0.13f, 0.15f, 0.22f, 1};
    page.setActive(false);
    return page;
}

engine::Button& button(engine::World& w, GameObject& parent, const std::string& name, Vec2 size, float top, float x,
                       Color color, const char* key, float fontSize = 48) {
    return *ui::labelledButton(w, parent, name, size, top, x, color, key ? key : "", fontSize).getComponent<engine::Button>();
}

GameObject& popupTemplate(engine::World& w, GameObject& templates, const std::string& name, Vec2 size) {
    GameObject& p = w.createObject(name, &templates);
    auto& rt = p.addComponent<engine::RectTransform>();
    rt.sizeDelta = size;
    p.addComponent<engine::Image>().color = kPaper;
    p.addComponent<engine::Popup>();
    return p;
}

void makeToggles(engine::World& w, GameObject& home) {
    for (bool music : {true, false}) {
        engine::Button& b = button(w, home, music ? "MusicToggle" : "SfxToggle", {440, 120}, kSoundRowTop,
                                   music ? -235 : 235, kQuiet, nullptr);
        GameObject& g = b.gameObject();
        auto& t = g.addComponent<muteSound>();
        t.isMusic = music;
        for (bool on : {true, false}) {
            GameObject& icon = w.createObject(on ? "on" : "off", &g);
            auto& rt = icon.addComponent<engine::RectTransform>();
            rt.anchorMin = rt.anchorMax = {0, 0.5f};
            rt.pivot = {0, 0.5f};
            rt.sizeDelta = {120, 80};
            rt.anchoredPosition = {14, 0};
            auto& img = icon.addComponent<engine::Image>();
            img.color = on ? kOn : kOff;
            img.raycastTarget = false;
            // The state in words on the icon, so the colour is not the only sign of it.
            ui::addLabel(w, icon, on ? "toggle_on" : "toggle_off", 36);
            (on ? t.on : t.off) = &icon;
        }
        GameObject& l = w.createObject("Label", &g);
        auto& rt = l.addComponent<engine::RectTransform>();
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 1};
        rt.sizeDelta = {-150, 0};
        rt.anchoredPosition = {70, 0};
        ui::addText(l, {}, 44, Color::white());
        l.addComponent<engine::LocalizedText>().key = music ? "music" : "effects";
        b.bind(t, "pressed");
    }
}

void makeLanguages(engine::World& w, GameObject& home) {
    GameObject& row = topBox(w, home, "Languages", {1000, 110}, kLanguageRowTop);
    const auto& languages = w.service<engine::LocalizationService>().localization().languages();
    const float step = 250, first = -step * (static_cast<float>(languages.size()) - 1) / 2;
    float x = first;
    for (const engine::Language& lang : languages) {
        engine::Button& b = button(w, row, "Language_" + lang.code, {230, 110}, 0, x, kQuiet, nullptr);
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
        img.color = kOn;
        img.raycastTarget = false;
        check.setActive(false);
        GameObject& l = w.createObject("Label", &g);
        ui::stretch(l);
        ui::addText(l, {}, 40, Color::white()).text = lang.name;  // every language is named in its own words
        auto& lb = g.addComponent<languageButton>();
        lb.language = lang.name;
        b.bind(lb, "setLanguage");
        x += step;
    }
}

void makeConsent(engine::World& w, const GameContent& content, GameObject& home, GameObject& templates) {
    GameObject& p = popupTemplate(w, templates, "consent", {900, 900});
    auto& popup = *p.getComponent<engine::Popup>();
    GameObject& title = topBox(w, p, "Title", {840, 120}, 40);
    ui::addText(title, {}, 64, kInk);
    title.addComponent<engine::LocalizedText>().key = "privacy_title";
    GameObject& msg = topBox(w, p, "Message", {800, 240}, 180);
    ui::addText(msg, {}, 44, kInk);
    msg.addComponent<engine::LocalizedText>().key = "privacy_message";
    auto& pr = p.addComponent<privacy>();
    pr.policyUrl = content.links().privacyPolicy;
    engine::Button& accept = button(w, p, "Accept", {720, 120}, 460, 0, kOn, "accept");
    accept.bind(pr, "accept");
    accept.bind(popup, "close");
    button(w, p, "PrivacyPolicy", {720, 110}, 610, 0, kButton, "privacy_policy").bind(pr, "openPP");
    engine::Button& quit = button(w, p, "Quit", {720, 110}, 750, 0, kQuiet, "quit_app");
    quit.bind(pr, "quitApp");
    // The consent is given or the app is left: the back key (which quits from the home screen
    // under the popup anyway) does what Quit does, and never lets the player past unasked.
    popup.backKeyButton = &quit.gameObject();

    GameObject& check = w.createObject("homePrivacyObj", &home);
    check.addComponent<engine::PopupOpener>().popupTemplate = &p;
    check.addComponent<homePrivacyObj>();

    // Withdrawing lives on the home screen: it deletes the consent and quits.
    engine::Button& withdraw = button(w, home, "WithdrawConsent", {380, 90}, 30, 330, kQuiet, "withdraw", 28);
    auto& wp = withdraw.gameObject().addComponent<privacy>();
    wp.policyUrl = content.links().privacyPolicy;
    withdraw.bind(wp, "withdraw");
    home.addComponent<consentControls>().withdrawControl = &withdraw.gameObject();
}

void makeTutorialPages(engine::World& w, GameObject& home, GameObject& templates) {
    GameObject& p = popupTemplate(w, templates, "tutorialPages", {960, 1300});
    auto& toBattle = p.addComponent<engine::SceneTransition>();
    toBattle.targetScene = "Game";
    toBattle.duration = 0.5f;
    auto& ui = p.addComponent<tutorialUI>();
    GameObject& title = topBox(w, p, "Title", {860, 110}, 30);
    ui::addText(title, {}, 60, kInk);
    title.addComponent<engine::LocalizedText>().key = "how_to_play";
    // A way out without reading on (a phone need not have a back key).
    button(w, p, "Close", {290, 130}, 1110, -315, kQuiet, "close").bind(*p.getComponent<engine::Popup>(), "close");
    GameObject& pages = w.createObject("Pages", &p);
    ui::stretch(pages);
    for (int i = 0; i < kPages; ++i) {
        GameObject& page = w.createObject("page" + std::to_string(i), &pages);
        ui::stretch(page);
        page.setActive(false);
        GameObject& t = topBox(w, page, "Text", {860, 400}, 150);
        ui::addText(t, {}, 52, kInk);
        t.addComponent<engine::LocalizedText>().key = "tutorial_page_" + std::to_string(i);
        // Child 1: the continue control (on page 1 it appears once the trail has walked).
        engine::Button& next = button(w, page, "Continue", {520, 130}, 1110, 165, i + 1 == kPages ? kOn : kButton,
                                      i + 1 == kPages ? "lets_go" : "continue");
        next.bind(ui, "pushButton");
        ui.buttonTexts.emplace_back(next.gameObject().child(0));
        if (i == 1) next.gameObject().setActive(false);
        // Child 2: where the player is among the pages.
        GameObject& count = topBox(w, page, "PageNumber", {300, 60}, 1000);
        ui::addText(count, {}, 40, {0.35f, 0.36f, 0.4f, 1}).text = std::to_string(i + 1) + " / " + std::to_string(kPages);
    }
    // A trail across the page, left and right feet in turn.
    auto trail = [&](GameObject& parent, const char* name, Color color, bool shown) {
        GameObject& feet = topBox(w, parent, name, {800, 520}, 540);
        for (int i = 0; i < kFootprints; ++i) {
            GameObject& f = w.createObject("foot" + std::to_string(i), &feet);
            auto& rt = f.addComponent<engine::RectTransform>();
            rt.anchorMin = rt.anchorMax = {static_cast<float>(i) / (kFootprints - 1), 0.5f};
            rt.sizeDelta = {120, 64};  // pointing the way the trail goes
            rt.anchoredPosition = {0, i % 2 ? -50.0f : 50.0f};
            auto& print = f.addComponent<engine::Image>();
            print.color = color;
            print.sprite = engine::Sprite{"footprint"};
            print.raycastTarget = false;
            f.setActive(shown);
        }
        return &feet;
    };
    // The walked trail stays on its page, faint (a quarter of the print's colour on the paper),
    // once the walk is over and the walking prints have gone.
    if (GameObject* page1 = pages.child(1)) trail(*page1, "WalkedTrail", {0.825f, 0.7725f, 0.705f, 1}, true);
    GameObject& feet = *trail(p, "Footprints", kFoot, false);
    ui.textParent = &pages;
    ui.feetParent = &feet;

    engine::Button& open = button(w, home, "HowToPlay", {440, 130}, kHelpRowTop, -235, kSecondary, "how_to_play", 48);
    open.gameObject().addComponent<engine::PopupOpener>().popupTemplate = &p;
    open.bind(open.gameObject().addComponent<howToPlay>(), "open");
}

// The campaign level page over the selection screen: the battles around the next one, its
// battlefield, the rules, and the way on to the army. The home screen's campaign control opens
// it (selectCompaign) along with the campaign; the campaign title brings it back
// (goBackToCompaignLevelSelection). The selection screen stays active under it, so the army being
// bought is kept: no separate unit selection object is hidden or shown.
void makeCampaignLevels(engine::World& w, const GameContent& content, GameObject& panel, GameObject& home,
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
    ui::place(frame, {0.5f, 1}, {0.5f, 1}, {engine::UiService::kReferenceWidth, engine::UiService::kReferenceHeight}, {0, 0},
              {0.5f, 1});
    auto& tablet = frame.addComponent<iPadStageSelectionPanel>();

    // The same way home as the selection screen's, in the same place; the page closes on the way.
    // (This selector has no mode buttons of its own: going back to the mode selection only
    // closes its page.)
    GameObject& header = w.createObject("Header", &frame);
    ui::place(header, {0, 1}, {1, 1}, {0, 100}, {0, -20}, {0.5f, 1});
    engine::Button& back = button(w, header, "Back", {200, 100}, 0, -420, kButton, "back", 40);
    back.bind(m, "goBackToModeSelection");
    if (GameObject* menuObj = w.findIncludingInactive("UiManager"))
        if (auto* menu = menuObj->getComponent<UiManager>()) back.bind(*menu, "goHome");

    GameObject& rules = w.createObject("Rules", &frame);
    ui::place(rules, {0.5f, 0}, {0.5f, 0}, {960, 240}, {0, 340}, {0.5f, 0.5f});
    ui::addText(rules, {}, 40, {0.85f, 0.87f, 0.92f, 1});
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
        ui::stretch(number);
        ui::addText(number, {}, 64, Color::white());
    }

    GameObject& fieldLabel = topBox(w, frame, "NextBattlefield", {900, 80}, 680);
    ui::addText(fieldLabel, {}, 44, Color::white());
    fieldLabel.addComponent<engine::LocalizedText>().key = "next_battlefield";
    GameObject& picture = w.createObject("Picture", &frame);
    ui::place(picture, {0.5f, 0.5f}, {0.5f, 0.5f}, {760, 430}, {0, -25}, {0.5f, 0.5f});
    auto& img = picture.addComponent<engine::Image>();
    img.raycastTarget = false;
    auto& see = picture.addComponent<seeLocation>();
    for (const BattlefieldSpec& b : content.battlefields()) see.images.push_back(engine::Sprite{"battlefield_" + b.theme});

    GameObject& about = topBox(w, frame, "About", {960, 200}, 190);
    ui::addText(about, {}, 44, {0.85f, 0.87f, 0.92f, 1});
    about.addComponent<engine::LocalizedText>().key = "campaign_page_text";
    GameObject& title = topBox(w, frame, "Title", {560, 120}, 20);
    ui::addText(title, {}, 72, Color::white());
    title.addComponent<engine::LocalizedText>().key = "campaign";
    tablet.staticObj = &title;

    engine::Button& go = button(w, frame, "ChooseArmy", {920, 150}, 1260, 0, kOn, "campaign_choose_army", 52);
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

// The local-network panel: a host and a join control, each showing its canvas, and the way back.
void makeNetworkPanel(engine::World& w, GameObject& canvas, GameObject& home) {
    GameObject& selector = w.createObject("modeSelector", &canvas);
    auto& m = selector.addComponent<modeSelector>();
    GameObject& lan = hiddenPage(w, "LAN", canvas);
    GameObject& net = w.createObject("NetWorkManager", &canvas);
    net.setActive(false);
    GameObject& title = topBox(w, lan, "Title", {1000, 160}, 200);
    ui::addText(title, {}, 64, Color::white());
    title.addComponent<engine::LocalizedText>().key = "lan_title";
    m.modes = &home;
    m.LAN = &lan;
    m.NetWorkManager = &net;
    button(w, lan, "Host", {520, 140}, 600, 0, kButton, "lan_host", 52).bind(m, "StartServer");
    button(w, lan, "Join", {520, 140}, 800, 0, kButton, "lan_join", 52).bind(m, "startClient");
    for (bool server : {true, false}) {
        GameObject& c = topBox(w, lan, server ? "serverCanvas" : "clientCanvas", {900, 120}, server ? 1000 : 1140);
        ui::addText(c, {}, 38, {0.8f, 0.8f, 0.85f, 1});
        c.addComponent<engine::LocalizedText>().key = server ? "lan_hosting" : "lan_looking";
        c.setActive(false);
        (server ? m.serverCanvas : m.clientCanvas) = &c;
    }
    button(w, lan, "Back", {400, 120}, 1500, 0, kQuiet, "back").bind(m, "goBackToModeSelection");
    button(w, home, "Network", {440, 130}, kHelpRowTop, 235, kSecondary, "lan_title", 48).bind(m, "selectLAN");
}

}  // namespace

GameObject& buildMusicManager(engine::World& w) {
    GameObject& g = w.createObject("MusicManager");
    g.setActive(false);
    auto& src = g.addComponent<engine::AudioSource>();
    src.mixerGroup = "Music";
    src.loop = true;
    auto& m = g.addComponent<MusicManager>();
    for (int i = 0; i < kTrackPairs; ++i) {
        m.calm.push_back(track("calm" + std::to_string(i)));
        m.attack.push_back(track("attack" + std::to_string(i)));
    }
    g.setActive(true);
    return g;
}

void buildHomeExtras(engine::World& w, const GameContent& content, GameObject& canvas, GameObject& home,
                     GameObject& panel, characterSelectionManager& screen, GameObject& templates) {
    makeToggles(w, home);
    makeLanguages(w, home);
    makeConsent(w, content, home, templates);
    makeTutorialPages(w, home, templates);
    makeCampaignLevels(w, content, panel, home, screen);
    makeNetworkPanel(w, canvas, home);
    home.addComponent<iPadLandingPage>();
}

void buildSelectionTutorialOverlay(engine::World& w, GameObject& panel, characterSelectionManager& screen) {
    // The overlay covers the screen without catching the pointer itself: children 0 and 1 are its
    // two pages of advice (a strip at the bottom), child 2 the four step hints the demonstration
    // shows, so the hints go with the overlay when the demonstration ends.
    GameObject& overlay = w.createObject("uiTutorial", &panel);
    ui::stretch(overlay);
    overlay.setActive(false);
    for (int page = 0; page < 2; ++page) {
        GameObject& p = w.createObject("step" + std::to_string(page), &overlay);
        auto& rt = p.addComponent<engine::RectTransform>();
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 0};
        rt.pivot = {0.5f, 0};
        rt.sizeDelta = {0, 300};
        p.addComponent<engine::Image>().color = {0.1f, 0.1f, 0.14f, 0.88f};
        GameObject& t = topBox(w, p, "Text", {1000, 140}, 20);
        ui::addText(t, {}, 42, Color::white());
        t.addComponent<engine::LocalizedText>().key = page == 0 ? "selection_tutorial_text" : "campaign_recommendation";
        button(w, p, "Next", {360, 100}, 180, 0, kButton, page == 0 ? "next" : "continue")
            .bind(screen, page == 0 ? "uiTutorial2" : "uiTutorial3");
        if (page == 1) p.setActive(false);
    }
    GameObject& steps = w.createObject("tutorialSteps", &overlay);
    ui::stretch(steps);
    const char* hints[] = {"tutorial_browse_hint", "tutorial_add_hint", "tutorial_end_hint", "tutorial_wrap_hint"};
    const float tops[] = {860, 860, 1250, 1250};  // clear of the arrows and the add row they point at
    for (int i = 0; i < 4; ++i) {
        GameObject& h = topBox(w, steps, "hint" + std::to_string(i), {900, 120}, tops[i]);
        auto& img = h.addComponent<engine::Image>();
        img.color = {1, 0.85f, 0.2f, 0.92f};
        img.raycastTarget = false;
        ui::addLabel(w, h, hints[i], 46, kInk);
        h.setActive(false);
    }
    screen.uiTutorial = &overlay;
    screen.tutorialSteps = &steps;
}

}  // namespace game
