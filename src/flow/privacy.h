#pragma once
// Privacy consent: the home screen's check that opens the consent popup for a player who has not
// accepted the policy (homePrivacyObj), and the popup's controls (privacy).

#include <string>

#include "platform/Component.h"
#include "platform/GameObject.h"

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

/// The consent popup's controls.
class privacy : public engine::ComponentImpl<privacy, engine::Behaviour> {
public:
    /// The privacy policy page (an https address; content sets it).
    std::string policyUrl;

    /// Stores "PPA" and saves the store at once.
    void accept();
    /// Deletes "PPA", saves the store and quits; the next start asks again.
    void withdraw();
    /// Quits the app.
    void quitApp();
    /// Opens the policy page through the device (refused unless it is a plain https address).
    void openPP();

    template <class V>
    void fields(V& v) {
        v("policyUrl", policyUrl);
    }
    static void describe(engine::ClassInfo::Builder<privacy>& b);
};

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
