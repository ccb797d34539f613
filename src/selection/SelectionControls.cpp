/*
 * Connects the selection screen's controls to the world's shared objects. The unit tags, the add
 * and remove buttons and the inventory cards forward their input to the characterSelectionManager,
 * while the battle icon and the play button read the setup data directly. Those objects are looked
 * up at the time of use and tested for null, so a control does nothing with one that is absent.
 * Operations and routines are registered by name in describe, and the strings given to
 * startRoutine, stopRoutine and invoke must match those names.
 */
#include "selection/SelectionControls.h"

#include "flow/UiManager.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RectTransform.h"
#include "selection/characterSelectionManager.h"
#include "setup/contextManager.h"
#include "setup/selectedUnitsDetails.h"

namespace game {

namespace {
characterSelectionManager* screen(engine::World& w) { return characterSelectionManager::Instance(w).get(); }
}  // namespace

// --- unitIdentity ---------------------------------------------------------------------

void unitIdentity::describe(engine::ClassInfo::Builder<unitIdentity>& b) {
    b.op("openPopup", &unitIdentity::openPopup).op("goTo", &unitIdentity::goTo);
}

void unitIdentity::openPopup() {
    // In the studio a click moves the browser to the kind instead of opening a popup.
    if (UiManager::currentState(world()) == UiState::studio) {
        goTo();
        return;
    }
    if (characterSelectionManager* s = screen(world())) s->openSpecificUnitInfoPopup(id);
}

void unitIdentity::goTo() {
    if (characterSelectionManager* s = screen(world())) s->goToUnitByID(id);
}

// --- addRemoveUnitButton ------------------------------------------------------------------

void addRemoveUnitButton::describe(engine::ClassInfo::Builder<addRemoveUnitButton>& b) {
    b.routine("doIt", &addRemoveUnitButton::doIt);
}

void addRemoveUnitButton::onPointerDown() { startRoutine("doIt"); }
void addRemoveUnitButton::onPointerUp() { stopRoutine("doIt"); }

// The loop has no end of its own and runs until onPointerUp stops it by name. The action comes
// before the wait, so even a short tap counts once; at a freq of 0.25 a press held for 0.6 s acts
// about three times, at 0, 0.25 and 0.5 s. The manager is fetched again on each pass, so no
// pointer is held across the wait.
engine::Routine addRemoveUnitButton::doIt() {
    for (;;) {
        if (characterSelectionManager* s = screen(world())) isAdd ? s->addOneSelectedUnit() : s->removeOneSelectedUnit();
        co_await engine::wait(static_cast<double>(freq));
    }
}

// --- inventoryUnitManager ---------------------------------------------------------------

void inventoryUnitManager::describe(engine::ClassInfo::Builder<inventoryUnitManager>& b) {
    b.op("openPopupInfo", &inventoryUnitManager::openPopupInfo).op("useWarrior", &inventoryUnitManager::useWarrior);
}

// Depends on the order of the card's children. If they are rearranged the lookup gives nullptr,
// and start and useWarrior then leave the button as it is without any message.
engine::Button* inventoryUnitManager::useControl() const {
    engine::GameObject* c1 = gameObject().child(1);
    engine::GameObject* c0 = c1 ? c1->child(0) : nullptr;
    return c0 ? c0->getComponent<engine::Button>() : nullptr;
}

// A kind that is already selectable starts with its use control off, the same state useWarrior
// leaves behind.
void inventoryUnitManager::start() {
    characterSelectionManager* s = screen(world());
    if (s && s->isUnitInSelectableList(id))
        if (engine::Button* b = useControl()) b->interactable = false;
}

void inventoryUnitManager::openPopupInfo() {
    if (characterSelectionManager* s = screen(world())) s->openSpecificUnitInfoPopup(id);
}

void inventoryUnitManager::useWarrior() {
    if (characterSelectionManager* s = screen(world())) s->addUnitToSelectableList(id);
    // Keeps a second click on this card from adding the kind again.
    if (engine::Button* b = useControl()) b->interactable = false;
}

// --- unitsPopupInfoSlider ------------------------------------------------------------------

void unitsPopupInfoSlider::describe(engine::ClassInfo::Builder<unitsPopupInfoSlider>& b) {
    b.op("leftSwipe", &unitsPopupInfoSlider::leftSwipe).op("rightSwipe", &unitsPopupInfoSlider::rightSwipe);
}

void unitsPopupInfoSlider::leftSwipe() {
    index = 0;
    slide();
}

void unitsPopupInfoSlider::rightSwipe() {
    index = 1;
    slide();
}

// The target is an absolute position: index 0 slides to 0 and index 1 to -2000. Swiping twice the
// same way therefore aims at the same page and does not run past it.
void unitsPopupInfoSlider::slide() {
    engine::GameObject* pages = pageParent.get();
    auto* rt = pages ? pages->getComponent<engine::RectTransform>() : nullptr;
    if (!rt) return;
    world().service<engine::TweenService>().anchorPosX(*rt, -kPageWidth * static_cast<float>(index), kSlideTime);
}

// --- iconManager -----------------------------------------------------------------------------

void iconManager::describe(engine::ClassInfo::Builder<iconManager>& b) { b.op("setImage", &iconManager::setImage); }

// Runs setImage later through its registered name, so renaming it in describe means changing this
// string too.
void iconManager::start() { invoke("setImage", kDelay); }

void iconManager::setImage() {
    const selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world()).get();
    auto* img = gameObject().getComponent<engine::Image>();
    if (!rec || !img) return;
    // Any team other than exactly "player" is taken as the enemy.
    const auto& troops = team == "player" ? rec->playerTroops : rec->enemyTroops;
    // A negative index turns into a very large unsigned value, so the one size test below rejects
    // it along with indexes past the end. An empty troop slot also leaves the present sprite in
    // place.
    auto i = static_cast<size_t>(index);
    if (i < troops.size() && troops[i]) img->sprite = troops[i]->UnitIcon;
}

// --- playButtonActivation --------------------------------------------------------------------

void playButtonActivation::describe(engine::ClassInfo::Builder<playButtonActivation>& b) {
    b.routine("check", &playButtonActivation::check);
}

void playButtonActivation::onEnable() { startRoutine("check"); }

engine::Routine playButtonActivation::check() {
    for (;;) {
        // Waiting at the head of the loop means the continue below still pauses a second before
        // the next try, instead of spinning while the setup objects are absent. It also means the
        // button is first considered one second after the routine starts.
        co_await engine::wait(1.0);
        const contextManager* ctx = contextManager::Instance(world()).get();
        const UnitsData* catalogue = UnitsData::Instance(world()).get();
        if (!ctx || !catalogue) continue;
        // The campaign and lan panels need only the player's selection to be complete, the studio
        // needs both sides, and any other panel leaves this false.
        bool ready = false;
        switch (ctx->selectionPanel) {
            case UiSelectionType::compaign:
            case UiSelectionType::lan: ready = catalogue->isPlayerUnitsSelectionOk(); break;
            case UiSelectionType::studio:
                ready = catalogue->isPlayerUnitsSelectionOk() && catalogue->isEnemyUnitsSelectionOk();
                break;
            default: break;
        }
        if (ready)
            if (auto* b = gameObject().getComponent<engine::Button>()) b->interactable = true;
    }
}

// --- unbalancedSelectionPopUp -----------------------------------------------------------------

void unbalancedSelectionPopUp::awake() {
    // The first popup to claim the instance stays. A later one fails the claim and removes itself,
    // setting the flag before the destroy call so that onDestroy can tell the two cases apart.
    if (instance(world()).claim(*this)) return;
    duplicate_ = true;
    world().destroy(gameObject());
}

void unbalancedSelectionPopUp::onDestroy() {
    // A duplicate leaves no darkened background behind it: the opener gave it one after its creation.
    if (!duplicate_) return;
    // The background is an object of its own, reached through the Popup component, and has to be
    // destroyed separately. The popup that holds the claim returns above and leaves its background
    // alone.
    if (auto* p = gameObject().getComponent<engine::Popup>())
        if (engine::GameObject* bg = p->background()) world().destroy(*bg);
}

}  // namespace game
