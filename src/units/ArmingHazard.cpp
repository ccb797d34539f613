/*
 * Starts both of a hazard's timers, counted from the same moment.
 */
#include "units/ArmingHazard.h"

#include "platform/World.h"

namespace game {

void ArmingHazard::scheduleArming() {
    world().destroy(gameObject(), destroyAfter);
    invoke("enableTrigger", enableTriggerTime);
}

}  // namespace game
