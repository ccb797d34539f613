#pragma once
// The small behaviours on the selection screen's controls and images: the hold-to-repeat add and
// remove buttons, the kind tag of models and icon slots, the inventory cards, the two-page slider
// of a unit info popup, the army-line icon of the battle, the play-button activation, and the
// marker that keeps the limit popups from stacking.

#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/SingleInstance.h"
#include "platform/ui/UiElements.h"
#include "setup/UnitsData.h"

namespace game {

/// The kind of a unit model or an icon slot, and a model's sort key in the selectable list.
class unitIdentity : public engine::ComponentImpl<unitIdentity, engine::Behaviour> {
public:
    unitIdentification id = unitIdentification::karate;
    int32_t order = 0;
    template <class V>
    void fields(V& v) {
        v("id", id);
        v("order", order);
    }
    static void describe(engine::ClassInfo::Builder<unitIdentity>& b);
    /// In the studio shows the kind in the browser, else opens its info popup.
    void openPopup();
    /// Shows the kind in the browser.
    void goTo();
};

/// Adds (or removes) one unit of the shown kind at once on the press, then every `freq`
/// seconds while the pointer stays down.
class addRemoveUnitButton : public engine::ComponentImpl<addRemoveUnitButton, engine::PointerReceiver> {
public:
    bool isAdd = true;
    float freq = 0.25f;
    template <class V>
    void fields(V& v) {
        v("isAdd", isAdd);
        v("freq", freq);
    }
    static void describe(engine::ClassInfo::Builder<addRemoveUnitButton>& b);
    void onPointerDown() override;
    void onPointerUp() override;
    engine::Routine doIt();
};

/// An inventory card: moves its kind into the selectable list, or opens the kind's info popup.
class inventoryUnitManager : public engine::ComponentImpl<inventoryUnitManager, engine::Behaviour> {
public:
    unitIdentification id = unitIdentification::karate;
    template <class V>
    void fields(V& v) {
        v("id", id);
    }
    static void describe(engine::ClassInfo::Builder<inventoryUnitManager>& b);
    void start() override;
    void openPopupInfo();
    void useWarrior();
    /// The card's use control: the button on child 0 of its child 1, or nullptr.
    engine::Button* useControl() const;
};

/// The two pages of a unit info popup, slid by 2000 reference units.
class unitsPopupInfoSlider : public engine::ComponentImpl<unitsPopupInfoSlider, engine::Behaviour> {
public:
    static constexpr float kPageWidth = 2000;
    static constexpr float kSlideTime = 0.5f;
    int32_t index = 0;
    engine::ObjectRef pageParent;
    template <class V>
    void fields(V& v) {
        v("index", index);
        v("pageParent", pageParent);
    }
    static void describe(engine::ClassInfo::Builder<unitsPopupInfoSlider>& b);
    void leftSwipe();
    void rightSwipe();

private:
    void slide();
};

/// The icon of one army line of the battle, taken from the setup record 0.5 s after start.
class iconManager : public engine::ComponentImpl<iconManager, engine::Behaviour> {
public:
    static constexpr double kDelay = 0.5;
    std::string team = "player";
    int32_t index = 0;
    template <class V>
    void fields(V& v) {
        v("team", team);
        v("index", index);
    }
    static void describe(engine::ClassInfo::Builder<iconManager>& b);
    void start() override;
    void setImage();
};

/// Makes its object's button usable once the catalogue's slot arrays are complete.
class playButtonActivation : public engine::ComponentImpl<playButtonActivation, engine::Behaviour> {
public:
    static void describe(engine::ClassInfo::Builder<playButtonActivation>& b);
    void onEnable() override;
    engine::Routine check();
};

/// Marks the limit and unbalanced error popups: at most one of them lives at a time. A duplicate
/// removes its object and the darkened background it was opened on; it must come before the
/// Popup on its object (the popup goes first otherwise, and its background with it unseen).
class unbalancedSelectionPopUp : public engine::ComponentImpl<unbalancedSelectionPopUp, engine::Behaviour> {
public:
    static engine::SingleInstance<unbalancedSelectionPopUp>& instance(engine::World& w) {
        return engine::singleInstanceIn<unbalancedSelectionPopUp>(w);
    }
    void awake() override;
    void onDestroy() override;

private:
    bool duplicate_ = false;
};

}  // namespace game
