#include "selection/unbalancedSelectionPopUp.h"

#include "platform/World.h"
#include "platform/ui/Popup.h"

namespace game {

void unbalancedSelectionPopUp::awake() {
    if (instance(world()).claim(*this)) return;
    duplicate_ = true;
    world().destroy(gameObject());
}

void unbalancedSelectionPopUp::onDestroy() {
    // A duplicate leaves no darkened background behind it: the opener gave it one after its creation.
    if (!duplicate_) return;
    if (auto* p = gameObject().getComponent<engine::Popup>())
        if (engine::GameObject* bg = p->background()) world().destroy(*bg);
}

}  // namespace game
