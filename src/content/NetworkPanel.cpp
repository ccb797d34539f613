/*
 * Builds the LAN page, a modeSelector that holds plain pointers to the objects involved, and
 * buttons bound to that selector by method name. The page, the NetWorkManager object and both
 * canvases start inactive, so none of them shows until something activates it.
 */
#include "content/NetworkPanel.h"

#include "content/UiBuild.h"
#include "flow/modeSelector.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using namespace game::ui;

// The local-network panel: a host and a join control, each showing its canvas, and the way back.
void buildNetworkPanel(engine::World& w, GameObject& canvas, GameObject& home) {
    GameObject& selector = w.createObject("modeSelector", &canvas);
    auto& m = selector.addComponent<modeSelector>();
    GameObject& lan = hiddenPage(w, "LAN", canvas);
    GameObject& net = w.createObject("NetWorkManager", &canvas);
    net.setActive(false);
    GameObject& title = topBox(w, lan, "Title", {1000, 160}, 200);
    addText(title, {}, 64, Color::white());
    title.addComponent<engine::LocalizedText>().key = "lan_title";
    m.modes = &home;
    m.LAN = &lan;
    m.NetWorkManager = &net;
    labelledButton(w, lan, "Host", {520, 140}, 600, 0, kButton, "lan_host", 52).bind(m, "StartServer");
    labelledButton(w, lan, "Join", {520, 140}, 800, 0, kButton, "lan_join", 52).bind(m, "startClient");
    // The server canvas runs from 1000 to 1120 and the client canvas starts at 1140, so the two
    // never overlap even if both are active.
    for (bool server : {true, false}) {
        GameObject& c = topBox(w, lan, server ? "serverCanvas" : "clientCanvas", {900, 120}, server ? 1000 : 1140);
        addText(c, {}, 38, {0.8f, 0.8f, 0.85f, 1});
        c.addComponent<engine::LocalizedText>().key = server ? "lan_hosting" : "lan_looking";
        c.setActive(false);
        (server ? m.serverCanvas : m.clientCanvas) = &c;
    }
    labelledButton(w, lan, "Back", {400, 120}, 1500, 0, kQuiet, "back").bind(m, "goBackToModeSelection");
    // At x 235 and 440 wide, this control spans 15 to 455 right of the centre line and leaves the
    // left half of its row clear.
    labelledButton(w, home, "Network", {440, 130}, kHelpRowTop, 235, kSecondary, "lan_title", 48).bind(m, "selectLAN");
}

}  // namespace game
