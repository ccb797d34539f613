#pragma once
// The home screen controls that exist only once the privacy policy is accepted.

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace game {

/// Shows the consent controls that only make sense once the policy has been accepted (the way
/// to withdraw) exactly while "PPA" is stored: a player who has not accepted has nothing to
/// withdraw. Sits on an object that stays active while the controls show (the home screen).
class consentControls : public engine::ComponentImpl<consentControls, engine::Behaviour> {
public:
    engine::ObjectRef withdrawControl;

    template <class V>
    void fields(V& v) {
        v("withdrawControl", withdrawControl);
    }
    void onEnable() override { follow(); }
    /// Follows an accept (the popup over the screen) or a change from outside at once.
    void update() override { follow(); }

private:
    void follow();
};

}  // namespace game
