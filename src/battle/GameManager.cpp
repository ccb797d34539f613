/*
 * Carries a battle from its setup record to its result. awake picks the battlefield, moves the
 * bases, copies the unit counts and trims the widgets to match. During play, deployment lowers the
 * counts and allUnitsSpawned marks a side as finished, after which an empty team root means
 * defeat. Units report through didIWin and didILose, both of which lead to gameOver; that runs
 * once, settles every remaining unit and schedules the win or lose popup. Pausing works through
 * the world's time scale.
 */
#include "battle/GameManager.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <string>

#include "battle/BattleEvents.h"
#include "battle/BattleStats.h"
#include "battle/BattleView.h"
#include "battle/Character.h"
#include "battle/Spawner.h"
#include "battle/unitSelectionButton.h"
#include "flow/SavedKeys.h"
#include "platform/Animation.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupOpener.h"
#include "setup/selectedUnitsDetails.h"
#include "battle/GlobalAudioManager.h"

namespace game {

using engine::GameObject;

namespace {
// An index outside the list is ignored, because the lists kept per unit line can differ in length.
template <class T>
void eraseAt(std::vector<T>& v, int i) {
    if (i >= 0 && static_cast<size_t>(i) < v.size()) v.erase(v.begin() + i);
}
void showCount(const engine::Ref<engine::Text>& t, int32_t n) {
    if (engine::Text* text = t.get()) text->text = std::to_string(n);
}
}  // namespace

// invoke and cancelInvoke use these strings, so they must match the names given there.
void GameManager::describe(engine::ClassInfo::Builder<GameManager>& b) {
    b.op("stopGame", &GameManager::stopGame)
        .op("WinScene", &GameManager::WinScene)
        .op("loseScene", &GameManager::loseScene)
        .op("unHalt", &GameManager::unHalt)
        .op("startTutorial1", &GameManager::startTutorial1);
}

// --- start of the battle --------------------------------------------------------------------

void GameManager::awake() {
    // A second manager removes itself before the reset below, which would otherwise wipe the
    // record of the battle in progress.
    if (!Instance(world()).claim(*this)) {
        world().destroy(*this);
        return;
    }
    BattleStats::of(world()).reset();
    selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world()).get();
    if (!rec) return;  // a battle scene needs its setup record
    // Stands for the campaign only: location 9 gives environment 1, location 8 gives 0.
    // chooseEnvironment replaces it in the other modes, with 0 for the tutorial and the location
    // less one elsewhere, so location 3 gives 2.
    battleNumber = rec->locationIndex % 8;
    chooseEnvironment();
    gameOverAlreadyCalled = false;
    // Follows chooseEnvironment because the place holders are found by tag, and the environments
    // have been sorted out by then.
    placeBases();
    // Copies: deployment lowers these numbers and leaves the setup record as it was chosen.
    playerUnitsCount = rec->PlayerSelectedUnitsCount;
    enemyUnitsCount = rec->EnemySelectedUnitsCount;
    for (size_t i = 0; i < playerUnitsCount.size() && i < playerUnitsCountText.size(); ++i)
        showCount(playerUnitsCountText[i], playerUnitsCount[i]);
    for (size_t i = 0; i < enemyUnitsCount.size() && i < enemyUnitsCountText.size(); ++i)
        showCount(enemyUnitsCountText[i], enemyUnitsCount[i]);
    // Needs the counts above, whose lengths decide how many widgets remain.
    trimWidgets();
    BattleView::of(world()).battleStarted(*this);
}

void GameManager::chooseEnvironment() {
    // Dereferenced without a test, so the caller must have made sure that a record exists, as
    // awake does.
    selectedUnitsDetails& rec = *selectedUnitsDetails::Instance(world()).get();
    engine::PreferencesStore& prefs = world().preferences();
    if (rec.gameMode == UiState::tutorial) {
        auto showOverlay = [&](const ObjectRef& overlay, const char* key) {
            if (GameObject* o = overlay.get()) o->setActive(true);
            // The key is stored as soon as the page is shown, so each page appears once across
            // battles. The battle freezes a second later through stopGame.
            prefs.setInt(key, 1);
            prefs.save();
            invoke("stopGame", 1.0);
        };
        // One page at most per battle: the second waits for a later tutorial battle, and is held
        // back while enemyTroops2 is set.
        if (!prefs.hasKey(SavedKeys::TutorialPlayed))
            showOverlay(TutorialParent, SavedKeys::TutorialPlayed);
        else if (!prefs.hasKey(SavedKeys::Tutorial2Played) && !rec.enemyTroops2)
            showOverlay(Tutorial2, SavedKeys::Tutorial2Played);
        battleNumber = 0;
    } else {
        if (rec.gameMode != UiState::campaign) battleNumber = rec.locationIndex - 1;
        for (const ObjectRef* overlay : {&TutorialParent, &Tutorial2})
            if (GameObject* o = overlay->get()) world().destroy(*o);
    }
    GameObject* envs = envParents.get();
    if (!envs) return;
    // A location that names no battlefield (a record left over from another mode, say) would leave
    // every environment destroyed and the battle in a void: it is refused, and the battle is fought
    // on the first battlefield instead.
    const auto count = static_cast<int32_t>(envs->childCount());
    if (count > 0 && (battleNumber < 0 || battleNumber >= count)) {
        std::cerr << "battle: location " << rec.locationIndex << " names no battlefield (environment "
                  << battleNumber << " of " << count << "); fought on environment 0\n";
        battleNumber = 0;
    }
    if (GameObject* env = envs->child(static_cast<size_t>(battleNumber))) env->setActive(true);
    for (size_t i = 0; i < envs->childCount(); ++i)
        if (static_cast<int32_t>(i) != battleNumber) world().destroy(*envs->child(i));
}

void GameManager::placeBases() {
    auto place = [&](const ObjectRef& base, const char* holderTag) {
        GameObject* b = base.get();
        GameObject* holder = world().findWithTag(holderTag);
        if (!b || !holder) return;
        engine::Vec3 p = holder->position();
        // Only the holder's x and z are taken; the base stands at height 0 whatever the holder's
        // own height.
        b->setPosition({p.x, 0, p.z});
    };
    place(PlayerBase, "PlayerBasePlaceHolder");
    place(EnemyBase, "EnemyBasePlaceHolder");
}

void GameManager::trimWidgets() {
    size_t n = enemyUnitsCount.size();
    // One widget is kept even when there are no lines. With 2 lines the loop removes children 4, 3
    // and 2; it runs downward so that a removal cannot shift those still to come, and the lower
    // bound of 1 keeps the unsigned index from wrapping.
    size_t keepEnemy = n < 1 ? 1 : n;
    if (GameObject* group = enemyUnitsSelectionGroup.get())
        for (size_t k = 4; k >= keepEnemy && k >= 1; --k)
            if (GameObject* w = group->child(k)) world().destroy(*w);
    if (enemyUnitsCountText.size() > keepEnemy) enemyUnitsCountText.resize(keepEnemy);

    size_t m = playerUnitsCount.size();
    size_t keepPlayer = m < 1 ? 1 : m;
    for (size_t k = keepPlayer; k <= 4 && k < animationSelectionObjs.size(); ++k) {
        GameObject* anim = animationSelectionObjs[k].get();
        GameObject* parent = anim ? anim->parent() : nullptr;
        // The list holds the animation objects, while the widget to remove is two levels above
        // each of them.
        if (GameObject* widget = parent ? parent->parent() : nullptr) world().destroy(*widget);
    }
    if (animationSelectionObjs.size() > keepPlayer) animationSelectionObjs.resize(keepPlayer);
}

// --- deployment ---------------------------------------------------------------------------------

void GameManager::reducePlayerUnitsCount(int i) {
    // The index is not checked against the counts, so the caller must pass an existing line.
    auto idx = static_cast<size_t>(i);
    if (playerUnitsCount[idx] <= 0) return;
    --playerUnitsCount[idx];
    if (idx < playerUnitsCountText.size()) showCount(playerUnitsCountText[idx], playerUnitsCount[idx]);
    if (playerUnitsCount[idx] != 0) return;
    if (idx < playerButtonsSelection.size()) {
        if (engine::Button* b = playerButtonsSelection[idx].get()) b->interactable = false;
        eraseAt(playerButtonsSelection, i);
    }
    if (idx < animationSelectionObjs.size()) {
        if (GameObject* a = animationSelectionObjs[idx].get()) world().destroy(*a);
        eraseAt(animationSelectionObjs, i);
    }
    if (Spawner* sp = playerAnimationScript.get()) {
        eraseAt(sp->images, i);
        eraseAt(sp->fullCycleTime, i);
    }
}

void GameManager::reduceEnemyUnitsCount(int i) {
    auto idx = static_cast<size_t>(i);
    if (enemyUnitsCount[idx] <= 0) return;
    --enemyUnitsCount[idx];
    if (idx < enemyUnitsCountText.size()) showCount(enemyUnitsCountText[idx], enemyUnitsCount[idx]);
}

void GameManager::removePlayerUnit(int i) {
    eraseAt(playerUnitsCount, i);
    eraseAt(playerUnitsCountText, i);
    eraseAt(unitSelectionButtons, i);
    // Each button carries its own line number, so those behind the removed one are renumbered;
    // otherwise they would point one line too far.
    for (size_t k = 0; k < unitSelectionButtons.size(); ++k)
        if (unitSelectionButton* b = unitSelectionButtons[k].get()) b->index = static_cast<int32_t>(k);
    BattleEvents::report(world(), {.kind = BattleEvent::Kind::line_removed, .player = true, .line = i});
}

void GameManager::removeEnemyUnit(int i) {
    eraseAt(enemyUnitsCount, i);
    eraseAt(enemyUnitsCountText, i);
    BattleEvents::report(world(), {.kind = BattleEvent::Kind::line_removed, .player = false, .line = i});
}

// Until this is set, an empty team root may only mean that units are still to come, so neither
// didIWin nor didILose treats it as an end.
void GameManager::allUnitsSpawned(bool player) { (player ? allPlayerUnitsSpawned : allEnemiesUnitsSpawned) = true; }

// --- end of the battle -------------------------------------------------------------------------

bool GameManager::didIWin(bool player) const {
    // Looks at the opposing side: its root must exist and be empty, and its deployment must be
    // finished. It only answers; the caller ends the battle.
    const GameObject* other = (player ? enemiesParent : playerParent).get();
    bool spawned = player ? allEnemiesUnitsSpawned : allPlayerUnitsSpawned;
    return spawned && other && other->childCount() == 0;
}

// The same test turned on the side's own root, but here a defeat ends the battle directly. Units
// call it after leaving their root, so the last one finds it empty.
void GameManager::didILose(bool player) {
    GameObject* own = (player ? playerParent : enemiesParent).get();
    bool spawned = player ? allPlayerUnitsSpawned : allEnemiesUnitsSpawned;
    if (!spawned || !own || own->childCount() != 0) return;
    if (player)
        gameOver(enemiesParent.get(), playerParent.get(), EndRule::deployedAndEmpty);
    else
        gameOver(playerParent.get(), enemiesParent.get(), EndRule::deployedAndEmpty);
}

void GameManager::gameOver(GameObject* winers, GameObject* losers, EndRule rule) {
    // Also stops re-entry: killing the losers below can burst a unit, whose Die calls didILose and
    // so comes back here.
    if (gameOverAlreadyCalled) return;
    gameOverAlreadyCalled = true;
    // Gone at once, not at the end of the frame: a battle that ends in a physics step (a hazard's
    // last victim) would otherwise let a deployer that is listed here deploy in the same frame.
    for (auto& r : destroyOnGameOver)
        if (GameObject* g = r.get()) {
            g->setActive(false);
            world().destroy(*g);
        }
    // No winning root counts as a win for the enemy.
    bool playerWon = winers && winers == playerParent.get();
    BattleEvents::report(world(), {.kind = BattleEvent::Kind::game_over, .player = playerWon, .rule = rule});
    BattleStats::of(world()).battleOver(playerWon);
    if (winers) {
        std::vector<ObjectRef> units(winers->children().begin(), winers->children().end());
        for (auto& u : units)
            if (Character* c = Character::of(u.get())) c->Win();
    }
    if (losers) {
        // Die takes each unit off this root, which would upset a loop over the live list, so the
        // units are copied as references first.
        std::vector<ObjectRef> units(losers->children().begin(), losers->children().end());
        for (auto& u : units)
            if (Character* c = Character::of(u.get())) c->Die();
    }
    auto* audio = GlobalAudioManager::Instance(world()).get();
    if (playerWon) {
        if (audio) audio->playWinSound();
        invoke("WinScene", 2.5);
    } else {
        if (audio) audio->playLoseSound();
        invoke("loseScene", 2.5);
    }
}

void GameManager::openPopup(const ObjectRef& popupTemplate) {
    auto* opener = gameObject().getComponent<engine::PopupOpener>();
    // The opener is added on first need and reused afterwards. An empty template is still stored,
    // but nothing is opened.
    if (!opener) opener = &gameObject().addComponent<engine::PopupOpener>();
    opener->popupTemplate = popupTemplate;
    if (popupTemplate) opener->open();
}

void GameManager::WinScene() {
    openPopup(winPrefab);
    BattleEvents::report(world(), {.kind = BattleEvent::Kind::popup, .flag = true});
    selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world()).get();
    // Outside the campaign a win shows its popup and saves nothing.
    if (!rec || rec->gameMode != UiState::campaign) return;
    engine::PreferencesStore& prefs = world().preferences();
    // The next battle; a number already at the top of its range stays there rather than wrap.
    const int32_t won = rec->locationIndex;
    // Winning location 7 stores 8. A pending replay number is dropped along with it.
    prefs.setInt(SavedKeys::battleNumber, won < std::numeric_limits<int32_t>::max() ? won + 1 : won);
    if (prefs.hasKey(SavedKeys::ReplayNumber)) prefs.deleteKey(SavedKeys::ReplayNumber);
    prefs.save();
}

void GameManager::loseScene() {
    openPopup(losePrefab);
    BattleEvents::report(world(), {.kind = BattleEvent::Kind::popup, .flag = false});
}

// --- halting -------------------------------------------------------------------------------------

void GameManager::halt(bool input) {
    // Does nothing while `input` is true, and leaves the clock running once the battle is over.
    if (input || gameOverAlreadyCalled) return;
    // An object tagged as the pause popup keeps the special status hidden, but time stops either
    // way.
    if (!world().findWithTag("pausePopUp"))
        if (GameObject* p = SpecialPauseStatus.get()) p->setActive(true);
    world().setTimeScale(0);
}

void GameManager::unHalt() {
    if (GameObject* p = SpecialPauseStatus.get()) p->setActive(false);
    // Sets normal speed outright, which also ends a freeze made by stopGame.
    world().setTimeScale(1);
}

void GameManager::stopGame() { world().setTimeScale(0); }

void GameManager::startTutorial1() {
    // The page's freeze may still be due (Start pressed in its first second): it must not come
    // after the page has gone.
    cancelInvoke("stopGame");
    world().setTimeScale(1);
    // Both pages go, whichever was shown; one already gone is skipped.
    for (const ObjectRef* overlay : {&TutorialParent, &Tutorial2})
        if (GameObject* o = overlay->get()) world().destroy(*o);
}

}  // namespace game
