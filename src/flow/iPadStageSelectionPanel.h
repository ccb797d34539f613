#pragma once
// Tablet layout: rescales and moves the campaign level page's parts.

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace game {

/// On a tablet, rescales and moves the stage selection panel's parts: children 0, 1, 3, 4, 5
/// of its object, `staticObj` and `handObj` (child 2 stays).
class iPadStageSelectionPanel : public engine::ComponentImpl<iPadStageSelectionPanel, engine::Behaviour> {
public:
    engine::ObjectRef staticObj;
    engine::ObjectRef handObj;

    void start() override;

    template <class V>
    void fields(V& v) {
        v("staticObj", staticObj);
        v("handObj", handObj);
    }
};

}  // namespace game
