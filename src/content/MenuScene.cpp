// The menu scene "LevelSelection".

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "battle/Character.h"
#include "content/BattleScene.h"
#include "content/GameContent.h"
#include "content/CampaignLevelPage.h"
#include "content/ConsentPopup.h"
#include "content/HistoryScreen.h"
#include "content/HomeSettings.h"
#include "content/HowToPlayPages.h"
#include "content/MenuMusic.h"
#include "content/NetworkPanel.h"
#include "content/SelectionTutorialOverlay.h"
#include "content/TextIds.h"
#include "content/UiBuild.h"
#include "flow/Campaign.h"
#include "flow/seeLocation.h"
#include "flow/locationEntry.h"
#include "flow/setLocationIndex.h"
#include "flow/locationPopUpOpener.h"
#include "flow/uiStateIdentity.h"
#include "flow/UiAudioManager.h"
#include "flow/UiManager.h"
#include "flow/iPadLandingPage.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupOpener.h"
#include "platform/ui/SceneTransition.h"
#include "platform/ui/SwipeArea.h"
#include "selection/unbalancedSelectionPopUp.h"
#include "selection/playButtonActivation.h"
#include "selection/unitsPopupInfoSlider.h"
#include "selection/inventoryUnitManager.h"
#include "selection/addRemoveUnitButton.h"
#include "selection/unitIdentity.h"
#include "selection/selectionGuide.h"
#include "selection/characterSelectionManager.h"
#include "setup/contextManager.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using namespace game::ui;

namespace {

constexpr int kVoices = 4;             // voices of the menu sound player
constexpr int kSelectableAtStart = 10;  // the cheapest kinds; the others start as inventory cards
// makeRow puts the slots 200 apart starting at -400, so five of them fill the 1000-wide row;
// another count needs a new start and spacing.
constexpr int kSlots = 5;
constexpr Color kCard{0.2f, 0.23f, 0.32f, 1};
constexpr Color kRefuse{0.85f, 0.3f, 0.25f, 1};
constexpr Color kMarker{1, 1, 1, 0.12f};
constexpr Color kWhite = Color::white();

// Rounds to one decimal and drops what is not needed. 2.46 becomes 2.5, prints as "2.500000" and
// is cut to "2.5"; 10 prints as "10.000000", is cut back to "10." and then loses the point. The
// point stops the zero stripping, so the 0 of "10" survives.
std::string formatNumber(float v) {
    float r = std::round(v * 10) / 10;
    std::string s = std::to_string(r);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Holds what the building steps share while the scene is put together. The steps hand results on
// through the pointers below, so their order in build() and makePanel() matters: a step that uses
// home_, panel_ or screen_ must come after the one that sets it.
class MenuSceneBuilder {
public:
    MenuSceneBuilder(engine::World& w, const GameContent& c)
        : w_(w), content_(c) {}
    void build();

private:
    // Children keep the order in which they are created here, and several layouts below depend on
    // that order (slot parts, switch halves, card parts).
    GameObject& child(const std::string& name, GameObject& parent) { return w_.createObject(name, &parent); }
    // A control showing a sign that reads the same in every language ("<", ">").
    engine::Button& signButton(GameObject& parent, const std::string& name, Vec2 size, float top, float x,
                           const std::string& sign, float fontSize);
    void makeAudio();
    void makeHome(GameObject& canvas);
    void makePanel(GameObject& canvas);
    void makeHeader(GameObject& screen);
    void makeRow(GameObject& screen, bool player, float top);
    void makeBrowser(GameObject& screen);
    void makeInventory(GameObject& screen);
    void makeStudioSwitch(GameObject& screen);
    GameObject& popupTemplate(const std::string& name, Vec2 size, const std::string& titleKey, bool marked = false);
    GameObject& closeButton(GameObject& popup, float bottom);
    void makeErrorPopups();
    void makeInfoPopups();
    void makeLocationPopups(GameObject& opener);

    engine::World& w_;
    const GameContent& content_;
    // The unit kinds from cheapest to dearest. The position in this list is the rank that splits
    // them between the browser and the inventory.
    std::vector<unitIdentification> byPrice_;
    // Null until their step has run. The first four are switched on at the end of build();
    // templates_ stays inactive.
    GameObject *audio_ = nullptr, *context_ = nullptr, *canvas_ = nullptr, *menuObj_ = nullptr, *templates_ = nullptr;
    GameObject *home_ = nullptr, *panel_ = nullptr;
    UiManager* menu_ = nullptr;
    // Set early in makePanel(); the header, rows, browser, switch and popups then store their
    // objects in it.
    characterSelectionManager* screen_ = nullptr;
};

// Gives labelledButton an empty text key and adds a plain text label itself, so the sign is not
// looked up in the language tables.
engine::Button& MenuSceneBuilder::signButton(GameObject& parent, const std::string& name, Vec2 size, float top,
                                             float x, const std::string& sign, float fontSize) {
    engine::Button& b = labelledButton(w_, parent, name, size, top, x, kButton, {}, fontSize);
    GameObject& l = child("Label", b.gameObject());
    stretch(l);
    addText(l, sign, fontSize);
    return b;
}

// Creates the main objects switched off, wires them to one another, and activates them together at
// the end. Components can then start with their references already in place.
void MenuSceneBuilder::build() {
    byPrice_.clear();
    for (int i = 0; i < UnitsData::kKindCount; ++i) byPrice_.push_back(static_cast<unitIdentification>(i));
    // The sort is stable, so kinds of equal price keep their enum order and get the same rank on
    // each build.
    std::stable_sort(byPrice_.begin(), byPrice_.end(), [](unitIdentification a, unitIdentification b) {
        return Campaign::getUnitPrice(a) < Campaign::getUnitPrice(b);
    });

    makeAudio();
    context_ = &w_.createObject("contextManager");
    context_->setActive(false);
    context_->addComponent<contextManager>();

    menuObj_ = &w_.createObject("UiManager");
    menuObj_->setActive(false);
    auto& toBattle = menuObj_->addComponent<engine::SceneTransition>();
    toBattle.targetScene = "Game";
    toBattle.duration = 0.5f;
    menu_ = &menuObj_->addComponent<UiManager>();

    templates_ = &w_.createObject("PopupTemplates");
    templates_->setActive(false);  // templates are cloned, never shown themselves

    canvas_ = &w_.createObject("Canvas");
    canvas_->setActive(false);
    canvas_->addComponent<engine::Canvas>();
    stretch(*canvas_);
    // This one switches itself on before returning, so it is already active while the canvas is
    // still being built.
    buildMusicManager(w_);
    makeHome(*canvas_);
    makePanel(*canvas_);
    // The extras from here on take the home screen, the panel or the selection screen by
    // reference, so makeHome and makePanel must have run before them.
    buildHomeSettings(w_, *home_);
    buildConsentPopup(w_, content_, *home_, *templates_);
    buildHowToPlayPages(w_, *home_, *templates_);
    buildCampaignLevelPage(w_, content_, *panel_, *home_, *screen_);
    buildNetworkPanel(w_, *canvas_, *home_);
    home_->addComponent<iPadLandingPage>();
    buildHistoryScreen(w_, *home_, *templates_);
    buildSelectionTutorialOverlay(w_, *panel_, *screen_);
    // The controller gets both screens while it is still inactive, since its start-up may already
    // open one of them.
    menu_->HomePageBtnParent = home_;
    menu_->SelectionPanel = panel_;

    // The sound player first (every screen plays its cues), the controller last: its start-up
    // may open the campaign panel, whose generator must see the state it sets.
    for (GameObject* g : {audio_, context_, canvas_, menuObj_}) g->setActive(true);
}

// The player is kept inactive until it has its cues and its voices, which are child objects with a
// source apiece. They use the "SFX" mixer group, separate from the music's "Music" group.
void MenuSceneBuilder::makeAudio() {
    audio_ = &w_.createObject("UiAudioManager");
    audio_->setActive(false);
    content_.menuCues().assignTo(audio_->addComponent<UiAudioManager>());
    for (int i = 0; i < kVoices; ++i)
        child("Voice" + std::to_string(i), *audio_).addComponent<engine::AudioSource>().mixerGroup = "SFX";
}

void MenuSceneBuilder::makeHome(GameObject& canvas) {
    // The menus' ground colour behind every screen: a tablet draws the home screen a little shorter
    // (iPadLandingPage), and the strips it leaves above and below are this, not the bare window.
    GameObject& backdrop = child("Backdrop", canvas);
    stretch(backdrop);
    addImage(backdrop, kPanel, {}, false);
    // Created after the backdrop, so it follows it among the canvas's children and lies over it.
    home_ = &child("HomePageBtnParent", canvas);
    stretch(*home_);
    addImage(*home_, kPanel, {}, false);
    GameObject& title = topBox(w_, *home_, "Title", {1000, 220}, 220);
    addLocalized(title, "game_title", 110);
    // The key names both the object and its text; the second string is the UiManager operation,
    // bound by name, so renaming that operation means changing it here too.
    const std::pair<const char*, const char*> modes[] = {
        {"campaign", "goCampaign"}, {"random", "goRandom"}, {"studio", "goStudio"}};
    // The three battle modes; below them (from 1300) the help and local-network row, the sound
    // toggles and the languages (HowToPlayPages, NetworkPanel, HomeSettings).
    float top = 620;
    for (const auto& [key, op] : modes) {
        engine::Button& b = labelledButton(w_, *home_, std::string("Mode_") + key, {640, 170}, top, 0, kButton, key, 64);
        b.bind(*menu_, op);
        // The three controls start at 620, 840 and 1060. The last one ends at 1060 + 170 = 1230,
        // clear of the row at 1300.
        top += 220;
    }
}

// Builds the selection screen inside a panel that starts closed. The screen component is created
// first because the steps after it write their objects into it.
void MenuSceneBuilder::makePanel(GameObject& canvas) {
    panel_ = &child("SelectionPanel", canvas);
    panel_->setActive(false);
    stretch(*panel_);
    // The generator sits on the panel: it becomes active when the panel opens, after the menu
    // state is set, and before the screen below it sets itself up.
    panel_->addComponent<Campaign>();

    GameObject& screen = child("characterSelection", *panel_);
    stretch(screen);
    addImage(screen, kPanel, {}, false);
    screen_ = &screen.addComponent<characterSelectionManager>();
    screen.addComponent<engine::PopupOpener>();
    auto& toBattle = screen.addComponent<engine::SceneTransition>();
    toBattle.targetScene = "Game";
    toBattle.duration = 0.5f;

    makeHeader(screen);
    makeRow(screen, false, 150);
    makeBrowser(screen);
    // The player's row and the browser must both exist before the shake list is filled: it
    // dereferences the cost text set here and the price text set by makeBrowser.
    makeRow(screen, true, 1110);
    // A refused add shakes the shown price and the player's cost.
    screen_->shakewhenNotAllowed = {screen_->currentUnitTmpInventoryCount->gameObject().ref(),
                                    screen_->playerTroopsCostText->gameObject().ref()};
    makeStudioSwitch(screen);
    makeInventory(screen);

    engine::Button& play = labelledButton(w_, screen, "Play", {520, 140}, 1770, 0, kGo, "play", 64);
    play.bind(*screen_, "PlayGame");
    play.gameObject().addComponent<playButtonActivation>();
    // Beside the play control, where the player ends a selection: fills in the army last taken
    // into this battle. Hidden while none is kept.
    engine::Button& refill = labelledButton(w_, screen, "LastArmy", {220, 120}, 1780, -405, kButton, "last_army", 34);
    refill.bind(*screen_, "refillLastArmy");
    refill.gameObject().setActive(false);
    // The screen keeps the object, not the button component, because showing and hiding work on
    // the object.
    screen_->refillButton = &refill.gameObject();

    makeErrorPopups();
    makeInfoPopups();
}

// Makes the back control, the titles and the battlefield control. The two titles fill the same box
// and are tagged with the mode they belong to, so they would overlap if both were shown.
void MenuSceneBuilder::makeHeader(GameObject& screen) {
    engine::Button& back = labelledButton(w_, screen, "Back", {200, 100}, 20, -420, kButton, "back", 40);
    back.bind(*menu_, "goHome");

    GameObject& titles = topBox(w_, screen, "Titles", {560, 110}, 15);
    screen_->TitleTextsParent = &titles;
    GameObject& campaignTitle = child("CampaignTitle", titles);
    stretch(campaignTitle);
    addLocalized(campaignTitle, "campaign_title", 64);
    // The screen gets the campaign title's text under this name, so what it writes there replaces
    // the translated title.
    screen_->battleNumberText = campaignTitle.getComponent<engine::Text>();
    campaignTitle.addComponent<uiStateIdentity>().id = UiState::campaign;
    GameObject& studioTitle = child("StudioTitle", titles);
    stretch(studioTitle);
    addLocalized(studioTitle, "studio_title", 64);
    studioTitle.addComponent<uiStateIdentity>().id = UiState::studio;

    engine::Button& location = labelledButton(w_, screen, "Location", {220, 100}, 20, 410, kButton, "battlefield", 32);
    auto& opener = location.gameObject().addComponent<engine::PopupOpener>();
    location.bind(opener, "open");
    screen_->locationButton = &location.gameObject();
    // Adds the chooser's opener to this same control, next to the plain popup opener bound above.
    makeLocationPopups(location.gameObject());
}

// Player slot: count, icon, empty marker. Enemy slot: icon, count, empty marker.
void MenuSceneBuilder::makeRow(GameObject& screen, bool player, float top) {
    // One routine builds both armies' rows. The flag picks the names, the text keys, the screen
    // fields that receive the objects, and the order of a slot's children.
    const std::string side = player ? "Player" : "Enemy";
    GameObject& label = topBox(w_, screen, side + "Label", {700, 60}, top);
    addLocalized(label, player ? "your_army" : "enemy_army", 40);
    GameObject& cost = topBox(w_, screen, side + "Cost", {300, 60}, top, 370);
    engine::Text& costText = addText(cost, "0000", 44);
    (player ? screen_->playerTroopsCostText : screen_->enemyTroopsCost) = &costText;

    // The icons start 65 below the label. For the player's row that is 1110 + 65 = 1175, ending at
    // 1355, just above the studio switch at 1370.
    GameObject& row = topBox(w_, screen, side + "SelectedUnitsIcons", {1000, 180}, top + 65);
    (player ? screen_->playerSelectedUnitsIconsParent : screen_->enemySelectedUnitsIconsParent) = &row;
    for (int i = 0; i < kSlots; ++i) {
        // The centres run -400, -200, 0, 200, 400. Slots are 180 wide, which leaves a gap of 20
        // between neighbours.
        float x = -400.0f + 200.0f * static_cast<float>(i);
        GameObject& slot = child(side + "Slot" + std::to_string(i), row);
        place(slot, {0.5f, 0.5f}, {0.5f, 0.5f}, {180, 180}, {x, 0});
        addImage(slot, kCard);
        auto& id = slot.addComponent<unitIdentity>();
        auto& b = slot.addComponent<engine::Button>();
        b.bind(id, "openPopup");
        // A slot starts empty: its control is off, count and icon are hidden, and the marker made
        // last is visible. Filling a slot has to change these together.
        b.interactable = false;
        // Count and icon are made by small helpers so that the two sides can add them in opposite
        // order; code that finds them by child index depends on it.
        auto makeCount = [&] {
            GameObject& c = child("Count", slot);
            place(c, {1, 0}, {1, 0}, {90, 56}, {-6, 4}, {1, 0});
            addText(c, "1", 40);
            c.setActive(false);
        };
        auto makeIcon = [&] {
            GameObject& ic = child("Icon", slot);
            stretch(ic, 14);
            addImage(ic, kWhite, {}, false);
            ic.setActive(false);
        };
        if (player) {
            makeCount();
            makeIcon();
        } else {
            makeIcon();
            makeCount();
        }
        GameObject& marker = child("Empty", slot);
        stretch(marker, 30);
        addImage(marker, kMarker, {}, false);
    }
}

// Gives each kind a picture object on the stage, under one of two holders: the selectable kinds,
// or those still waiting as inventory cards. The holder for the waiting kinds is inactive, so
// nothing under it shows even if its own object is switched on.
void MenuSceneBuilder::makeBrowser(GameObject& screen) {
    GameObject& stage = topBox(w_, screen, "Stage", {560, 560}, 440);
    addImage(stage, kCard, {}, false);
    GameObject& models = child("activeUnits", stage);
    stretch(models, 40);
    GameObject& inventory = child("inActiveUnits", stage);
    stretch(inventory, 40);
    inventory.setActive(false);
    screen_->activeUnits = &models;
    screen_->inActiveUnits = &inventory;
    for (size_t rank = 0; rank < byPrice_.size(); ++rank) {
        unitIdentification id = byPrice_[rank];
        const UnitSpec& spec = content_.unit(id);
        // Ranks 0 to 9 go to the selectable holder, rank 10 and up to the inventory holder.
        GameObject& m = child(spec.kind, rank < kSelectableAtStart ? models : inventory);
        stretch(m);
        // The pictures share the same area, so they start hidden and the screen decides which one
        // to show.
        m.setActive(false);
        addImage(m, kWhite, engine::Sprite{spec.kind}, false);
        auto& u = m.addComponent<unitIdentity>();
        u.id = id;
        // The price rank is stored on the object itself, so the order can still be told if the
        // object is moved to the other holder.
        u.order = static_cast<int32_t>(rank);
        auto& anim = m.addComponent<engine::Animator>();
        anim.clips = {{spec.kind + "_Idle", 1.0f, true}, {spec.kind + "_Attack", 1.0f, false}};
        // States refer to clips by name, so these strings must be the same as the clip names built
        // just above.
        anim.states = {{"Idle", spec.kind + "_Idle"}, {"Attacking", spec.kind + "_Attack"}};
    }

    engine::Button& prev = signButton(screen, "PreviousUnit", {130, 200}, 620, -430, "<", 80);
    prev.bind(*screen_, "previousUnit");
    engine::Button& next = signButton(screen, "NextUnit", {130, 200}, 620, 430, ">", 80);
    next.bind(*screen_, "nextUnit");
    screen_->previousUnitButton = &prev.gameObject();
    screen_->nextUnitButton = &next.gameObject();

    // The shown kind's name and place in the list over the browser, and the note over its foot.
    auto& guide = screen.addComponent<selectionGuide>();
    GameObject& name = topBox(w_, screen, "KindName", {330, 64}, 452);
    // Starts with the cheapest kind's name, which needs at least one kind in the list.
    guide.kindName = &addLocalized(name, "kind_" + std::string(UnitsData::kindName(byPrice_.front())), 40);
    name.getComponent<engine::Text>()->wrap = false;
    GameObject& place = topBox(w_, screen, "BrowsePosition", {100, 50}, 458, 222);
    guide.position = &addText(place, "", 30, {0.75f, 0.78f, 0.85f, 1});
    guide.position->wrap = false;
    // The stage spans 440 to 1000 and the note 918 to 994, so it covers the lowest part of the
    // picture and ends just inside the stage.
    GameObject& note = topBox(w_, screen, "SelectionNote", {760, 76}, 918);
    addImage(note, {0.05f, 0.05f, 0.08f, 0.86f}, {}, false);
    GameObject& noteLabel = child("Label", note);
    stretch(noteLabel, 6);
    addLocalized(noteLabel, "refused_lines", 38, {1, 0.82f, 0.45f, 1}, {"5"});
    guide.note = &note;
    note.setActive(false);

    GameObject& price = topBox(w_, screen, "UnitPrice", {260, 70}, 1005, -120);
    // This text shows the price of the current kind despite the field's name, and it is one of the
    // two that shake on a refused add.
    screen_->currentUnitTmpInventoryCount = &addText(price, "0", 48);
    engine::Button& info = labelledButton(w_, screen, "UnitInfo", {160, 80}, 1000, 120, kButton, "info", 36);
    info.bind(*screen_, "openUnitInfoPopup");

    for (bool add : {false, true}) {
        // The boxes end at 990 + 120 = 1110, exactly where the player's label and cost begin;
        // making them taller would cover the cost.
        GameObject& b = topBox(w_, screen, add ? "AddUnit" : "RemoveUnit", {200, 120}, 990, add ? 390 : -390);
        addImage(b, add ? kGo : kRefuse);
        // The component is told its direction by the flag. Unlike the other controls here, no
        // Button is added or bound to an operation.
        b.addComponent<addRemoveUnitButton>().isAdd = add;
        GameObject& l = child("Label", b);
        stretch(l);
        addLocalized(l, add ? "add" : "remove", 38);
    }
}

void MenuSceneBuilder::makeStudioSwitch(GameObject& screen) {
    GameObject& sw = topBox(w_, screen, "StudioSide", {760, 90}, 1370);
    screen_->studioSelectionBtn = &sw;
    // The same two sprite names are used for the starting look of the halves below; change them in
    // both places, or the switch will look different after its first use.
    screen_->studiobtnon = engine::Sprite{"switch_on"};
    screen_->studiobtnoff = engine::Sprite{"switch_off"};
    const std::pair<const char*, const char*> halves[] = {{"enemy_side", "selectEnemyInStudio"},
                                                          {"player_side", "selectPlayerInStudio"}};
    // Enemy side first at -190, then the player's at 190. Halves 370 wide leave a gap of 10
    // between them, and the order fixes their child indexes, 0 and 1.
    float x = -190;
    for (const auto& [key, op] : halves) {
        GameObject& half = child(key, sw);
        place(half, {0.5f, 0.5f}, {0.5f, 0.5f}, {370, 90}, {x, 0});
        // Child 1 (the player's side) starts selected.
        addImage(half, kButton, engine::Sprite{x > 0 ? "switch_on" : "switch_off"});
        half.addComponent<engine::Button>().bind(*screen_, op);
        GameObject& l = child("Label", half);
        stretch(l);
        addLocalized(l, key, 36);
        x += 380;
    }
}

// Inventory card: child 0 the kind's picture (its info control), child 1 holding the use control.
void MenuSceneBuilder::makeInventory(GameObject& screen) {
    // Makes one card for each kind beyond the selectable ones, in price order. The card's
    // component holds the kind; the picture and the use control are both bound to it.
    GameObject& strip = topBox(w_, screen, "Inventory", {1060, 300}, 1465);
    // The subtraction is unsigned, so there must be at least kSelectableAtStart kinds; with fewer,
    // n would wrap to a huge number.
    size_t n = byPrice_.size() - kSelectableAtStart;
    for (size_t k = 0; k < n; ++k) {
        unitIdentification id = byPrice_[kSelectableAtStart + k];
        const UnitSpec& spec = content_.unit(id);
        // Six cards to a row, 176 apart: k = 0 sits at -440, k = 5 at 440, and k = 6 starts again
        // at -440.
        float x = -440.0f + 176.0f * static_cast<float>(k % 6);
        // There are two rows, so the strip holds twelve cards. A thirteenth (k = 12) would get the
        // same place as k = 6.
        float y = k < 6 ? 75.0f : -75.0f;
        GameObject& card = child("Card_" + spec.kind, strip);
        place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {166, 140}, {x, y});
        addImage(card, kCard, {}, false);
        auto& inv = card.addComponent<inventoryUnitManager>();
        inv.id = id;
        GameObject& pic = child("Picture", card);
        // The picture takes the card from 42% of its height upwards and the use control the lowest
        // 40%, so the two do not meet.
        place(pic, {0, 0.42f}, {1, 1}, {-40, -6});
        addImage(pic, kWhite, engine::Sprite{spec.kind});
        pic.addComponent<engine::Button>().bind(inv, "openPopupInfo");
        // An empty holder around the button: it takes child index 1 on the card, and the button is
        // its first child.
        GameObject& use = child("Use", card);
        place(use, {0, 0}, {1, 0.4f}, {-10, -6});
        GameObject& useButton = child("UseButton", use);
        stretch(useButton);
        addImage(useButton, kButton);
        useButton.addComponent<engine::Button>().bind(inv, "useWarrior");
        GameObject& l = child("Label", useButton);
        stretch(l);
        // "+" and the price: the control recruits the kind; two lines would not fit it on a
        // small window.
        addLocalized(l, "recruit_price", 28, engine::Color::white(), {std::to_string(Campaign::getUnitPrice(id))});
        // The kind's name over its picture (after the use control: child 1 holds
        // that): a card says what it recruits.
        GameObject& kind = child("KindName", card);
        place(kind, {0, 1}, {1, 1}, {-8, 34}, {0, -2}, {0.5f, 1});
        addImage(kind, {0.05f, 0.05f, 0.08f, 0.6f}, {}, false);
        GameObject& kindLabel = child("Label", kind);
        stretch(kindLabel);
        // If the language tables have no name for the kind, its internal name is shown instead.
        addLocalized(kindLabel, "kind_" + spec.kind, 24).fallback = spec.kind;
        kindLabel.getComponent<engine::Text>()->wrap = false;
    }
}

// Makes the frame shared by the popups: centred paper background, Popup component and title.
// Callers add their own content and a close control. It goes under the inactive templates holder,
// so it is not visible itself.
GameObject& MenuSceneBuilder::popupTemplate(const std::string& name, Vec2 size, const std::string& titleKey,
                                            bool marked) {
    GameObject& p = child(name, *templates_);
    place(p, {0.5f, 0.5f}, {0.5f, 0.5f}, size);
    addImage(p, kPaper);
    // The marker goes before the popup, so that a duplicate still finds its background as it goes.
    if (marked) p.addComponent<unbalancedSelectionPopUp>();
    p.addComponent<engine::Popup>();
    GameObject& tt = child("Title", p);
    // The title hangs 20 below the top edge and is 120 high, so content should start about 140
    // down.
    place(tt, {0, 1}, {1, 1}, {-40, 120}, {0, -20}, {0.5f, 1});
    addLocalized(tt, titleKey, 60, kInk);
    return p;
}

// The popup must already have its Popup component, as popupTemplate gives it: the pointer is
// dereferenced without a check. `bottom` is the distance from the popup's lower edge.
GameObject& MenuSceneBuilder::closeButton(GameObject& popup, float bottom) {
    GameObject& c = child("Close", popup);
    place(c, {0.5f, 0}, {0.5f, 0}, {340, 120}, {0, bottom}, {0.5f, 0});
    addImage(c, kButton);
    c.addComponent<engine::Button>().bind(*popup.getComponent<engine::Popup>(), "close");
    GameObject& l = child("Label", c);
    stretch(l);
    addLocalized(l, "close", 44);
    return c;
}

void MenuSceneBuilder::makeErrorPopups() {
    // Makes one refusal popup with the common title, its own message and a close control. `marked`
    // adds the component that deals with duplicates, used below for the line cost and unit limit
    // popups.
    auto error = [&](const char* name, const char* key, std::vector<std::string> args, bool marked) -> GameObject& {
        GameObject& p = popupTemplate(name, {880, 640}, "refused", marked);
        GameObject& m = child("Message", p);
        // In the 880 by 640 popup this leaves 800 by 320, moved up by 30 to stay clear of the
        // close control, which reaches up to 160.
        place(m, {0, 0}, {1, 1}, {-80, -320}, {0, 30});
        addLocalized(m, key, 46, kInk, std::move(args));
        closeButton(p, 40);
        return p;
    };
    screen_->sameSelectionErrorPrefab = &error("sameSelectionErrorPrefab", "same_selection", {}, false);
    // The figures in these messages come from the screen's own constants, so the text follows when
    // a limit is changed there.
    screen_->incompleteSelectionErrorPrefab =
        &error("incompleteSelectionErrorPrefab", "incomplete_selection",
               {std::to_string(characterSelectionManager::kLinesToLaunch)}, false);
    screen_->unbalancedSelectionErrorPrefab = &error(
        "unbalancedSelectionErrorPrefab", "line_cost_limit", {std::to_string(characterSelectionManager::kMaxLineCost)}, true);
    screen_->errorLimitReached =
        &error("errorLimitReached", "units_limit", {std::to_string(characterSelectionManager::kMaxUnits)}, true);
    // Laid out like the refusals but built by hand, because the helper would give it the "refused"
    // title.
    GameObject& rec = popupTemplate("campaignRecPopUp", {880, 640}, "campaign");
    GameObject& m = child("Message", rec);
    place(m, {0, 0}, {1, 1}, {-80, -320}, {0, 30});
    addLocalized(m, "campaign_rec", 46, kInk);
    closeButton(rec, 40);
    screen_->campaignRecPopUp = &rec;
}

// Two pages 2000 units apart: the kind's figures and a short description.
void MenuSceneBuilder::makeInfoPopups() {
    // Builds an info popup for each kind, selectable or not, because inventory cards open them
    // too.
    for (unitIdentification id : byPrice_) {
        const UnitSpec& spec = content_.unit(id);
        GameObject& p = popupTemplate("info:" + spec.kind, {900, 1100}, "kind_" + spec.kind);
        auto& slider = p.addComponent<unitsPopupInfoSlider>();
        // A drag across the window turns the page as the arrows do: towards the left, page 2.
        auto& swipe = p.addComponent<engine::SwipeArea>();
        swipe.bind(true, slider, "rightSwipe");
        swipe.bind(false, slider, "leftSwipe");
        GameObject& window = child("Pages", p);
        place(window, {0, 0}, {1, 1}, {-60, -360}, {0, 30});
        GameObject& pages = child("PageParent", window);
        // The page parent fills the window and carries both pages, so the slider can move the two
        // together as one object.
        place(pages, {0, 0}, {1, 1}, {0, 0});
        slider.pageParent = &pages;

        GameObject& figures = child("Figures", pages);
        place(figures, {0, 0}, {1, 1}, {0, 0});
        GameObject& pic = child("Picture", figures);
        place(pic, {0.5f, 1}, {0.5f, 1}, {260, 260}, {0, 0}, {0.5f, 1});
        addImage(pic, kWhite, engine::Sprite{spec.kind}, false);
        const std::pair<const char*, std::string> rows[] = {
            {"price_row", std::to_string(Campaign::getUnitPrice(id))},
            {"lives_row", formatNumber(spec.values->lives)},
            {"damage_row", formatNumber(spec.values->damage)},
            {"speed_row", formatNumber(spec.speed)},
            {"reach_row", formatNumber(spec.values->minAttackDistance)},
        };
        // The first row starts 30 below the 260-high picture. Five rows 70 apart begin at 290 to
        // 570, which leaves `top` at 640 for the deploy time.
        float top = 290;
        for (const auto& [key, value] : rows) {
            GameObject& r = child("Row", figures);
            place(r, {0.5f, 1}, {0.5f, 1}, {760, 64}, {0, -top}, {0.5f, 1});
            addLocalized(r, key, 44, kInk, {value});
            top += 70;
        }
        // The sixth row ends at 640 + 64 = 704, inside the window's height of 1100 - 360 = 740.
        // One more would end at 774 and run out of it.
        GameObject& deploy = child("Row", figures);
        place(deploy, {0.5f, 1}, {0.5f, 1}, {760, 64}, {0, -top}, {0.5f, 1});
        addLocalized(deploy, "deploy_time", 40, kInk, {formatNumber(spec.values->spwanTime)});

        GameObject& about = child("About", pages);
        // The offset is the slider's own page width, so the second page's place and the slider
        // share one figure.
        place(about, {0, 0}, {1, 1}, {0, 0}, {slider.kPageWidth, 0});
        addLocalized(about, "desc_" + spec.kind, 48, kInk);

        GameObject& left = child("Left", p);
        place(left, {0, 0}, {0, 0}, {120, 120}, {40, 40}, {0, 0});
        addImage(left, kButton);
        left.addComponent<engine::Button>().bind(slider, "leftSwipe");
        addText(child("Label", left), "<", 60);
        GameObject& right = child("Right", p);
        place(right, {1, 0}, {1, 0}, {120, 120}, {-40, 40}, {1, 0});
        addImage(right, kButton);
        right.addComponent<engine::Button>().bind(slider, "rightSwipe");
        addText(child("Label", right), ">", 60);
        // Counts on the label being the first child of its arrow; add nothing to the arrows before
        // it.
        for (GameObject* g : {left.child(0), right.child(0)}) stretch(*g);
        closeButton(p, 40);
        // The screen finds a popup by its kind through this list, so a kind left out here would
        // have no info popup to open.
        screen_->popupData.push_back({id, p.ref()});
    }
}

// Builds the battlefield chooser and the preview of the next battlefield as two templates, and
// gives both to one opener on the location control.
void MenuSceneBuilder::makeLocationPopups(GameObject& opener) {
    auto& chooserOpener = opener.addComponent<locationPopUpOpener>();
    GameObject& chooser = popupTemplate("chooseLocation", {940, 1500}, "choose_battlefield");
    GameObject& list = child("Locations", chooser);
    place(list, {0, 0}, {1, 1}, {-60, -330}, {0, 40});
    list.addComponent<setLocationIndex>();
    const auto& fields = content_.battlefields();
    // Lists at most eight battlefields; further ones get no entry here. Eight entries reach 10 + 7
    // * 128 + 116 = 1022 down a list 1170 high.
    for (size_t i = 0; i < fields.size() && i < 8; ++i) {
        GameObject& entry = child("Location" + std::to_string(i + 1), list);
        float y = -10.0f - 128.0f * static_cast<float>(i);
        place(entry, {0.5f, 1}, {0.5f, 1}, {820, 116}, {0, y}, {0.5f, 1});
        addImage(entry, kCard);
        auto& e = entry.addComponent<locationEntry>();
        // Indexes count from 1: the first battlefield is "Location1", has index 1 and shows the
        // number 1. Take one off before using it on the content's list.
        e.index = static_cast<int32_t>(i + 1);
        engine::Button& pick = entry.addComponent<engine::Button>();
        // Bound before the close, so the choice is listed ahead of the closing of the popup it was
        // made in.
        pick.bind(e, "setLocationIndexForStudioMode");
        pick.bind(*chooser.getComponent<engine::Popup>(), "close");  // a choice made is a choice done
        GameObject& label = child("Label", entry);
        stretch(label);
        // The name in the player's language where the tables have it (content may bring new fields).
        addLocalized(label, fieldTextId(fields[i].name), 44).fallback = fields[i].name;
        GameObject& highlight = child("Highlight", entry);
        stretch(highlight);
        addImage(highlight, {1, 0.85f, 0.2f, 0.35f}, {}, false);
        // Hidden at first on each entry, so no battlefield looks chosen until something switches
        // its highlight on.
        highlight.setActive(false);
        GameObject& number = child("Number", entry);
        place(number, {0, 0}, {0, 1}, {90, 0}, {20, 0}, {0, 0.5f});
        addText(number, std::to_string(i + 1), 44);
    }
    closeButton(chooser, 30);

    GameObject& preview = popupTemplate("LocationInfo", {900, 900}, "next_battlefield");
    GameObject& picture = child("Picture", preview);
    place(picture, {0.5f, 0.5f}, {0.5f, 0.5f}, {700, 460}, {0, 20});
    addImage(picture, kWhite, {}, false);
    auto& see = picture.addComponent<seeLocation>();
    // Takes a picture for each battlefield, without the chooser's limit of eight, in the content's
    // order. The sprite name comes from the theme, so fields with the same theme share a picture.
    for (const BattlefieldSpec& b : fields) see.images.push_back(engine::Sprite{"battlefield_" + b.theme});
    closeButton(preview, 30);

    // The opener is given the templates themselves, which is why they are set last, once both are
    // complete.
    chooserOpener.chooseLocation = &chooser;
    chooserOpener.LocationInfo = &preview;
}

}  // namespace

// The builder lives just for this call; the objects it created belong to the world and remain.
void buildLevelSelectionScene(engine::World& w, const GameContent& content) { MenuSceneBuilder(w, content).build(); }

}  // namespace game
