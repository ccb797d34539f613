#pragma once
// Enables the play control once the catalogue is complete.

#include "platform/Component.h"

namespace game {

/// Makes its object's button usable once the catalogue's slot arrays are complete.
class playButtonActivation : public engine::ComponentImpl<playButtonActivation, engine::Behaviour> {
public:
    static void describe(engine::ClassInfo::Builder<playButtonActivation>& b);
    void onEnable() override;
    engine::Routine check();
};

}  // namespace game
