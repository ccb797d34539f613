#pragma once
// A battle-end popup closed by the back key takes the player home.

#include "platform/Component.h"

namespace game {

/// On a battle-end popup: the back key closes popups, and a closed battle-end popup would leave
/// the player on a finished battle with nothing left to press. Once the popup closes, this
/// performs the scene transition of its "Home" control (unless another control's is under way).
class battleEndPopupBackKey : public engine::ComponentImpl<battleEndPopupBackKey, engine::Behaviour> {
public:
    void update() override;

private:
    bool done_ = false;
};

}  // namespace game
