#pragma once
// Asks for the privacy consent on the home screen while none is stored.

#include "platform/Component.h"

namespace game {

/// On the home screen: 0.1 s after it starts, opens its popup opener's popup unless "PPA" is stored.
class homePrivacyObj : public engine::ComponentImpl<homePrivacyObj, engine::Behaviour> {
public:
    static constexpr double kDelay = 0.1;  ///< seconds from the start to the check

    void start() override;
    /// Opens the consent popup when the policy has not been accepted.
    void checkPPA();
    static void describe(engine::ClassInfo::Builder<homePrivacyObj>& b);
};

}  // namespace game
