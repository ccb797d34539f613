// Ids and the slot table behind them: the null rule, stale ids, reuse order, retirement at the
// wrap; and remove-then-reuse through every kind of id the engine hands out.

#include <gtest/gtest.h>

#include <vector>

#include "WorldFixture.h"
#include "platform/Handle.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/TriggerWorld.h"

using namespace engine;

namespace {

struct TestTag;
using TestId = Handle<TestTag>;

}  // namespace

TEST(SlotTableTest, NoneStaleIdsLastFreedFirstAndRetirementAtTheWrap) {
    SlotTable<TestId, int> t;
    EXPECT_FALSE(TestId{});
    EXPECT_EQ(t.get(TestId{}), nullptr);
    EXPECT_EQ(t.get(TestId{5, 1}), nullptr) << "out of range";

    TestId a = t.add(10), b = t.add(20), c = t.add(30);
    EXPECT_EQ(a.generation, 1u);
    EXPECT_EQ(*t.get(b), 20);
    t.remove(a.index);
    t.remove(c.index);
    EXPECT_EQ(t.get(a), nullptr);
    EXPECT_EQ(t.liveCount(), 1u);
    TestId c2 = t.add(31), a2 = t.add(11);  // last freed first
    EXPECT_EQ(c2.index, c.index);
    EXPECT_EQ(a2.index, a.index);
    EXPECT_EQ(a2.generation, 2u);
    EXPECT_EQ(t.get(a), nullptr) << "a stale id never reads the slot's new value";
    EXPECT_EQ(*t.get(a2), 11);

    // A killed slot is stale at once but is not reused before it is recycled.
    t.kill(b.index);
    EXPECT_FALSE(t.valid(b));
    EXPECT_EQ(t[b.index], 20) << "the value stays until the slot is reused";
    EXPECT_NE(t.add(40).index, b.index);
    t.recycle(b.index);
    EXPECT_EQ(t.add(41).index, b.index);

    // A slot whose generation would wrap to none is retired: never handed out again.
    SlotTable<TestId, int> old(0xFFFFFFFEu);
    TestId x = old.add(1);
    old.remove(x.index);
    TestId y = old.add(2);
    EXPECT_EQ(y.index, x.index);
    EXPECT_EQ(y.generation, 0xFFFFFFFFu);
    old.remove(y.index);
    TestId z = old.add(3);
    EXPECT_NE(z.index, y.index);
    EXPECT_EQ(old.get(TestId{y.index, 0}), nullptr);
    EXPECT_FALSE(old.valid(y));
}

// The same remove-then-reuse through each user of the slot table: a removed thing's id reads as
// gone, its slot goes to the next thing under the next generation, and the old id stays stale.
namespace {

struct Objects {
    using Id = RefKey;
    World world;
    Id add() { return world.createObject("thing").refKey(); }
    void remove(Id id) { world.destroyImmediate(*static_cast<GameObject*>(detail::resolve(id))); }
    bool valid(Id id) { return detail::resolve(id) != nullptr; }
    void settle() {}
};

struct Waiter : ComponentImpl<Waiter, Behaviour> {
    Routine waitLong() { co_await wait(100); }
};

struct Routines {
    using Id = RoutineId;
    World world;
    Waiter* owner = &world.createObject("owner").addComponent<Waiter>();
    Id add() { return owner->startRoutine(owner->waitLong()); }
    void remove(Id id) { owner->stopRoutine(id); }
    bool valid(Id id) { return world.routines().alive(id); }
    void settle() {}
};

struct Shapes {
    using Id = phys::ShapeId;
    phys::TriggerWorld world;
    Id add() { return world.addCollider({{0, 1, 0}, 0.4f, 1.8f}, 1); }
    void remove(Id id) { world.remove(id); }
    bool valid(Id id) { return world.valid(id); }
    void settle() { world.step(); }  // a removed shape's slot is recycled at the next step
};

struct Agents {
    using Id = nav::AgentId;
    nav::NavWorld world;
    Agents() {
        nav::FieldDesc f;
        f.minX = -5, f.maxX = 5, f.minZ = -5, f.maxZ = 5;
        std::string error;
        EXPECT_TRUE(world.build(f, &error)) << error;
    }
    Id add() { return world.addAgent({0, 0, 0}, {}); }
    void remove(Id id) { world.removeAgent(id); }
    bool valid(Id id) { return world.valid(id); }
    void settle() {}
};

template <class T>
struct RemoveThenReuse : ::testing::Test {};
using IdUsers = ::testing::Types<Objects, Routines, Shapes, Agents>;
TYPED_TEST_SUITE(RemoveThenReuse, IdUsers);

}  // namespace

TYPED_TEST(RemoveThenReuse, TheOldIdStaysStaleAndTheSlotComesBackUnderTheNextGeneration) {
    TypeParam user;
    auto keep = user.add();
    auto first = user.add();
    ASSERT_TRUE(user.valid(first));
    user.remove(first);
    EXPECT_FALSE(user.valid(first));
    user.settle();
    auto second = user.add();
    EXPECT_EQ(second.index, first.index);
    EXPECT_EQ(second.generation, first.generation + 1);
    EXPECT_TRUE(user.valid(second));
    EXPECT_FALSE(user.valid(first));
    EXPECT_TRUE(user.valid(keep));
}
