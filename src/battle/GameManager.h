#pragma once
// The battle scene's controller: keeps one battlefield, places the bases, keeps both sides'
// troop counters and line widgets, ends the battle once and opens the win or lose popup. It also
// halts the game when the app loses focus.

#include <cstdint>
#include <vector>

#include "battle/BattleEvents.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/SingleInstance.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiElements.h"

namespace game {

class Spawner;
class unitSelectionButton;

class GameManager : public engine::ComponentImpl<GameManager, engine::Behaviour> {
public:
    using ObjectRef = engine::ObjectRef;

    static engine::SingleInstance<GameManager>& Instance(engine::World& w) {
        return engine::singleInstanceIn<GameManager>(w);
    }

    std::vector<ObjectRef> destroyOnGameOver;
    ObjectRef enemiesParent;  ///< tag "EnemyParent"
    ObjectRef playerParent;   ///< tag "PlayerParent"
    std::vector<int32_t> playerUnitsCount;
    std::vector<int32_t> enemyUnitsCount;
    ObjectRef enemyUnitsSelectionGroup;
    std::vector<engine::Ref<engine::Text>> playerUnitsCountText;
    std::vector<engine::Ref<engine::Text>> enemyUnitsCountText;
    std::vector<engine::Ref<engine::Button>> playerButtonsSelection;
    std::vector<ObjectRef> animationSelectionObjs;
    std::vector<engine::Ref<unitSelectionButton>> unitSelectionButtons;
    engine::Ref<Spawner> playerAnimationScript;
    bool allPlayerUnitsSpawned = false;
    bool allEnemiesUnitsSpawned = false;
    ObjectRef PlayerBase;
    ObjectRef EnemyBase;
    bool gameOverAlreadyCalled = false;
    ObjectRef winPrefab;   ///< popup template
    ObjectRef losePrefab;  ///< popup template
    ObjectRef envParents;
    ObjectRef TutorialParent;
    ObjectRef Tutorial2;
    ObjectRef SpecialPauseStatus;
    int32_t battleNumber = 0;

    static void describe(engine::ClassInfo::Builder<GameManager>& b);

    void awake() override;
    void onApplicationFocus(bool hasFocus) override { halt(hasFocus); }
    void onApplicationPause(bool paused) override { halt(paused); }

    int32_t getPlayerUnitsCount(int i) const { return playerUnitsCount[static_cast<size_t>(i)]; }
    int32_t getEnemyUnitsCount(int i) const { return enemyUnitsCount[static_cast<size_t>(i)]; }
    void reducePlayerUnitsCount(int i);
    void reduceEnemyUnitsCount(int i);
    void removePlayerUnit(int i);
    void removeEnemyUnit(int i);
    void allUnitsSpawned(bool player);
    bool didIWin(bool player) const;
    void didILose(bool player);
    /// Ends the battle for `winers` by `rule` (reported in the game-over event); later calls do nothing.
    void gameOver(engine::GameObject* winers, engine::GameObject* losers, EndRule rule);
    int32_t getBattleNumber() const { return battleNumber; }
    void halt(bool input);
    void unHalt();
    void stopGame();
    void startTutorial1();
    void WinScene();
    void loseScene();

private:
    void chooseEnvironment();
    void placeBases();
    void trimWidgets();
    void openPopup(const ObjectRef& popupTemplate);
};

}  // namespace game
