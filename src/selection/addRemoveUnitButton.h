#pragma once
// The selection screen's add and remove controls, repeating while held.

#include "platform/Component.h"
#include "platform/ui/PointerReceiver.h"

namespace game {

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

}  // namespace game
