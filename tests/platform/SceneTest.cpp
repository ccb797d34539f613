// Scene loading, survivors and the single-instance rule across loads.

#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "platform/SingleInstance.h"

using namespace engine;
using enginetest::WorldFixture;

namespace {

// The first instance in a world claims the slot and survives scene loads. A later one fails the
// claim in awake and destroys its own object, so the scene builder can create one on every load.
struct Catalogue : ComponentImpl<Catalogue, Behaviour> {
    static SingleInstance<Catalogue>& Instance(World& w) { return singleInstanceIn<Catalogue>(w); }
    int loads = 0;
    std::string lastScene;
    void awake() override {
        if (!Instance(world()).claim(*this)) {
            world().destroy(gameObject());
            // Returning here keeps the duplicate from being marked as a survivor.
            return;
        }
        world().dontDestroyOnLoad(gameObject());
    }
    void onSceneLoaded(std::string_view name) override {
        ++loads;
        // Copied into a string because the view need not outlive the call.
        lastScene = std::string(name);
    }
};

void buildMenu(World& w) {
    w.createObject("Catalogue").addComponent<Catalogue>();
    w.createObject("MenuPanel");
}
void buildGame(World& w) { w.createObject("Battlefield"); }

}  // namespace

TEST(SceneTest, LoadReplacesSceneKeepsSurvivorsAndTheFirstInstance) {
    WorldFixture f;
    f.world.registerScene("LevelSelection", buildMenu);
    f.world.registerScene("Game", buildGame);
    f.world.loadSceneNow("LevelSelection");
    EXPECT_EQ(f.world.activeSceneName(), "LevelSelection");
    Catalogue* first = Catalogue::Instance(f.world).get();
    ASSERT_NE(first, nullptr);
    // A ref can be tested after its object is gone; a raw pointer would dangle once the load
    // destroys the panel.
    ObjectRef menu = f.world.find("MenuPanel")->ref();

    f.world.loadScene("Game");
    EXPECT_TRUE(menu);  // takes effect at the end of the frame
    f.step();
    EXPECT_FALSE(menu);
    EXPECT_EQ(f.world.activeSceneName(), "Game");
    EXPECT_NE(f.world.find("Battlefield"), nullptr);
    EXPECT_EQ(Catalogue::Instance(f.world).get(), first);
    EXPECT_EQ(first->lastScene, "Game");

    f.world.loadScene("LevelSelection");
    f.step();
    f.step();  // the duplicate removes itself at the end of a frame
    EXPECT_EQ(Catalogue::Instance(f.world).get(), first);
    int catalogues = 0;
    // Counted by name among the roots, since Instance would still return the first one if a
    // duplicate had stayed behind.
    for (GameObject* r : f.world.rootObjects()) catalogues += r->name() == "Catalogue";
    EXPECT_EQ(catalogues, 1);
    // One call for each load: LevelSelection, Game, LevelSelection. The first counts too, although
    // that load created the object.
    EXPECT_EQ(first->loads, 3);
}

TEST(SceneTest, UnknownSceneNameIsRefused) {
    World w;
    // The name is checked at the call, not when the load would take effect at the end of the
    // frame.
    EXPECT_THROW(w.loadScene("Nowhere"), std::invalid_argument);
}

namespace {
// Unlike Catalogue, this one is not kept across loads and ignores the result of claim, so each
// load destroys the holder and the new instance must be able to take its place.
struct Context : ComponentImpl<Context, Behaviour> {
    static SingleInstance<Context>& Instance(World& w) { return singleInstanceIn<Context>(w); }
    void awake() override { Instance(world()).claim(*this); }
};
}  // namespace

TEST(SceneTest, ARegistrationDestroyedWithItsSceneCountsAsNone) {
    WorldFixture f;
    f.world.registerScene("Menu", [](World& w) { w.createObject("ctx").addComponent<Context>(); });
    f.world.loadSceneNow("Menu");
    // The id is copied now because the second load destroys this component. Ids are compared
    // rather than addresses, since a new object may be allocated where the old one was.
    uint64_t first = Context::Instance(f.world).get()->instanceId();
    f.world.loadSceneNow("Menu");
    Context* b = Context::Instance(f.world).get();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->instanceId(), first);
    EXPECT_EQ(f.world.find("ctx")->getComponent<Context>(), b);
}

namespace {

// A survivor that waits across a scene load in each way the world keeps time for it.
struct Waiter : ComponentImpl<Waiter, Behaviour> {
    std::vector<std::pair<std::string, double>> heard;  // what happened, at which game time
    void called() { heard.emplace_back("call", world().time().time); }
    // Registers the method under the name that invoke("called", ...) looks up.
    static void describe(ClassInfo::Builder<Waiter>& b) { b.op("called", &Waiter::called); }
    Routine waitTwo() {
        co_await wait(2.0);
        heard.emplace_back("routine", world().time().time);
    }
};

}  // namespace

TEST(SceneTest, EachSceneStartsItsGameTimeAtZeroAndSurvivorsKeepWhatIsLeftOfTheirWaits) {
    WorldFixture f;
    f.world.registerScene("LevelSelection", buildMenu);
    f.world.registerScene("Game", buildGame);
    f.world.loadSceneNow("LevelSelection");
    GameObject& keeper = f.world.createObject("Keeper");
    f.world.dontDestroyOnLoad(keeper);
    Waiter& w = keeper.addComponent<Waiter>();
    GameObject& doomed = f.world.createObject("Doomed");
    f.world.dontDestroyOnLoad(doomed);
    f.step();
    f.run(0.5);
    // The old scene's clock must be clearly above zero, or a deadline kept as an absolute time
    // would go unnoticed: the call would be due near 2.0 on the old clock, half a second late on
    // the new one.
    ASSERT_GT(f.world.time().time, 0.4);
    // Three waits are now pending across the load: the routine with 2.0, the call with 1.5 and the
    // delayed destroy with 1.0.
    w.startRoutine(w.waitTwo());
    w.invoke("called", 1.5);
    f.world.destroy(doomed, 1.0);
    ObjectRef doomedRef = doomed.ref();

    f.world.loadScene("Game");
    f.step();
    EXPECT_EQ(f.world.time().time, 0.0) << "the scene loaded at the end of that frame";
    const double lost = f.dt;  // game time the survivors had waited before the load: one frame
    // Together with the frame before the load this makes 0.9 of the 1.0 wait; the next 0.2 takes
    // it past the end.
    f.run(0.9 - lost);
    EXPECT_TRUE(doomedRef);
    f.run(0.2);
    EXPECT_FALSE(doomedRef);
    f.run(1.5);
    ASSERT_EQ(w.heard.size(), 2u);
    EXPECT_EQ(w.heard[0].first, "call");
    // A wait ends on a frame boundary, so it may be off by up to one frame; the small extra
    // absorbs rounding.
    EXPECT_NEAR(w.heard[0].second, 1.5 - lost, f.dt + 1e-6);
    EXPECT_EQ(w.heard[1].first, "routine");
    EXPECT_NEAR(w.heard[1].second, 2.0 - lost, f.dt + 1e-6);
}
