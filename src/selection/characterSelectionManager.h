#pragma once
// The selection screen: the browser of unit models, the player's (and in the studio the enemy's)
// army lines as icon rows with counts and costs, the campaign and studio rules for adding and
// removing units, the unit info popups, and the launch.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/SingleInstance.h"
#include "platform/Sprite.h"
#include "platform/ui/UiElements.h"
#include "setup/UnitsData.h"
#include "setup/unitSave.h"

namespace game {

class characterSelectionManager : public engine::ComponentImpl<characterSelectionManager, engine::Behaviour>,
                                  public LaunchSelection {
public:
    /// The unit info popup of one kind.
    struct infoPopUpData {
        unitIdentification id = unitIdentification::karate;
        engine::ObjectRef popup;
    };

    // Campaign limits.
    static constexpr int kMaxLines = 5;
    static constexpr int kMaxUnits = 40;
    static constexpr int32_t kMaxLineCost = 4000;
    static constexpr int kLinesToLaunch = 3;
    // Timings of the screen, seconds.
    static constexpr double kDemoPeriod = 20;
    static constexpr double kTitleDelay = 0.15;
    static constexpr double kRedTextTime = 0.5;

    static engine::SingleInstance<characterSelectionManager>& Instance(engine::World& w) {
        return engine::singleInstanceIn<characterSelectionManager>(w);
    }

    engine::ObjectRef activeUnits;    ///< parent of the selectable list; only the shown model is active
    engine::ObjectRef inActiveUnits;  ///< parent of the inventory models (kept inactive)
    engine::ObjectRef previousUnitButton, nextUnitButton;
    engine::ObjectRef uiTutorial;     ///< the tutorial overlay
    engine::ObjectRef tutorialSteps;  ///< parent of the step hints
    engine::ObjectRef playerSelectedUnitsIconsParent;
    engine::ObjectRef enemySelectedUnitsIconsParent;
    int32_t characterSelectionIndex = 0;
    std::vector<infoPopUpData> popupData;
    engine::ObjectRef campaignRecPopUp;
    engine::Ref<engine::Text> battleNumberText;
    engine::Ref<engine::Text> currentUnitTmpInventoryCount;
    engine::Ref<engine::Text> enemyTroopsCost;
    engine::Ref<engine::Text> playerTroopsCostText;
    int32_t playerTroopsCost = 0;
    int32_t studioEnemyTroopsCost = 0;
    int32_t playerTroopsCount = 0;
    std::vector<unitSave> selectedUnits;
    std::vector<unitSave> studioEnemySelectedUnits;
    std::vector<engine::ObjectRef> shakewhenNotAllowed;
    engine::ObjectRef sameSelectionErrorPrefab, incompleteSelectionErrorPrefab, unbalancedSelectionErrorPrefab,
        errorLimitReached;
    engine::ObjectRef TitleTextsParent;
    engine::ObjectRef studioSelectionBtn;
    engine::Sprite studiobtnoff, studiobtnon;
    bool selectingForPlayer = true;
    engine::ObjectRef locationButton;
    bool campaignTitleSet = false;
    /// The "Last army" control: shown while an army is kept for this battle (the campaign's
    /// battle number, or any studio army).
    engine::ObjectRef refillButton;

    template <class V>
    void fields(V& v) {
        v("activeUnits", activeUnits);
        v("inActiveUnits", inActiveUnits);
        v("previousUnitButton", previousUnitButton);
        v("nextUnitButton", nextUnitButton);
        v("uiTutorial", uiTutorial);
        v("tutorialSteps", tutorialSteps);
        v("playerSelectedUnitsIconsParent", playerSelectedUnitsIconsParent);
        v("enemySelectedUnitsIconsParent", enemySelectedUnitsIconsParent);
        v("characterSelectionIndex", characterSelectionIndex);
        for (infoPopUpData& d : popupData) v("popupData.popup", d.popup);
        v("campaignRecPopUp", campaignRecPopUp);
        v("battleNumberText", battleNumberText);
        v("currentUnitTmpInventoryCount", currentUnitTmpInventoryCount);
        v("enemyTroopsCost", enemyTroopsCost);
        v("playerTroopsCostText", playerTroopsCostText);
        v("shakewhenNotAllowed", shakewhenNotAllowed);
        v("sameSelectionErrorPrefab", sameSelectionErrorPrefab);
        v("incompleteSelectionErrorPrefab", incompleteSelectionErrorPrefab);
        v("unbalancedSelectionErrorPrefab", unbalancedSelectionErrorPrefab);
        v("errorLimitReached", errorLimitReached);
        v("TitleTextsParent", TitleTextsParent);
        v("studioSelectionBtn", studioSelectionBtn);
        v("locationButton", locationButton);
        v("refillButton", refillButton);
    }
    static void describe(engine::ClassInfo::Builder<characterSelectionManager>& b);

    /// Registers itself; a later duplicate removes its own object.
    void awake() override;
    /// The set-up, each time the panel becomes active.
    void onEnable() override;
    void onDisable() override;

    // Browsing.
    void nextUnit();
    void previousUnit();
    void goToUnitByID(unitIdentification id);
    void AttackingDemo();
    // Prices and title.
    void displayUnitPrice(unitIdentification id);
    void updateCampaignTitle();
    // Info popups.
    void openUnitInfoPopup();
    void openSpecificUnitInfoPopup(unitIdentification id);
    // The selectable list.
    bool isUnitInSelectableList(unitIdentification id) const;
    void addUnitToSelectableList(unitIdentification id);
    // Adding and removing one unit of the shown kind, by the rules of the mode.
    void addOneSelectedUnit();
    void removeOneSelectedUnit();
    void addOneSelectedUnitForEndlessAndCampaign();
    void removeOneSelectedPlayerUnit();
    void addOneSelectedUnitForPlayerInStudio();
    void addOneSelectedUnitForEnemyInStudio();
    void removeOneSelectedEnemyUnit();
    // The studio side switch.
    void selectPlayerInStudio();
    void selectEnemyInStudio();
    // Icon rows.
    void activatePlayerSelectedUnitsIcon(unitIdentification id);
    void activateEnemySelectedUnitsIcon(unitIdentification id);
    void deactivatePlayerSelectedUnitsIcon(int index);
    void deactivateEnemySelectedUnitsIcon(int index);
    void updateUnitSelectionNumberText(int32_t count);
    void updateEnemyUnitSelectionNumberText(int32_t count);
    void turnTextRed();
    void turnTextWhite();
    // The first-run demonstration and its overlay controls.
    engine::Routine selectionTutorial();
    void uiTutorial2();
    void uiTutorial3();
    // Launch.
    void PlayGame();
    bool checkSelection();
    /// Fills in the last army taken into this battle (both sides and the battlefield in the
    /// studio), unit by unit through the add rules of the mode, each refusal with its own
    /// feedback; a kind not in the browser is refused with the error cue and a note naming it.
    /// The army on the screen is emptied first.
    void refillLastArmy();

    // What launch preparation reads.
    int getPlayerUnitCount() const override { return static_cast<int>(selectedUnits.size()); }
    unitIdentification getPlayerUnitIdAt(int index) const override { return selectedUnits[static_cast<size_t>(index)].id; }
    int32_t getPlayerUnitCountAt(int index) const override { return selectedUnits[static_cast<size_t>(index)].count; }
    std::vector<unitSave>& studioEnemyLines() override { return studioEnemySelectedUnits; }

    /// The kind of the shown model (karate when the list is empty).
    unitIdentification shownKind() const;
    /// The shown model, or nullptr.
    engine::GameObject* shownModel() const;

private:
    void showModel(int index);
    void addCue();
    void emptyArmy(bool player);
    void keepLaunchedArmy();
    std::string kindLabel(unitIdentification id) const;
    bool refilling_ = false;  // a refill plays one add cue for all its units
    void costRefusal();
    void guardedErrorPopup(const engine::ObjectRef& popupTemplate);
    void explain(const char* key, const std::string& arg);
    void openPopup(const engine::ObjectRef& popupTemplate);
    void setCostText(engine::Ref<engine::Text>& text, int32_t cost);
    // One more unit of the shown kind for one side of the studio's armies.
    void addOneInStudio(bool player);
    // One unit fewer of the shown kind for one side (the player's in every mode).
    void removeOne(bool player);
    bool checkCampaignSelection();
    bool checkStudioSelection();
    static void emptySlot(engine::GameObject& slot, bool playerRow);
    static void fillSlot(engine::GameObject& slot, bool playerRow, unitIdentification id, const std::string& count);
};

}  // namespace game
