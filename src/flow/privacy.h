#pragma once
// Privacy consent: the home screen's check that opens the consent popup for a player who has not
// accepted the policy (homePrivacyObj), and the popup's controls (privacy).

#include <string>

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace game {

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
