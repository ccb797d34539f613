#pragma once
// An inventory card of the selection screen.

#include "platform/Component.h"
#include "platform/ui/Button.h"
#include "setup/UnitsData.h"

namespace game {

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

}  // namespace game
