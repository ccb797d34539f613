#pragma once
// Fights hand to hand and stops every AttackFreq seconds to lay a mine at its feet.

#include "platform/Rendering.h"
#include "units/MeleeKindUnit.h"

namespace game {

class LandMiner : public engine::ComponentImpl<LandMiner, MeleeKindUnit> {
public:
    float latTimeYouMadeAMine = 0;  ///< game time of the last mine (start-up time before the first)
    float atackFreq2 = 0.9f;        ///< pause after each blow
    ObjectRef Mine;                 ///< the mine (template with a LandMine)
    engine::Material mat;           ///< the marker material its mines carry

    template <class V>
    void fields(V& v) {
        Character::fields(v);
        v("atackFreq2", atackFreq2, engine::Limit::closed(0, 60));  // seconds
        v("Mine", Mine);
    }

    void init(std::string_view iBaseTag) override;

    double pauseAfterBlow() const override { return atackFreq2; }

protected:
    void classStartUp() override;
    engine::Routine passStep() override;
    bool mayStrike(const Character& target) const override { return !target.dead; }
};

}  // namespace game
