/*
 * Runs the screen where armies are chosen before a battle. An index into the children of
 * activeUnits decides the shown model, and adding or removing acts on that model's kind. An army
 * is a vector of lines, one per kind with its count, and each change also updates a running cost,
 * a cost text and a row of icon slots. onEnable resets all of this, so it has to run before the
 * other operations. PlayGame checks the armies, keeps them and starts the launch, and
 * refillLastArmy later rebuilds the kept ones through the same adding code.
 */
#include "selection/characterSelectionManager.h"

#include "platform/ui/Button.h"
#include "platform/ui/PopupOpener.h"
#include "selection/selectionGuide.h"
#include "platform/Localization.h"

#include <algorithm>
#include <string>

#include "flow/Campaign.h"
#include "flow/uiStateIdentity.h"
#include "flow/MenuEvents.h"
#include "flow/SavedKeys.h"
#include "flow/UiAudioManager.h"
#include "flow/UiManager.h"
#include "platform/Animation.h"
#include "platform/Localization.h"
#include "platform/PreferencesStore.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Popup.h"
#include "platform/ui/SceneTransition.h"
#include "selection/KeptArmies.h"
#include "selection/unbalancedSelectionPopUp.h"
#include "selection/unitIdentity.h"
#include "selection/SelectionTutorial.h"
#include "selection/selectionGuide.h"
#include "setup/selectedUnitsDetails.h"

namespace game {

using engine::GameObject;

namespace {

constexpr engine::Color kRed{1, 0, 0, 1};
constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr float kShakeStrength = 0.25f;
// The shake settings from strength to randomness are shared by the refused cost and the missing
// studio location; only the durations differ, and these are also reported with the menu events.
constexpr int kShakeVibrato = 10;
constexpr float kShakeRandomness = 90;
constexpr float kCostShakeTime = 1;
constexpr float kLocationShakeTime = 2;

void cue(engine::World& w, void (UiAudioManager::*play)()) { UiAudioManager::cue(w, play); }

// Accepts null, so the result of a child lookup can be passed straight in; a null result means no
// object or no identity on it.
unitIdentity* identity(GameObject* g) { return g ? g->getComponent<unitIdentity>() : nullptr; }

// The roles of a slot's children differ between the rows.
struct SlotParts {
    GameObject* count = nullptr;
    GameObject* icon = nullptr;
    GameObject* marker = nullptr;
};
// In the player's row child 0 is the count and child 1 the icon; in the enemy row it is the other
// way round. The marker is child 2 in both. A part may be null, so callers test each one before
// use.
SlotParts partsOf(GameObject& slot, bool playerRow) {
    SlotParts p;
    p.count = slot.child(playerRow ? 0 : 1);
    p.icon = slot.child(playerRow ? 1 : 0);
    p.marker = slot.child(2);
    return p;
}

void setText(GameObject* g, const std::string& s) {
    if (auto* t = g ? g->getComponent<engine::Text>() : nullptr) t->text = s;
}

void setInteractable(GameObject& slot, bool on) {
    if (auto* b = slot.getComponent<engine::Button>()) b->interactable = on;
}

// Gives an empty sprite when there is no catalogue or the catalogue has no entry for the kind.
engine::Sprite iconOf(engine::World& w, unitIdentification id) {
    const UnitsData* catalogue = UnitsData::Instance(w).get();
    if (!catalogue) return {};
    UnitsData::DataRef d = catalogue->findData(id);
    return d ? d->UnitIcon : engine::Sprite{};
}

// Returns end() when the army has no line of this kind. Adding a line or erasing one can
// invalidate the iterator, so look the line up again after such a change.
std::vector<unitSave>::iterator lineOf(std::vector<unitSave>& lines, unitIdentification id) {
    return std::find_if(lines.begin(), lines.end(), [id](const unitSave& l) { return l.id == id; });
}

// May be null; the costs, counts and battle numbers read through it then count as 0.
Campaign* generator(engine::World& w) { return Campaign::Instance(w).get(); }

}  // namespace

void characterSelectionManager::describe(engine::ClassInfo::Builder<characterSelectionManager>& b) {
    // The names are used as strings elsewhere: invoke and invokeRepeating take "turnTextWhite",
    // "updateCampaignTitle" and "AttackingDemo", and the routine's name is what startRoutine and
    // selectionTutorialRunning ask for. Rename both sides together.
    b.op("nextUnit", &characterSelectionManager::nextUnit)
        .op("previousUnit", &characterSelectionManager::previousUnit)
        .op("openUnitInfoPopup", &characterSelectionManager::openUnitInfoPopup)
        .op("addOneSelectedUnit", &characterSelectionManager::addOneSelectedUnit)
        .op("removeOneSelectedUnit", &characterSelectionManager::removeOneSelectedUnit)
        .op("selectPlayerInStudio", &characterSelectionManager::selectPlayerInStudio)
        .op("selectEnemyInStudio", &characterSelectionManager::selectEnemyInStudio)
        .op("turnTextRed", &characterSelectionManager::turnTextRed)
        .op("turnTextWhite", &characterSelectionManager::turnTextWhite)
        .op("updateCampaignTitle", &characterSelectionManager::updateCampaignTitle)
        .op("AttackingDemo", &characterSelectionManager::AttackingDemo)
        .op("PlayGame", &characterSelectionManager::PlayGame)
        .op("refillLastArmy", &characterSelectionManager::refillLastArmy)
        .op("uiTutorial2", &characterSelectionManager::uiTutorial2)
        .op("uiTutorial3", &characterSelectionManager::uiTutorial3)
        .routine("selectionTutorial", &characterSelectionManager::selectionTutorial);
}

void characterSelectionManager::awake() {
    // When the claim on the instance fails, the whole object is destroyed, not only this
    // component.
    if (!Instance(world()).claim(*this)) world().destroy(gameObject());
}

// Null when there is no list or the index has no child, so each caller tests the result.
GameObject* characterSelectionManager::shownModel() const {
    GameObject* list = activeUnits.get();
    return list ? list->child(static_cast<size_t>(characterSelectionIndex)) : nullptr;
}

unitIdentification characterSelectionManager::shownKind() const {
    unitIdentity* u = identity(shownModel());
    // Karate stands in when no model is shown or the model has no identity, so callers get a kind
    // in every case.
    return u ? u->id : unitIdentification::karate;
}

void characterSelectionManager::onEnable() {
    invokeRepeating("AttackingDemo", kDemoPeriod, kDemoPeriod);
    playerTroopsCount = 0;
    playerTroopsCost = 0;
    studioEnemyTroopsCost = 0;
    engine::PreferencesStore& prefs = world().preferences();
    // The flag is written as the demonstration starts, not when it ends, so one that is cut short
    // does not come back at the next visit. Its first browse follows 1.5 seconds of waits, after
    // the resets below have been made.
    if (!prefs.hasKey(SavedKeys::UI_TUTO_DONE)) {
        if (GameObject* t = uiTutorial.get()) t->setActive(true);
        prefs.setInt(SavedKeys::UI_TUTO_DONE, 1);
        startRoutine("selectionTutorial");
    }
    UiManager* menu = UiManager::Instance(world()).get();
    // Consumes the language change and lets the title be built again, since the number was
    // appended to text in the former language.
    if (menu && menu->LanguagedChanged) {
        menu->LanguagedChanged = false;
        campaignTitleSet = false;
    }
    selectedUnits = {};
    studioEnemySelectedUnits = {};
    characterSelectionIndex = 0;
    GameObject* list = activeUnits.get();
    // Leaves exactly the first model active, matching the index just set to 0.
    if (list && list->childCount() > 0)
        for (size_t i = 0; i < list->childCount(); ++i) list->child(i)->setActive(i == 0);
    const UiState state = UiManager::currentState(world());
    const bool studio = state == UiState::studio;
    if (GameObject* sw = studioSelectionBtn.get()) sw->setActive(studio);
    // Shows the title tagged with the current state; a title without a uiStateIdentity is hidden.
    if (GameObject* titles = TitleTextsParent.get())
        for (GameObject* t : titles->children()) {
            auto* tag = t->getComponent<uiStateIdentity>();
            t->setActive(tag && tag->id == state);
        }
    // The flag keeps later visits from scheduling the title again until the language changes.
    if (state == UiState::campaign && !campaignTitleSet) {
        campaignTitleSet = true;
        invoke("updateCampaignTitle", kTitleDelay);
    }
    if (list && list->childCount() > 0) {
        GameObject* first = list->child(0);
        if (unitIdentity* u = identity(first)) displayUnitPrice(u->id);
        first->setActive(true);
        if (auto* a = first->getComponent<engine::Animator>()) a->play("Idle");
    }
    // The enemy row.
    if (GameObject* row = enemySelectedUnitsIconsParent.get()) {
        // In the studio the player builds the enemy too, so the row starts empty. Every slot is
        // activated first because a visit in another state may have hidden some of them.
        if (studio) {
            setText(enemyTroopsCost ? &enemyTroopsCost->gameObject() : nullptr, "0000");
            for (GameObject* slot : row->children()) {
                slot->setActive(true);
                emptySlot(*slot, false);
            }
        } else {
            Campaign* gen = generator(world());
            int n = gen ? gen->getEnemyUnitCountForThisBattle() : 0;
            // Bounded by both the battle's unit kinds and the slots in the row. The generator
            // needs no test inside the loop: without one, n is 0.
            for (int i = 0; i < n && static_cast<size_t>(i) < row->childCount(); ++i) {
                GameObject& slot = *row->child(static_cast<size_t>(i));
                slot.setActive(true);
                unitIdentification id = gen->getEnemyUnitIdAt(i);
                if (unitIdentity* u = identity(&slot)) u->id = id;
                setInteractable(slot, true);
                SlotParts p = partsOf(slot, false);
                setText(p.count, std::to_string(gen->getEnemyUnitCountAt(i)));
                if (p.count) p.count->setActive(true);
                const UnitsData* catalogue = UnitsData::Instance(world()).get();
                // A kind missing from the catalogue still gets its count, but its icon and marker
                // are left as they were.
                if (catalogue && catalogue->findData(id)) {
                    if (auto* img = p.icon ? p.icon->getComponent<engine::Image>() : nullptr) img->sprite = iconOf(world(), id);
                    if (p.icon) p.icon->setActive(true);
                    if (p.marker) p.marker->setActive(false);
                }
            }
            // Hides the slots from index 2 to 4 that the battle does not use. With n = 3, slots 4
            // and 3 are hidden and slot 2 stays, as 3 <= 2 is false. Slots 0 and 1 are not touched
            // here.
            for (int s = 4; s >= 2; --s)
                if (n <= s)
                    if (GameObject* slot = row->child(static_cast<size_t>(s))) slot->setActive(false);
            // The same figure is the ceiling for the player's own cost when units are added
            // outside the studio.
            setCostText(enemyTroopsCost, gen ? gen->getRealEnemyCost() : 0);
        }
    }
    // The player's row.
    setText(playerTroopsCostText ? &playerTroopsCostText->gameObject() : nullptr, "0000");
    if (GameObject* row = playerSelectedUnitsIconsParent.get())
        for (GameObject* slot : row->children()) emptySlot(*slot, true);
    if (GameObject* refill = refillButton.get()) {
        std::optional<KeptArmy> kept = keptArmies::read(world().preferences(), studio);
        Campaign* gen = generator(world());
        // In the studio any kept army may be refilled; elsewhere only one kept for the present
        // battle number. refillLastArmy tests the same condition again.
        refill->setActive(kept && (studio || (gen && kept->place == gen->getBattleNumber())));
    }
}

void characterSelectionManager::onDisable() {
    // Ends the repeat that onEnable starts anew each time the screen is enabled.
    cancelInvoke("AttackingDemo");
    // Does nothing unless the routine still counts as running at this moment, so a finished
    // demonstration is not ended twice.
    selectionTutorialInterrupted(*this);
}

engine::Routine characterSelectionManager::selectionTutorial() { co_await selectionTutorialSteps(*this); }
void characterSelectionManager::uiTutorial2() { selectionTutorialPage2(*this); }
void characterSelectionManager::uiTutorial3() { selectionTutorialPage3(*this); }

// --- browsing ------------------------------------------------------------------------------

void characterSelectionManager::showModel(int index) {
    // Must come before the index changes, because shownModel() finds the old model through the
    // index.
    if (GameObject* old = shownModel()) old->setActive(false);
    characterSelectionIndex = index;
    GameObject* m = shownModel();
    // With no model at the new index nothing is shown, and the price text keeps its last value.
    if (!m) return;
    m->setActive(true);
    if (auto* a = m->getComponent<engine::Animator>()) a->play("Idle");
    displayUnitPrice(shownKind());
}

void characterSelectionManager::nextUnit() {
    GameObject* list = activeUnits.get();
    // Browsing does not wrap round. With 5 models and index 4, 4 + 1 >= 5 refuses; an empty or
    // absent list is refused the same way.
    if (!list || static_cast<size_t>(characterSelectionIndex) + 1 >= list->childCount()) {
        cue(world(), &UiAudioManager::playAhAh);
        return;
    }
    cue(world(), &UiAudioManager::playSwipeSound);
    showModel(characterSelectionIndex + 1);
}

void characterSelectionManager::previousUnit() {
    // The first model is the lower end; stopping here keeps the index from going negative, which
    // the cast in shownModel() would turn into a huge number.
    if (characterSelectionIndex == 0) {
        cue(world(), &UiAudioManager::playAhAh);
        return;
    }
    cue(world(), &UiAudioManager::playSwipeSound);
    showModel(characterSelectionIndex - 1);
}

void characterSelectionManager::goToUnitByID(unitIdentification id) {
    cue(world(), &UiAudioManager::playClickSound);
    // Stays 0 when no model in the list has this id, so the browser then goes to the first one.
    int index = 0;
    if (GameObject* list = activeUnits.get())
        for (size_t i = 0; i < list->childCount(); ++i)
            if (unitIdentity* u = identity(list->child(i)); u && u->id == id) {
                index = static_cast<int>(i);
                break;
            }
    showModel(index);
}

// Called by the repeat set up in onEnable, and acts on whichever model is shown at that time.
void characterSelectionManager::AttackingDemo() {
    if (GameObject* m = shownModel())
        if (auto* a = m->getComponent<engine::Animator>()) a->play("Attacking");
}

// --- prices and title ------------------------------------------------------------------------

void characterSelectionManager::setCostText(engine::Ref<engine::Text>& text, int32_t cost) {
    if (engine::Text* t = text.get()) t->text = std::to_string(cost);
}

void characterSelectionManager::displayUnitPrice(unitIdentification id) {
    // Despite its name, this text holds the price of the shown kind, not a count.
    setCostText(currentUnitTmpInventoryCount, Campaign::getUnitPrice(id));
}

void characterSelectionManager::updateCampaignTitle() {
    Campaign* gen = generator(world());
    if (engine::Text* t = battleNumberText.get()) {
        // Two appends can be pending at once (the panel left and opened again in another language
        // before the first one ran): the number goes after the title's own text, never after a
        // number already shown.
        if (auto* localized = t->gameObject().getComponent<engine::LocalizedText>()) localized->refresh();
        t->text += ' ';
        // A title reading "Battle" in battle 7 becomes "Battle 7". Without a generator the number
        // shown is 0.
        t->text += std::to_string(gen ? gen->getBattleNumber() : 0);
    }
}

// --- info popups -------------------------------------------------------------------------------

void characterSelectionManager::openPopup(const engine::ObjectRef& popupTemplate) {
    auto* opener = gameObject().getComponent<engine::PopupOpener>();
    // Unlike the tutorial's openPopup, this one adds no missing opener; without one, or without a
    // template, nothing opens.
    if (!opener || !popupTemplate) return;
    opener->popupTemplate = popupTemplate;
    opener->open();
}

void characterSelectionManager::openSpecificUnitInfoPopup(unitIdentification id) {
    cue(world(), &UiAudioManager::playClickSound);
    // The first entry for the kind wins; a kind with no entry gives only the click sound.
    for (const infoPopUpData& d : popupData)
        if (d.id == id) {
            openPopup(d.popup);
            return;
        }
}

void characterSelectionManager::openUnitInfoPopup() {
    cue(world(), &UiAudioManager::playClickSound);
    openSpecificUnitInfoPopup(shownKind());
}

// --- the selectable list -----------------------------------------------------------------------

bool characterSelectionManager::isUnitInSelectableList(unitIdentification id) const {
    GameObject* list = activeUnits.get();
    if (!list) return false;
    for (GameObject* c : list->children())
        if (unitIdentity* u = identity(c); u && u->id == id) return true;
    return false;
}

void characterSelectionManager::addUnitToSelectableList(unitIdentification id) {
    cue(world(), &UiAudioManager::playClickSound);
    // Keeps each kind at most once in the list, which lets the browser and the refill identify a
    // model by its kind alone.
    if (isUnitInSelectableList(id)) return;
    GameObject* list = activeUnits.get();
    GameObject* inventory = inActiveUnits.get();
    if (!list || !inventory) return;
    GameObject* model = nullptr;
    for (GameObject* c : inventory->children())
        if (unitIdentity* u = identity(c); u && u->id == id) {
            model = c;
            break;
        }
    if (!model) return;
    model->setParent(list, false);  // becomes the last child; its active state stays
    // The identity cannot be null here, since the model was found through it.
    const int32_t order = identity(model)->order;
    // The walk counts every child before the first of greater order, the moved model included
    // when it is reached (among equal orders it lands after the existing ones; with no greater
    // order it stays last).
    int p = 0;
    for (GameObject* c : list->children()) {
        unitIdentity* u = identity(c);
        if (u && u->order > order) break;
        ++p;
    }
    // When no order is greater, the walk has counted the model itself. Orders 1 and 2 with a new 4
    // give p = 3, which is brought down to 2, the last valid index.
    p = std::min(p, static_cast<int>(list->childCount()) - 1);
    model->setSiblingIndex(p);
    // Inserting at or before the shown model pushes it one place on, so the index follows it. With
    // index 2 and p = 1 the shown model now stands at 3; with p = 3 it has not moved.
    if (characterSelectionIndex >= p) ++characterSelectionIndex;
    explain("recruited", kindLabel(id));
}

std::string characterSelectionManager::kindLabel(unitIdentification id) const {
    const engine::Localization& loc = world().service<engine::LocalizationService>().localization();
    const std::string kind = "kind_" + std::string(UnitsData::kindName(id));
    // A kind without a localized text is shown by its bare kindName.
    return loc.has(kind) ? loc.get(kind) : std::string(UnitsData::kindName(id));
}

// --- adding and removing -------------------------------------------------------------------------

void characterSelectionManager::addOneSelectedUnit() {
    // Outside the studio the side switch is ignored: the player's army alone can change, under
    // limits on cost, units and lines. The two studio paths limit only the number of lines.
    if (UiManager::currentState(world()) != UiState::studio)
        addOneSelectedUnitForEndlessAndCampaign();
    else if (selectingForPlayer)
        addOneSelectedUnitForPlayerInStudio();
    else
        addOneSelectedUnitForEnemyInStudio();
}

void characterSelectionManager::removeOneSelectedUnit() {
    // The enemy army can be reduced only in the studio with the enemy side selected; in every
    // other case the player's army is meant.
    if (UiManager::currentState(world()) == UiState::studio && !selectingForPlayer)
        removeOneSelectedEnemyUnit();
    else
        removeOneSelectedPlayerUnit();
}

// Says why on the screen's guide, in the player's language.
void characterSelectionManager::explain(const char* key, const std::string& arg) {
    // On an object without a selectionGuide the explanation is silently dropped.
    if (auto* guide = gameObject().getComponent<selectionGuide>()) guide->say(key, {arg});
}

// Feedback only: the army and its totals stay as they were. The guide names the enemy's cost,
// which is the ceiling that was hit, and the red texts turn white again after kRedTextTime.
void characterSelectionManager::costRefusal() {
    cue(world(), &UiAudioManager::playError);
    Campaign* gen = generator(world());
    explain("refused_cost", std::to_string(gen ? gen->getRealEnemyCost() : 0));
    auto& tweens = world().service<engine::TweenService>();
    for (const engine::ObjectRef& r : shakewhenNotAllowed)
        if (GameObject* g = r.get()) {
            tweens.shakeScale(*g, kCostShakeTime, kShakeStrength, kShakeVibrato, kShakeRandomness, true);
            MenuEvents::report(world(), {MenuEvent::Kind::shake, 0, "shakewhenNotAllowed", false, kCostShakeTime});
        }
    turnTextRed();
    invoke("turnTextWhite", kRedTextTime);
}

// A held add button repeats its refused call, so the popup is opened only while no
// unbalancedSelectionPopUp exists. The error sound plays each time.
void characterSelectionManager::guardedErrorPopup(const engine::ObjectRef& popupTemplate) {
    cue(world(), &UiAudioManager::playError);
    if (!unbalancedSelectionPopUp::instance(world())) openPopup(popupTemplate);
}

// Tests every limit before changing anything, so a refusal leaves lines, count, cost and icons in
// step. Cost is tested before the unit limit and therefore decides which message appears when both
// are exceeded.
void characterSelectionManager::addOneSelectedUnitForEndlessAndCampaign() {
    const unitIdentification id = shownKind();
    const int32_t price = Campaign::getUnitPrice(id);
    Campaign* gen = generator(world());
    // Without a generator the ceiling is 0, so any kind with a positive price is refused.
    const int32_t enemyCost = gen ? gen->getRealEnemyCost() : 0;
    auto line = lineOf(selectedUnits, id);
    if (line == selectedUnits.end()) {
        // Only a new kind can meet this limit; a kind that already has a line goes on growing in
        // it.
        if (static_cast<int>(selectedUnits.size()) >= kMaxLines) {
            cue(world(), &UiAudioManager::playError);
            explain("refused_lines", std::to_string(kMaxLines));
            return;
        }
        // The player may equal the enemy's cost but not pass it. Against 200, with 150 spent, a
        // unit at 50 is accepted because 200 > 200 is false; the next one would make 250 and is
        // refused.
        if (playerTroopsCost + price > enemyCost) return costRefusal();
        if (playerTroopsCount + 1 > kMaxUnits) return guardedErrorPopup(errorLimitReached);
        addCue();
        ++playerTroopsCount;
        // This may move the vector's storage, so `line` must not be used after it.
        selectedUnits.emplace_back(1, id);
        playerTroopsCost += price;
        setCostText(playerTroopsCostText, playerTroopsCost);
        activatePlayerSelectedUnitsIcon(id);
        return;
    }
    if (playerTroopsCost + price > enemyCost) return costRefusal();
    // Judges the line as it would be after the add: at a price of 100 with 4 units present, 500 is
    // compared with kMaxLineCost.
    if (price * (line->count + 1) > kMaxLineCost) return guardedErrorPopup(unbalancedSelectionErrorPrefab);
    if (playerTroopsCount + 1 > kMaxUnits) return guardedErrorPopup(errorLimitReached);
    ++line->count;
    ++playerTroopsCount;
    playerTroopsCost += price;
    setCostText(playerTroopsCostText, playerTroopsCost);
    addCue();
    // Finds the slot through the shown kind, which is the kind just added.
    updateUnitSelectionNumberText(line->count);
}

void characterSelectionManager::removeOneSelectedPlayerUnit() { removeOne(true); }

void characterSelectionManager::removeOneSelectedEnemyUnit() { removeOne(false); }

// Shared by both sides: the flag selects the army, cost, texts and row. A kind with no line gives
// only the refusal sound.
void characterSelectionManager::removeOne(bool player) {
    const unitIdentification id = shownKind();
    std::vector<unitSave>& army = player ? selectedUnits : studioEnemySelectedUnits;
    auto line = lineOf(army, id);
    if (line == army.end()) {
        cue(world(), &UiAudioManager::playAhAh);
        return;
    }
    // A stored line has at least one unit, as lines are created with 1 and erased below on
    // reaching 0, so this cannot go negative.
    --line->count;
    if (player) {
        --playerTroopsCount;
        updateUnitSelectionNumberText(line->count);
    } else {
        updateEnemyUnitSelectionNumberText(line->count);
    }
    int32_t& cost = player ? playerTroopsCost : studioEnemyTroopsCost;
    cost -= Campaign::getUnitPrice(id);
    setCostText(player ? playerTroopsCostText : enemyTroopsCost, cost);
    cue(world(), &UiAudioManager::playRemoveSound);
    // The last unit of the kind is gone: its slot is emptied and moved to the end of the row, then
    // the line goes, which frees a place under kMaxLines.
    if (line->count == 0) {
        if (GameObject* row = (player ? playerSelectedUnitsIconsParent : enemySelectedUnitsIconsParent).get())
            for (size_t i = 0; i < row->childCount(); ++i)
                if (unitIdentity* u = identity(row->child(i)); u && u->id == id) {
                    if (player)
                        deactivatePlayerSelectedUnitsIcon(static_cast<int>(i));
                    else
                        deactivateEnemySelectedUnitsIcon(static_cast<int>(i));
                    // Needed because deactivating reorders the row, after which `i` would point at
                    // a different slot.
                    break;
                }
        // Must stay the last use of `line`, which erase invalidates.
        army.erase(line);
    }
    if (player) displayUnitPrice(id);
}

void characterSelectionManager::addOneSelectedUnitForPlayerInStudio() { addOneInStudio(true); }

void characterSelectionManager::addOneSelectedUnitForEnemyInStudio() { addOneInStudio(false); }

// Neither price nor number of units is limited here; only a new kind beyond kMaxLines is refused.
// References to the chosen side's army, cost and text let one body serve both.
void characterSelectionManager::addOneInStudio(bool player) {
    const unitIdentification id = shownKind();
    const int32_t price = Campaign::getUnitPrice(id);
    std::vector<unitSave>& army = player ? selectedUnits : studioEnemySelectedUnits;
    int32_t& cost = player ? playerTroopsCost : studioEnemyTroopsCost;
    engine::Ref<engine::Text>& costText = player ? playerTroopsCostText : enemyTroopsCost;
    auto line = lineOf(army, id);
    if (line != army.end()) {
        ++line->count;
        cost += price;
        setCostText(costText, cost);
        addCue();
        if (player)
            updateUnitSelectionNumberText(line->count);
        else
            updateEnemyUnitSelectionNumberText(line->count);
    } else if (static_cast<int>(army.size()) < kMaxLines) {
        // The new line starts at 1, matching the "1" that the icon functions write into the slot.
        army.emplace_back(1, id);
        cost += price;
        setCostText(costText, cost);
        if (player)
            activatePlayerSelectedUnitsIcon(id);
        else
            activateEnemySelectedUnitsIcon(id);
        addCue();
    } else {
        cue(world(), &UiAudioManager::playError);
        explain("refused_lines", std::to_string(kMaxLines));
    }
}

// --- the studio side switch -------------------------------------------------------------------------

void characterSelectionManager::selectEnemyInStudio() {
    cue(world(), &UiAudioManager::playClickSound);
    // Child 0 is the enemy's half of the switch and child 1 the player's. The selected half takes
    // studiobtnon and the other studiobtnoff; a missing half or image is skipped.
    if (GameObject* sw = studioSelectionBtn.get()) {
        if (auto* img = sw->child(0) ? sw->child(0)->getComponent<engine::Image>() : nullptr) img->sprite = studiobtnon;
        if (auto* img = sw->child(1) ? sw->child(1)->getComponent<engine::Image>() : nullptr) img->sprite = studiobtnoff;
    }
    // Read by the general add and remove operations, so the next press changes the enemy army.
    selectingForPlayer = false;
}

void characterSelectionManager::selectPlayerInStudio() {
    cue(world(), &UiAudioManager::playClickSound);
    if (GameObject* sw = studioSelectionBtn.get()) {
        if (auto* img = sw->child(1) ? sw->child(1)->getComponent<engine::Image>() : nullptr) img->sprite = studiobtnon;
        if (auto* img = sw->child(0) ? sw->child(0)->getComponent<engine::Image>() : nullptr) img->sprite = studiobtnoff;
    }
    selectingForPlayer = true;
}

// --- icon rows ---------------------------------------------------------------------------------------

void characterSelectionManager::emptySlot(GameObject& slot, bool playerRow) {
    // Only hides things: the slot keeps its old kind and sprite until it is filled again, so an
    // identity on a slot does not prove that it is in use.
    SlotParts p = partsOf(slot, playerRow);
    if (p.count) p.count->setActive(false);
    if (p.icon) p.icon->setActive(false);
    setInteractable(slot, false);
    // The visible marker is what tells the activate functions that the slot is free.
    if (p.marker) p.marker->setActive(true);
}

void characterSelectionManager::fillSlot(GameObject& slot, bool playerRow, unitIdentification id,
                                         const std::string& count) {
    SlotParts p = partsOf(slot, playerRow);
    if (auto* img = p.icon ? p.icon->getComponent<engine::Image>() : nullptr) img->sprite = iconOf(slot.world(), id);
    setText(p.count, count);
    if (p.count) p.count->setActive(true);
    if (p.icon) p.icon->setActive(true);
    setInteractable(slot, true);
    // Later count changes and removals look for the slot by this kind.
    if (unitIdentity* u = identity(&slot)) u->id = id;
    if (p.marker) p.marker->setActive(false);
}

void characterSelectionManager::activatePlayerSelectedUnitsIcon(unitIdentification id) {
    GameObject* row = playerSelectedUnitsIconsParent.get();
    if (!row) return;
    // Takes the first slot whose marker is active. If none is free, the row stays unchanged.
    for (GameObject* slot : row->children())
        if (GameObject* m = partsOf(*slot, true).marker; m && m->activeSelf()) return fillSlot(*slot, true, id, "1");
}

void characterSelectionManager::activateEnemySelectedUnitsIcon(unitIdentification id) {
    GameObject* row = enemySelectedUnitsIconsParent.get();
    if (!row) return;
    // Same search as in the player's row, but with the enemy row's order of children.
    for (GameObject* slot : row->children())
        if (GameObject* m = partsOf(*slot, false).marker; m && m->activeSelf()) return fillSlot(*slot, false, id, "1");
}

void characterSelectionManager::deactivatePlayerSelectedUnitsIcon(int index) {
    GameObject* row = playerSelectedUnitsIconsParent.get();
    GameObject* slot = row ? row->child(static_cast<size_t>(index)) : nullptr;
    if (!slot) return;
    emptySlot(*slot, true);
    // Keeps filled slots together at the front. An emptied slot still carries its old kind, so if
    // that kind is added again, the search by kind reaches the filled slot before the stale one.
    slot->setAsLastSibling();
}

void characterSelectionManager::deactivateEnemySelectedUnitsIcon(int index) {
    GameObject* row = enemySelectedUnitsIconsParent.get();
    GameObject* slot = row ? row->child(static_cast<size_t>(index)) : nullptr;
    if (!slot) return;
    emptySlot(*slot, false);
    // As in the player's row, the emptied slot goes behind the filled ones so that its stale kind
    // is not found first.
    slot->setAsLastSibling();
}

void characterSelectionManager::updateUnitSelectionNumberText(int32_t count) {
    GameObject* row = playerSelectedUnitsIconsParent.get();
    if (!row) return;
    // The slot is chosen by the shown kind, not by a parameter, so the caller must have changed
    // the line of the kind now on display.
    const unitIdentification id = shownKind();
    for (GameObject* slot : row->children())
        if (unitIdentity* u = identity(slot); u && u->id == id) return setText(partsOf(*slot, true).count, std::to_string(count));
}

void characterSelectionManager::updateEnemyUnitSelectionNumberText(int32_t count) {
    GameObject* row = enemySelectedUnitsIconsParent.get();
    if (!row) return;
    // Relies on the shown kind in the same way as the player's version.
    const unitIdentification id = shownKind();
    for (GameObject* slot : row->children())
        if (unitIdentity* u = identity(slot); u && u->id == id) return setText(partsOf(*slot, false).count, std::to_string(count));
}

// Colours the player's cost, the shown price and the enemy's cost, the three figures a cost
// refusal is about. costRefusal schedules turnTextWhite to undo it.
void characterSelectionManager::turnTextRed() {
    for (auto* t : {playerTroopsCostText.get(), currentUnitTmpInventoryCount.get(), enemyTroopsCost.get()})
        if (t) t->color = kRed;
}

void characterSelectionManager::turnTextWhite() {
    for (auto* t : {playerTroopsCostText.get(), currentUnitTmpInventoryCount.get(), enemyTroopsCost.get()})
        if (t) t->color = kWhite;
}

// --- launch ----------------------------------------------------------------------------------------------

bool characterSelectionManager::checkCampaignSelection() {
    Campaign* gen = generator(world());
    const int e = gen ? gen->getEnemyUnitCountForThisBattle() : 0;
    const int p = static_cast<int>(selectedUnits.size());
    // With as many lines as the enemy, one enemy kind missing from the player's army is enough to
    // pass. Only kinds are compared: the same three kinds on both sides are refused even if their
    // counts differ.
    if (e == p && p >= kLinesToLaunch) {
        for (int i = 0; i < e; ++i)
            if (lineOf(selectedUnits, gen->getEnemyUnitIdAt(i)) == selectedUnits.end()) return true;
        openPopup(sameSelectionErrorPrefab);
        return false;
    }
    // Reached when the numbers of lines differ or the player has too few; then only the minimum
    // number of lines matters.
    if (p >= kLinesToLaunch) return true;
    openPopup(incompleteSelectionErrorPrefab);
    return false;
}

bool characterSelectionManager::checkStudioSelection() {
    const selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world()).get();
    // A location index of 0 or less, or no record at all, counts as no location chosen; the
    // location button shakes to point this out.
    if (!rec || rec->locationIndex <= 0) {
        if (GameObject* b = locationButton.get()) {
            world().service<engine::TweenService>().shakeScale(*b, kLocationShakeTime, kShakeStrength, kShakeVibrato,
                                                               kShakeRandomness, true);
            MenuEvents::report(world(), {MenuEvent::Kind::shake, 0, "locationButton", false, kLocationShakeTime});
        }
        return false;
    }
    // Each side needs at least one line. Unlike the campaign check, a failure here opens no popup,
    // so the error sound from PlayGame is the only sign.
    return !selectedUnits.empty() && !studioEnemySelectedUnits.empty();
}

bool characterSelectionManager::checkSelection() {
    return UiManager::currentState(world()) == UiState::studio ? checkStudioSelection() : checkCampaignSelection();
}

void characterSelectionManager::PlayGame() {
    // The check gives its own visible feedback where it has any; this adds the sound shared by all
    // refusals.
    if (!checkSelection()) {
        cue(world(), &UiAudioManager::playError);
        return;
    }
    cue(world(), &UiAudioManager::playClickSound);
    keepLaunchedArmy();
    if (UnitsData* catalogue = UnitsData::Instance(world()).get()) catalogue->prepareForLaunch(*this);
    if (auto* t = gameObject().getComponent<engine::SceneTransition>()) t->perform();
}

// --- the last army ------------------------------------------------------------------------------------

void characterSelectionManager::addCue() {
    // Silent during a refill, which would otherwise play the sound for every single unit;
    // refillLastArmy plays it once at the end.
    if (!refilling_) cue(world(), &UiAudioManager::playAddSound);
}

// Kept before launch preparation sorts the studio enemy: a refill adds the lines in the order
// the player chose them.
void characterSelectionManager::keepLaunchedArmy() {
    const bool studio = UiManager::currentState(world()) == UiState::studio;
    // `place` ties the army to where it was used: the location index in the studio, the battle
    // number elsewhere. A refill restores the first and compares the second.
    KeptArmy army;
    army.player = selectedUnits;
    if (studio) {
        army.enemy = studioEnemySelectedUnits;
        const selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world()).get();
        army.place = rec ? rec->locationIndex : 0;
    } else {
        Campaign* gen = generator(world());
        army.place = gen ? gen->getBattleNumber() : 0;
    }
    keptArmies::keep(world().preferences(), studio, army);
}

// A side with no lines, as the set-up leaves it.
void characterSelectionManager::emptyArmy(bool player) {
    (player ? selectedUnits : studioEnemySelectedUnits).clear();
    (player ? playerTroopsCost : studioEnemyTroopsCost) = 0;
    // Only the player's side has a unit counter to clear.
    if (player) playerTroopsCount = 0;
    setText(player ? (playerTroopsCostText ? &playerTroopsCostText->gameObject() : nullptr)
                   : (enemyTroopsCost ? &enemyTroopsCost->gameObject() : nullptr),
            "0000");
    if (GameObject* row = (player ? playerSelectedUnitsIconsParent : enemySelectedUnitsIconsParent).get())
        for (GameObject* slot : row->children()) emptySlot(*slot, player);
}

// Rebuilds the kept army by showing each kind and adding its units one by one through the normal
// operations, so present prices and limits apply and the result may be smaller than what was kept.
void characterSelectionManager::refillLastArmy() {
    cue(world(), &UiAudioManager::playClickSound);
    const bool studio = UiManager::currentState(world()) == UiState::studio;
    std::optional<KeptArmy> kept = keptArmies::read(world().preferences(), studio);
    Campaign* gen = generator(world());
    // Tested before anything is emptied, so a refusal leaves the current selection alone. Outside
    // the studio the kept army must belong to the present battle.
    if (!kept || (!studio && (!gen || kept->place != gen->getBattleNumber()))) {
        cue(world(), &UiAudioManager::playAhAh);
        return;
    }
    // Remembered because the loop moves the browser to each kind in turn.
    const int shownBefore = characterSelectionIndex;
    std::optional<int> firstRefused;
    std::string notInBrowser;  // named last: the other refusals show on the texts and popups
    bool added = false;
    refilling_ = true;
    for (bool player : {true, false}) {
        // Outside the studio only the player's side is rebuilt; the enemy row belongs to the
        // generator.
        if (!player && !studio) break;
        // The totals have to start from zero, or units chosen before the refill would count
        // against the limits.
        emptyArmy(player);
        std::vector<unitSave>& army = player ? selectedUnits : studioEnemySelectedUnits;
        for (const unitSave& want : player ? kept->player : kept->enemy) {
            int index = -1;
            if (GameObject* list = activeUnits.get())
                for (size_t i = 0; i < list->childCount(); ++i)
                    if (unitIdentity* u = identity(list->child(i)); u && u->id == want.id) index = static_cast<int>(i);
            // A kind no longer in the browser cannot be shown and so cannot be added. It is
            // skipped and its label collected, while the remaining lines are still tried.
            if (index < 0) {
                cue(world(), &UiAudioManager::playError);
                notInBrowser += (notInBrowser.empty() ? "" : ", ") + kindLabel(want.id);
                continue;
            }
            // The adding functions take no kind and use the shown one, so this has to come before
            // the loop below.
            showModel(index);
            for (int32_t n = 0; n < want.count; ++n) {
                auto line = lineOf(army, want.id);
                const int32_t before = line == army.end() ? 0 : line->count;
                if (studio)
                    addOneInStudio(player);
                else
                    addOneSelectedUnitForEndlessAndCampaign();
                // Looked up again because the add may have created the line and moved the vector's
                // storage.
                line = lineOf(army, want.id);
                // An unchanged count is how a refusal is recognised, as the adding functions
                // return nothing. If 5 units are wanted and the fourth is refused, 3 stay and the
                // other tries are dropped, since they would only repeat the refusal.
                if ((line == army.end() ? 0 : line->count) == before) {
                    if (!firstRefused) firstRefused = index;
                    break;
                }
                added = true;
            }
        }
    }
    // Cleared before the sound below, and so that later single adds are heard again.
    refilling_ = false;
    if (added) cue(world(), &UiAudioManager::playAddSound);
    if (!notInBrowser.empty()) explain("refused_not_recruited", notInBrowser);
    // The browser stays on the first kind refused (its price in the refusal's colour), else
    // where the player left it.
    showModel(firstRefused.value_or(shownBefore));
    // The studio's location comes back with the army, even when some of its units were refused.
    if (studio)
        if (selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world()).get()) rec->locationIndex = kept->place;
}

}  // namespace game
