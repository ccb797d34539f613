#pragma once
// Strikes every other enemy within its reach with the same blow.

#include "units/MeleeKindUnit.h"

namespace game {

class Hammer : public engine::ComponentImpl<Hammer, MeleeKindUnit> {
public:
    Vec3 savePos{};               ///< the target's position when the swing began
    int64_t targetInstanceID = -1;  ///< the primary target of the current blow, -1 for none

    void init(std::string_view iBaseTag) override;
    /// The area blow.
    void damageEnemy() override;

protected:
    void classStartUp() override;
    void beforeSwing(engine::GameObject& target) override { savePos = target.position(); }
    void blow() override;
};

}  // namespace game
