// Scene loading, survivors and the single-instance rule across loads.

#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "platform/SingleInstance.h"

using namespace engine;
using enginetest::WorldFixture;

namespace {

struct Catalogue : ComponentImpl<Catalogue, Behaviour> {
    static inline SingleInstance<Catalogue> Instance;
    int loads = 0;
    std::string lastScene;
    void awake() override {
        if (!Instance.claim(*this)) {
            world().destroy(gameObject());
            return;
        }
        world().dontDestroyOnLoad(gameObject());
    }
    void onSceneLoaded(std::string_view name) override {
        ++loads;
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
    Catalogue* first = Catalogue::Instance.get();
    ASSERT_NE(first, nullptr);
    ObjectRef menu = f.world.find("MenuPanel")->ref();

    f.world.loadScene("Game");
    EXPECT_TRUE(menu);  // takes effect at the end of the frame
    f.step();
    EXPECT_FALSE(menu);
    EXPECT_EQ(f.world.activeSceneName(), "Game");
    EXPECT_NE(f.world.find("Battlefield"), nullptr);
    EXPECT_EQ(Catalogue::Instance.get(), first);
    EXPECT_EQ(first->lastScene, "Game");

    f.world.loadScene("LevelSelection");
    f.step();
    f.step();  // the duplicate removes itself at the end of a frame
    EXPECT_EQ(Catalogue::Instance.get(), first);
    int catalogues = 0;
    for (GameObject* r : f.world.rootObjects()) catalogues += r->name() == "Catalogue";
    EXPECT_EQ(catalogues, 1);
    EXPECT_EQ(first->loads, 3);
}

TEST(SceneTest, UnknownSceneNameIsRefused) {
    World w;
    EXPECT_THROW(w.loadScene("Nowhere"), std::invalid_argument);
}

namespace {
struct Context : ComponentImpl<Context, Behaviour> {
    static inline SingleInstance<Context> Instance;
    void awake() override { Instance.claim(*this); }
};
}  // namespace

TEST(SceneTest, ARegistrationDestroyedWithItsSceneCountsAsNone) {
    WorldFixture f;
    f.world.registerScene("Menu", [](World& w) { w.createObject("ctx").addComponent<Context>(); });
    f.world.loadSceneNow("Menu");
    uint64_t first = Context::Instance.get()->instanceId();
    f.world.loadSceneNow("Menu");
    Context* b = Context::Instance.get();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->instanceId(), first);
    EXPECT_EQ(f.world.find("ctx")->getComponent<Context>(), b);
}
