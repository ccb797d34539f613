#pragma once
// Fights hand to hand and leaves a bomb wherever it dies.

#include "units/MeleeKindUnit.h"

namespace game {

class Kamikazi : public engine::ComponentImpl<Kamikazi, MeleeKindUnit> {
public:
    ObjectRef bomb;  ///< the bomb left at death (template with an ArtileryProjectile)

    template <class V>
    void fields(V& v) {
        Character::fields(v);
        v("bomb", bomb);
    }

    bool isKamikazi() const override { return true; }
    void dropBomb(engine::GameObject* enemyRoot) override;

    double pauseAfterBlow() const override { return 2.0; }

protected:
    void classStartUp() override;
};

}  // namespace game
