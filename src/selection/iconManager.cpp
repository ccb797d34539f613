/*
 * Copies one troop's icon from the setup record to this object's image, in a single delayed
 * attempt with no retry.
 */
#include "selection/iconManager.h"

#include "platform/World.h"
#include "setup/selectedUnitsDetails.h"
#include "platform/ui/UiElements.h"

namespace game {

void iconManager::describe(engine::ClassInfo::Builder<iconManager>& b) { b.op("setImage", &iconManager::setImage); }

void iconManager::start() { invoke("setImage", kDelay); }

void iconManager::setImage() {
    const selectedUnitsDetails* rec = selectedUnitsDetails::Instance(world()).get();
    auto* img = gameObject().getComponent<engine::Image>();
    if (!rec || !img) return;
    // Any team text other than exactly "player" selects the enemy side.
    const auto& troops = team == "player" ? rec->playerTroops : rec->enemyTroops;
    auto i = static_cast<size_t>(index);
    // A negative index becomes a huge size_t and fails this bound, leaving the sprite unchanged.
    if (i < troops.size() && troops[i]) img->sprite = troops[i]->UnitIcon;
}

}  // namespace game
