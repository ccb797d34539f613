#pragma once
// Privacy consent: the home screen's check that opens the consent popup for a player who has not
// accepted the policy (homePrivacyObj), and the popup's controls (privacy).

#include <string>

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

}  // namespace game
