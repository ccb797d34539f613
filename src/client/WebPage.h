#pragma once
// The web page's hold on the game, in the web build only (elsewhere these do nothing):
// - the phone's back gesture or key: the page keeps an entry of its own in the browser's history,
//   and going back from it (web/page.js) is the game's back key (Input.h's backKeyEvent);
// - the data folder (preferences, language, battle history, built navmeshes) lives in the
//   browser's storage: web/page.js loads it before the game starts, and every file the game
//   replaces (engine::replaceFileAtomically) has the page copy the folder back. A copy that fails
//   leaves the storage with the files of the last copy that succeeded, whole, as a failed save
//   leaves the old file on a disk; the page says so in one line and the next save tries again;
// - for the browser tests: the scene and popups on show, and where a named element is.

#include <string>

namespace engine {
class GameObject;
class World;
}

namespace client {

/// Has every replaced file reach the browser's storage. Call once, before anything is saved.
void installWebPage();
/// The world the page's probes answer about (nullptr: none).
void showWebPageWorld(engine::World* world);
/// The element on show that `name` names, as the browser tests tap it: an object of that name
/// (or a path of names, "PlayerSlot0/Count" for the Count under PlayerSlot0) or whose button
/// runs the operation `name` (as a play script's press names a control), active and with a place
/// on the screen; of several, the first that a tap at its middle reaches, else the first. Nullptr
/// for none.
engine::GameObject* shownElement(engine::World& world, const std::string& name);
/// Whether a tap at the middle of `g` reaches it: `g` is active, and the pointer's handler for the
/// topmost element there (UiService's rule) is `g`, not a popup or a fader over it.
bool tapReaches(engine::World& world, engine::GameObject& g);
/// Tells the page how a run of steps ended (its exit status, returned), as a process's exit
/// status tells a shell.
int webPageDone(int status);

}  // namespace client
