#pragma once
// The kind of a unit model or an icon slot of the selection screen.

#include <cstdint>

#include "platform/Component.h"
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

}  // namespace game
