#pragma once
// What the four throwers share: the attack step that puts a projectile where the target stood.
// Artilery and Freezer2 lob theirs from the hand; Pitcher and Freezer place theirs on the spot.

#include "units/RangedUnit.h"

namespace game {

class Thrower : public RangedUnit {
public:
    ObjectRef Projectile;  ///< what the unit puts into the field (template)

    template <class V>
    void fields(V& v) {
        Character::fields(v);
        v("Projectile", Projectile);
        v("maxApprochAttack", maxApprochAttack, engine::Limit::closed(0, 20));  // below minAttackDistance
    }

    using Character::attack;  // the base's blow, beside the throw below
    /// Delivers one projectile to `EnemyPos`.
    void attack(const Vec3& EnemyPos);

protected:
    virtual double windUp() const = 0;
    virtual bool throwsFromHand() const = 0;
    /// Hands the new projectile the enemy side.
    virtual void arm(engine::GameObject& projectile) = 0;
    engine::Routine attackStep() override;
    /// Nearest enemy whose freeze budget is above 0 (the freezers' search).
    void findUnfrozenTarget();
};

}  // namespace game
