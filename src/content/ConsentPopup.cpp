#include "content/ConsentPopup.h"

#include "content/GameContent.h"
#include "content/UiBuild.h"
#include "flow/consentControls.h"
#include "flow/homePrivacyObj.h"
#include "flow/privacy.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupOpener.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using namespace game::ui;

void buildConsentPopup(engine::World& w, const GameContent& content, GameObject& home, GameObject& templates) {
    engine::Popup& popup = popupPanel(w, templates, "consent", {900, 900});
    GameObject& p = popup.gameObject();
    GameObject& title = topBox(w, p, "Title", {840, 120}, 40);
    addText(title, {}, 64, kInk);
    title.addComponent<engine::LocalizedText>().key = "privacy_title";
    GameObject& msg = topBox(w, p, "Message", {800, 240}, 180);
    addText(msg, {}, 44, kInk);
    msg.addComponent<engine::LocalizedText>().key = "privacy_message";
    auto& pr = p.addComponent<privacy>();
    pr.policyUrl = content.links().privacyPolicy;
    engine::Button& accept = labelledButton(w, p, "Accept", {720, 120}, 460, 0, kGo, "accept");
    accept.bind(pr, "accept");
    accept.bind(popup, "close");
    labelledButton(w, p, "PrivacyPolicy", {720, 110}, 610, 0, kButton, "privacy_policy").bind(pr, "openPP");
    engine::Button& quit = labelledButton(w, p, "Quit", {720, 110}, 750, 0, kQuiet, "quit_app");
    quit.bind(pr, "quitApp");
    // The consent is given or the app is left: the back key (which quits from the home screen
    // under the popup anyway) does what Quit does, and never lets the player past unasked.
    popup.backKeyButton = &quit.gameObject();

    GameObject& check = w.createObject("homePrivacyObj", &home);
    check.addComponent<engine::PopupOpener>().popupTemplate = &p;
    check.addComponent<homePrivacyObj>();

    // Withdrawing lives on the home screen: it deletes the consent and quits.
    engine::Button& withdraw = labelledButton(w, home, "WithdrawConsent", {380, 90}, 30, 330, kQuiet, "withdraw", 28);
    auto& wp = withdraw.gameObject().addComponent<privacy>();
    wp.policyUrl = content.links().privacyPolicy;
    withdraw.bind(wp, "withdraw");
    home.addComponent<consentControls>().withdrawControl = &withdraw.gameObject();
}

}  // namespace game
