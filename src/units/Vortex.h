#pragma once
// Opens a hole under its target that swallows every enemy that stands or steps in it.

#include "units/RangedUnit.h"

namespace game {

class Vortex : public engine::ComponentImpl<Vortex, RangedUnit> {
public:
    ObjectRef vortexHole;  ///< template with a VortexHole

    template <class V>
    void fields(V& v) {
        Character::fields(v);
        v("vortexHole", vortexHole);
    }

    /// The cast on the current target.
    void attack() override;

protected:
    bool hasInnerLimit() const override { return false; }
    engine::Routine attackStep() override;
};

}  // namespace game
