#pragma once
// The enemy side's deployer: cycles through its lines by itself and, when a player unit stands
// in its danger zone while the enemy is outnumbered, switches to its first line for one unit.

#include <functional>

#include "battle/Spawner.h"
#include "platform/Routine.h"

namespace game {

class AI : public engine::ComponentImpl<AI, Spawner> {
public:
    using ZoneTest = std::function<bool(float x, float z)>;

    ObjectRef parentEnemy;  ///< the player's team root
    bool alert = false;
    int32_t savedIndex = 0;
    ZoneTest myDelegate;  ///< none until 4 seconds after start

    static void describe(engine::ClassInfo::Builder<AI>& b);

    void start() override;
    void update() override;

    void setTheDelegate();
    void decideWhoIsNext();
    engine::Routine alertCheck();

    /// The zone test for a battlefield position.
    static ZoneTest zoneFor(int battleNumber);
    static bool zero_delegate(float x, float z) { return x > 2 && z < -1; }
    static bool one_two_six_delegate(float, float z) { return z > 0; }
    static bool three_delegate(float x, float) { return x < 0; }
    static bool four_delegate(float, float z) { return z > -1; }
    static bool five_delegate(float, float z) { return z > 1.5f; }
    static bool seven_delegate(float x, float z) { return x > 0 && z > -7; }
};

}  // namespace game
