#include "setup/contextManager.h"

namespace game {

void contextManager::awake() {
    Instance(world()).claim(*this);  // registers only when none is live; a duplicate is left alone
    enemyType = ai;
}

}  // namespace game
