// Games side by side in one process: every session's world is a game of its own, so a battle
// stepped while another is alive (launched after it, stepped in turn with it) gives what it gives
// alone, and a thread count never changes one.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/BattleEvents.h"
#include "battle/Character.h"
#include "battle/FieldFill.h"
#include "battle/GameManager.h"
#include "common/ShippedContent.h"
#include "platform/WorkerPool.h"
#include "session/Session.h"
#include "tools/SimCommon.h"

using namespace game;

namespace {

SessionOptions sessionOn(uint64_t seed, engine::WorkerPool* pool) {
    SessionOptions so;
    so.seed = seed;
    so.width = so.height = 0;
    so.workers = pool;
    return so;
}

// One battle in a session of its own, stepped frame by frame, its events written down as JSON
// lines (units numbered as the battle first mentions them).
struct SteppedBattle {
    Session session;
    engine::World& world;
    std::vector<std::string> events;
    sim::UnitNumbers numbers;
    bool over = false;

    SteppedBattle(const sim::RunOptions& o, engine::WorkerPool* pool = nullptr)
        : session(testctx::shippedContent(), sessionOn(*o.seed, pool)), world(session.world()) {
        world.service<BattleEvents>().setSink([this](const BattleEvent& e) {
            events.push_back(sim::eventJson(e, numbers).dump());
            if (e.kind == BattleEvent::Kind::popup) over = true;
        });
        session.startBattle(o, *o.seed);
    }
    void step() {
        if (!over) session.step();
    }
};

constexpr int kFrameCap = 60 * 600;

sim::RunOptions battleOf(game::UiState mode, std::string player, std::string enemy, int location, uint64_t seed) {
    sim::RunOptions o;
    o.mode = mode;
    o.player = std::move(player);
    o.enemy = std::move(enemy);
    o.location = location;
    o.seed = seed;
    return o;
}

std::vector<std::string> alone(const sim::RunOptions& o) {
    SteppedBattle b(o);
    for (int f = 0; f < kFrameCap && !b.over; ++f) b.step();
    EXPECT_TRUE(b.over) << game::launchModeName(o.mode) << " battle alone never ended";
    return b.events;
}

}  // namespace

TEST(WorldsTest, TwoBattlesSteppedSideBySideEachGiveWhatTheyGiveAlone) {
    const sim::RunOptions studio = battleOf(game::UiState::studio, "karate:12,hunter:4,spear:6", "heavy:8,mage:3,brute:2", 3, 11);
    const sim::RunOptions random = battleOf(game::UiState::random, "", "", 1, 29);
    const std::vector<std::string> studioAlone = alone(studio), randomAlone = alone(random);
    ASSERT_NE(studioAlone, randomAlone);

    // The second is launched while the first runs, then both go frame by frame in turn.
    SteppedBattle first(studio);
    for (int f = 0; f < 90; ++f) first.step();
    SteppedBattle second(random);
    for (int f = 0; f < kFrameCap && !(first.over && second.over); ++f) {
        first.step();
        second.step();
    }
    EXPECT_EQ(first.events, studioAlone) << "the studio battle beside a random one";
    EXPECT_EQ(second.events, randomAlone) << "the random battle beside a studio one";

    // And each world keeps its own managers.
    EXPECT_NE(GameManager::Instance(first.world).get(), nullptr);
    EXPECT_NE(GameManager::Instance(first.world).get(), GameManager::Instance(second.world).get());
}

TEST(WorldsTest, AFullFieldIsTheSameBitsOnOneThreadAndOnEight) {
    auto trace = [](int threads) {
        engine::WorkerPool pool(threads);
        pool.setRunnableProbe([] { return 0; });  // the parts run on threads, however busy the machine
        SteppedBattle b(battleOf(game::UiState::studio, "karate:1", "karate:1", 5, 7), &pool);
        b.step();
        fillField(b.world, 2600, false);  // mortal: they fight and fall
        b.step();
        EXPECT_GE(b.world.findAllOfType<Character>().size(), 2600u) << "enough units that the loops run in parts";
        std::vector<uint32_t> out;
        for (int f = 0; f < 240; ++f) {
            b.step();
            for (const Character* c : b.world.findAllOfType<Character>()) {
                const engine::Vec3 p = c->gameObject().position();
                out.push_back(std::bit_cast<uint32_t>(p.x));
                out.push_back(std::bit_cast<uint32_t>(p.z));
                out.push_back(std::bit_cast<uint32_t>(c->lives));
            }
        }
        EXPECT_EQ(b.world.workers().threads(), threads);
        out.push_back(static_cast<uint32_t>(b.events.size()));
        return out;
    };
    const std::vector<uint32_t> one = trace(1);
    EXPECT_TRUE(trace(8) == one) << "the field on 8 threads differs from 1";
}
