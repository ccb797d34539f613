#pragma once

#include "platform/Component.h"
#include "units/Hazard.h"

namespace game {

/// A hazard that goes off a while after it lands (a shell, a gas ball): its trigger volume wakes
/// `enableTriggerTime` seconds in, through the class's op "enableTrigger", and the object is gone
/// `destroyAfter` seconds in, so the first must be below the second (the loader holds content to it).
class ArmingHazard : public Hazard {
public:
    float destroyAfter = 1.5f;
    float enableTriggerTime = 0.5f;

protected:
    /// The two timing values with their limits, for the class's field list.
    template <class V>
    void armingFields(V& v) {
        using engine::Limit;
        v("destroyAfter", destroyAfter, Limit::positive(60));             // seconds
        v("enableTriggerTime", enableTriggerTime, Limit::closed(0, 60));  // seconds, below destroyAfter
    }
    /// From start(): schedules the object's end and its trigger's waking.
    void scheduleArming();
};

}  // namespace game
