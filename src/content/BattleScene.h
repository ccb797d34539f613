#pragma once
// The scene builders. Each makes its scene's objects in a running world (World::registerScene).

#include <cstddef>

#include "platform/World.h"

namespace game {

class GameContent;

/// The battle ("Game"): eight inactive environments, bases, team roots, both deployers, the effect
/// pools, the sound voices, the camera, the line widgets, overlays and pause screen, and the
/// battle manager. Every root is built inactive, wired, then activated in the order the battle
/// manager needs: effects and audio, environments, bases and team roots, camera, UI, battle
/// manager (which picks the environment and reads the setup record), then the deployers, the one
/// of the side that goes first in ties (firstInTies) made and activated first.
void buildBattleScene(engine::World& w, const GameContent& content);

/// Makes every battlefield's navmesh ready in this process's shared meshes (built, or read from
/// the navmesh folder), exactly as a battle on it asks for it: processes forked afterwards find
/// them in memory. Returns how many are ready; a battlefield that cannot be built is reported
/// by the battle that uses it.
size_t prepareBattlefieldNavMeshes(const GameContent& content);

/// The menu ("LevelSelection"): the home screen with the three mode controls, the selection panel
/// (browser, icon rows, costs, add and remove, studio side switch, battlefield choice, inventory
/// cards, play), its popups, the menu sound player and the menu controller, which is activated
/// last.
void buildLevelSelectionScene(engine::World& w, const GameContent& content);

}  // namespace game
