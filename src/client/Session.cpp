#include "client/Session.h"

#include "client/FrameRenderer.h"

#include "battle/BattleView.h"
#include "content/GameContent.h"
#include "setup/Launch.h"
#include "platform/Rendering.h"
#include "platform/ui/Popup.h"

namespace client {

Session::Session(const game::GameContent& content, uint64_t seed, int width, int height,
                 const std::optional<std::string>& prefsFile)
    : content_(content),
      seed_(seed),
      prefs_(prefsFile ? engine::PreferencesStore(*prefsFile) : engine::PreferencesStore::inMemory()) {
    world_.setPreferences(&prefs_);
    world_.random().seed(seed);
    content.installCatalogue(world_);
    content.registerScenes(world_);
    engine::Screen::of(world_).setSize(width, height);
}

Session::~Session() { prefs_.save(); }

void Session::startBattle(const game::LaunchOptions& o) {
    game::prepareLaunch(world_, o);
    world_.setTimeScale(1);  // as every scene transition does
    world_.loadSceneNow("Game");
    ++battles_;
}

void Session::startRandomBattle() {
    game::LaunchOptions o;
    o.mode = "random";
    startBattle(o);
}

bool Session::battleOver() {
    return game::BattleView::of(world_).over() && engine::Popup::current(world_) != nullptr;
}

void Session::resize(int width, int height) {
    engine::Screen::of(world_).setSize(width, height);
    engine::Camera* cam = engine::Camera::main(world_);
    if (!cam) return;
    if (auto size = game::BattleView::of(world_).cameraFit(static_cast<float>(width), static_cast<float>(height)))
        cam->orthographicSize = *size;
}

}  // namespace client
