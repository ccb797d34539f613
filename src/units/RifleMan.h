#pragma once
// A simpler gunman on a fixed quarter-second rhythm, with an optional gun animation.

#include "units/KindUnit.h"

namespace game {

class RifleMan : public engine::ComponentImpl<RifleMan, KindUnit> {
public:
    float maxApprochAttack = 1.0f;
    ObjectRef gunBlast;
    ObjectRef animObj;  ///< its animation component runs only during a shot; may be absent

    template <class V>
    void fields(V& v) {
        Character::fields(v);
        v("maxApprochAttack", maxApprochAttack, engine::Limit::closed(0, 20));  // below minAttackDistance
        v("gunBlast", gunBlast);
        v("animObj", animObj);
    }

    /// The common init, then the decision loop starts (so a deployed rifleman acts at once).
    void init(std::string_view iBaseTag) override;
    engine::Routine stateCoroutine() override;
    void damageEnemy() override;
    void block() override;

protected:
    void classStartUp() override { deactivateOnDeath = gunBlast; }

private:
    void gunAnimation(bool on);
};

}  // namespace game
