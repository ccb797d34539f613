// Where the enemy commander watches on each shipped battlefield: its alert zone guards the enemy's
// side, so a player's unit standing near its own base never raises an alert.

#include <gtest/gtest.h>

#include <string>

#include "battle/AI.h"
#include "battle/GameManager.h"
#include "common/BattleContext.h"
#include "platform/NavAgent.h"

using namespace testctx;
using engine::Vec3;
using K = game::unitIdentification;

// Every walkable point of the battlefield inside the zone lies on the enemy's side of the line
// halfway between the bases, and the zone holds enough walkable ground for units to stand in.
TEST(AlertZoneTest, EveryBattlefieldsZoneLiesInTheEnemysHalf) {
    for (int location = 1; location <= 8; ++location) {
        SCOPED_TRACE("location " + std::to_string(location));
        BattleContext f;
        f.setUp(game::UiState::studio, location, {{K::karate, 1}}, {{K::karate, 1}});
        f.loadBattle();
        const game::GameManager* gm = game::GameManager::Instance(f.world).get();
        const game::AI::ZoneTest zone = game::AI::zoneFor(gm->battleNumber);
        const Vec3 player = gm->PlayerBase->position(), enemy = gm->EnemyBase->position();
        // The bases face each other along the depth axis; the halves meet halfway between them.
        const float midZ = (player.z + enemy.z) * 0.5f;
        const game::BattlefieldSpec& field = f.content.battlefields()[static_cast<size_t>(gm->battleNumber)];

        auto& nav = f.world.service<engine::NavigationService>().navWorld();
        constexpr float kStep = 0.25f;
        int inZone = 0, inPlayersHalf = 0;
        for (float x = field.minX; x <= field.maxX; x += kStep) {
            for (float z = field.minZ; z <= field.maxZ; z += kStep) {
                const engine::nav::AgentId id = nav.addAgent({x, 0, z}, {});
                const Vec3 at = nav.position(id);
                nav.removeAgent(id);
                const bool walkable = std::abs(at.x - x) < 1e-3f && std::abs(at.z - z) < 1e-3f;
                if (!walkable || !zone(x, z)) continue;
                ++inZone;
                if (z <= midZ) ++inPlayersHalf;
            }
        }
        EXPECT_EQ(inPlayersHalf, 0) << "walkable points of the zone in the player's half";
        EXPECT_GT(static_cast<float>(inZone) * kStep * kStep, 10.0f) << "the zone has almost no walkable ground";
    }
}
