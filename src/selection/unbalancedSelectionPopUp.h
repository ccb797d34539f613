#pragma once
// Keeps at most one of the selection screen's error popups open.

#include "platform/Component.h"
#include "platform/SingleInstance.h"

namespace game {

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
