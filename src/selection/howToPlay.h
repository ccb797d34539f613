#pragma once
// The home screen's "how to play" control.

#include "platform/Component.h"

namespace game {

/// The home screen's "how to play" control: opens the tutorial pages as a popup (so the back key
/// closes them instead of leaving the app). For a player who has not played the tutorial yet it
/// also parks the second tutorial battle, so that the pages' launch leads through both
/// tutorial battles as the mode controls do.
class howToPlay : public engine::ComponentImpl<howToPlay, engine::Behaviour> {
public:
    /// Opens the pages through the popup opener on this object.
    void open();
    static void describe(engine::ClassInfo::Builder<howToPlay>& b);
};

}  // namespace game
