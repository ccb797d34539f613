#pragma once
// The test context of battles: a running world with the shipped content (the catalogue and setup
// record installed, the scenes registered, the battle built by the game's own scene builder),
// preferences in memory, a seeded generator and a recorder of battle events whose contract is
// checked when the context goes. Fill the setup record with setUp(), then loadBattle().

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleEvents.h"
#include "common/BattleRecorder.h"
#include "common/Clock.h"
#include "common/ShippedContent.h"
#include "content/GameContent.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"
#include "setup/UnitsData.h"
#include "setup/selectedUnitsDetails.h"

namespace testctx {

using game::unitIdentification;

/// One army line: a kind and how many units.
struct Line {
    unitIdentification kind;
    int32_t count;
};

struct BattleContext {
    const game::GameContent& content = shippedContent();
    engine::World world;
    engine::PreferencesStore prefs = engine::PreferencesStore::inMemory();
    BattleRecorder recorder;
    std::vector<game::BattleEvent>& events = recorder.events;
    ContractCheck contract{recorder};

    explicit BattleContext(uint64_t seed = 7) {
        world.setPreferences(&prefs);
        world.random().seed(seed);
        recorder.listen(world);
        content.installCatalogue(world);
        content.registerScenes(world);
    }

    game::UnitsData& catalogue() const { return *game::UnitsData::Instance.get(); }
    game::selectedUnitsDetails& record() const { return *game::selectedUnitsDetails::Instance.get(); }

    /// Writes a battle into the setup record, as launch preparation would.
    void setUp(game::UiState mode, int location, const std::vector<Line>& player, const std::vector<Line>& enemy) {
        game::selectedUnitsDetails& rec = record();
        rec.gameMode = mode;
        rec.locationIndex = location;
        rec.playerTroops.clear();
        rec.PlayerSelectedUnitsCount.clear();
        rec.enemyTroops.clear();
        rec.EnemySelectedUnitsCount.clear();
        for (const Line& l : player) {
            rec.playerTroops.push_back(catalogue().findData(l.kind));
            rec.PlayerSelectedUnitsCount.push_back(l.count);
        }
        for (const Line& l : enemy) {
            rec.enemyTroops.push_back(catalogue().findData(l.kind));
            rec.EnemySelectedUnitsCount.push_back(l.count);
        }
    }
    void loadBattle() { world.loadSceneNow("Game"); }

    void step(int frames = 1) { stepFrames(world, frames); }
    void run(double seconds) { runFor(world, seconds); }
    /// Steps until the battle ends or `maxSeconds` of game time have passed; true when it ended.
    bool runUntilGameOver(double maxSeconds) {
        const double end = world.time().time + maxSeconds;
        while (world.time().time < end && count(game::BattleEvent::Kind::game_over) == 0) step();
        return count(game::BattleEvent::Kind::game_over) > 0;
    }
    int count(game::BattleEvent::Kind k) const { return recorder.count(k); }
};

}  // namespace testctx
