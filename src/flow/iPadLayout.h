#pragma once
// Tablet layout: behaviours that rescale and move parts of the screens, once, when the device
// model text names a tablet of the "iPad" line (the test is case-sensitive).

#include <string_view>

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace game {

/// Whether the device model text names a tablet ("iPad" anywhere in it, case-sensitive).
bool isTabletModel(std::string_view model);

/// Tablet-only decoration: removes its own object on any other device.
class iPadGameScene : public engine::ComponentImpl<iPadGameScene, engine::Behaviour> {
public:
    void start() override;
};

/// On a tablet its rectangle's scale becomes (0.75, 0.75, 1).
class iPadButtonSelection : public engine::ComponentImpl<iPadButtonSelection, engine::Behaviour> {
public:
    void start() override;
};

/// On a tablet its rectangle's scale becomes (1, 0.9, 1).
class iPadLandingPage : public engine::ComponentImpl<iPadLandingPage, engine::Behaviour> {
public:
    void start() override;
};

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
