#include "client/Session.h"

#include "client/FrameRenderer.h"

#include <algorithm>

#include "battle/BattleControls.h"
#include "battle/BattleView.h"
#include "setup/selectedUnitsDetails.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiElements.h"
#include "content/GameContent.h"
#include "flow/BattleLaunch.h"
#include "platform/Device.h"
#include "platform/Localization.h"
#include "platform/Rendering.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Popup.h"
#include "flow/SavedKeys.h"
#include "setup/UiState.h"

namespace client {

Session::Session(const game::GameContent& content, uint64_t seed, int width, int height,
                 const std::optional<std::string>& prefsFile)
    : content_(content),
      seed_(seed),
      prefs_(prefsFile ? engine::PreferencesStore(*prefsFile) : engine::PreferencesStore::inMemory()) {
    world_.setPreferences(&prefs_);
    world_.random().seed(seed);
    engine::Screen::of(world_).setSize(width, height);
    content.installCatalogue(world_);
    content.registerScenes(world_);
    world_.setBeforeSceneBuild([this](const std::string& name) { beforeScene(name); });
}

Session::~Session() {
    world_.setBeforeSceneBuild(nullptr);
    prefs_.save();
}

void Session::installTexts(const std::filesystem::path& contentDir, const std::filesystem::path& choiceFile) {
    world_.service<engine::LocalizationService>().install(engine::Localization::load(contentDir, choiceFile));
}

void Session::setModel(const std::string& model) { world_.service<engine::Device>().setModel(model); }

void Session::startMenu() {
    world_.setTimeScale(1);
    world_.loadSceneNow("LevelSelection");
}

bool Session::sceneChanged() {
    if (world_.sceneLoadCount() == scenesSeen_) return false;
    scenesSeen_ = world_.sceneLoadCount();
    return true;
}

namespace {

std::string armySpec(const game::selectedUnitsDetails::Troops& troops, const std::vector<int32_t>& counts) {
    std::string spec;
    for (size_t i = 0; i < troops.size() && i < counts.size(); ++i)
        if (troops[i])
            spec += (spec.empty() ? "" : ",") + std::string(game::UnitsData::kindName(troops[i]->id)) + ":" +
                    std::to_string(counts[i]);
    return spec;
}

}  // namespace

void Session::launch(const game::LaunchOptions& o, uint64_t seed) {
    // Each battle starts the global generator from its own seed, so that it is the battle
    // battle-sim runs with that seed and can be replayed from its recording.
    world_.random().seed(seed);
    game::prepareLaunch(world_, o);
    world_.setTimeScale(1);  // as every scene transition does
    launching_ = true;
    world_.loadSceneNow("Game");
    launching_ = false;
    battleLoaded(o, seed, !replaying_);
}

uint64_t Session::nextSeed() const {
    // The first battle keeps the session's seed; later ones take the next outputs of SplitMix64
    // from it (53 bits, exact wherever the history is read as JSON).
    if (battles_ == 0) return seed_;
    uint64_t z = seed_ + static_cast<uint64_t>(battles_) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return (z ^ (z >> 31)) >> 11;
}

void Session::beforeScene(const std::string& name) {
    if (name != "Game" || launching_) return;
    // The menus are loading a battle they prepared: it gets its own seed before its scene is
    // built, as a battle launched here does, and is set up once the scene stands.
    menuSeed_ = nextSeed();
    world_.random().seed(menuSeed_);
    menuBattle_ = true;
}

namespace {

// The battle the menus prepared, as launch options (none when it cannot be told).
std::optional<game::LaunchOptions> launchAsPrepared(engine::World& world, engine::PreferencesStore& prefs) {
    const game::selectedUnitsDetails* r = game::selectedUnitsDetails::Instance(world).get();
    if (!r) return std::nullopt;
    game::LaunchOptions o;
    const std::string player = armySpec(r->playerTroops, r->PlayerSelectedUnitsCount);
    const std::string enemy = armySpec(r->enemyTroops, r->EnemySelectedUnitsCount);
    switch (r->gameMode) {
        case game::UiState::studio:
        case game::UiState::random:
            o.mode = r->gameMode;
            o.location = r->locationIndex;
            o.player = player;
            o.enemy = enemy;
            break;
        case game::UiState::campaign:
            o.mode = game::UiState::campaign;
            o.battle = prefs.getInt(game::SavedKeys::battleNumber);
            o.player = player;
            break;
        case game::UiState::tutorial: {
            o.mode = game::UiState::tutorial;
            // The record knows which battle its troops were set for: the second set of troops is
            // dropped once it is taken, so the troops alone cannot tell.
            o.tutorial = r->tutorialBattle;
            break;
        }
        default:
            return std::nullopt;
    }
    try {
        game::validateLaunch(o);
    } catch (const game::LaunchError&) {
        return std::nullopt;
    }
    return o;
}

}  // namespace

void Session::adoptMenuBattle() {
    menuBattle_ = false;
    replaying_ = false;
    const auto o = launchAsPrepared(world_, prefs_);
    battleLoaded(o.value_or(game::LaunchOptions{}), menuSeed_, o.has_value());
}

void Session::battleLoaded(const game::LaunchOptions& o, uint64_t seed, bool recorded) {
    ++battles_;
    frames_ = 0;
    nextPress_ = 0;
    ended_ = false;
    recorded_ = recorded;
    clock_.reset();
    recording_ = {};
    recording_.launch = o;
    recording_.seed = seed;
    recording_.dt = BattleClock::kStep;
    // The player's line widgets as numbered at launch, one per line (battle-sim numbers them so).
    const game::selectedUnitsDetails* r = game::selectedUnitsDetails::Instance(world_).get();
    controls_.takeLines(r ? r->playerTroops.size() : 0);
    for (size_t k = 0; k < controls_.lines(); ++k)
        if (auto* b = controls_.button(k))
            b->onClickHook = [this, k] {
                if (!replaying_) recording_.presses.push_back({frames_, static_cast<int>(k)});
            };
    makeSpeedControl();
}

void Session::makeSpeedControl() {
    // The game speed control in the battle's HUD: each press picks the next speed, 4x wraps to 0.5x.
    engine::GameObject* canvas = world_.find("Canvas");
    if (!canvas) return;
    engine::GameObject& g = world_.createObject("SpeedControl", canvas);
    // Beside the pause control in the drawing order, under the tutorial pages and overlays.
    if (engine::GameObject* pause = world_.find("Pause"); pause && pause->parent() == canvas)
        g.setSiblingIndex(pause->siblingIndex() + 1);
    auto& rt = g.addComponent<engine::RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {1, 0.5f};
    rt.sizeDelta = {132, 72};
    rt.anchoredPosition = {-16, 0};
    g.addComponent<engine::Image>().color = {0.08f, 0.08f, 0.12f, 0.7f};
    g.addComponent<engine::Button>().onClickHook = [this] {
        clock_.speed() >= BattleClock::kSpeeds.back() ? clock_.setSpeed(BattleClock::kSpeeds.front()) : clock_.faster();
        showSpeed();
    };
    engine::GameObject& label = world_.createObject("Label", &g);
    auto& lr = label.addComponent<engine::RectTransform>();
    lr.anchorMin = {0, 0};
    lr.anchorMax = {1, 1};
    auto& text = label.addComponent<engine::Text>();
    text.fontSize = 36;
    text.color = engine::Color::white();
    text.raycastTarget = false;
    speedText_ = &text;
    showSpeed();
    if (!replaying_) return;
    // A battle played again says so, under the speed control.
    engine::GameObject& tag = world_.createObject("ReplayLabel", canvas);
    tag.setActive(false);  // its text is looked up once it knows its key
    tag.setSiblingIndex(g.siblingIndex() + 1);
    auto& tr = tag.addComponent<engine::RectTransform>();
    tr.anchorMin = tr.anchorMax = tr.pivot = {1, 0.5f};
    tr.sizeDelta = {200, 56};
    tr.anchoredPosition = {-16, -70};
    auto& tt = tag.addComponent<engine::Text>();
    tt.fontSize = 34;
    tt.color = {1, 0.85f, 0.35f, 1};
    tt.raycastTarget = false;
    tag.addComponent<engine::LocalizedText>().key = "replay_label";
    tag.setActive(true);
}

void Session::showSpeed() {
    engine::Text* text = speedText_.get();
    if (!text) return;
    const double v = clock_.speed();
    const engine::Localization& loc = world_.service<engine::LocalizationService>().localization();
    text->text = (v == 0.5 ? loc.decimal(v, 1) : std::to_string(static_cast<int>(v))) + "x";
}

void Session::startBattle(const game::LaunchOptions& o) {
    replaying_ = false;
    launch(o, nextSeed());
}

void Session::startReplay(const game::BattleRecording& r) {
    replaying_ = true;
    launch(r.launch, r.seed);
    recording_.presses = r.presses;
}

void Session::step() {
    if (menuBattle_ && world_.activeSceneName() == "Game") adoptMenuBattle();
    if (replaying_ && frames_ > 0) {
        // Presses come before the step they were made before, from the first frame on, as in battle-sim.
        // A press of a missing or retired widget does nothing, as it did when it was recorded.
        while (nextPress_ < recording_.presses.size() && recording_.presses[nextPress_].frame <= frames_)
            controls_.press(recording_.presses[nextPress_++].line);
    }
    const double before = world_.time().time;
    const uint64_t loads = world_.sceneLoadCount();
    world_.step(static_cast<float>(BattleClock::kStep));
    // Only the battle's own frames count: a frame in which its clock stood still (halted, paused,
    // under a tutorial overlay) is one battle-sim never steps, so presses keep their frame numbers.
    if (world_.time().time != before || world_.sceneLoadCount() != loads) ++frames_;
    if (menuBattle_ && world_.activeSceneName() == "Game") adoptMenuBattle();  // loaded by that step
    if (!ended_ && battleOver()) battleEnded();
}

void Session::setHistory(game::BattleHistory* history) {
    history_ = history;
    world_.service<game::HistoryDesk>().history = history;
}

int Session::advance(double realSeconds) {
    if (auto& desk = world_.service<game::HistoryDesk>(); desk.replayAsked) {
        // A replay the history screen asked for starts between frames, as one from the command line.
        const game::BattleRecording r = std::move(*desk.replayAsked);
        desk.replayAsked.reset();
        startReplay(r);
    }
    if (menuBattle_ && world_.activeSceneName() == "Game") adoptMenuBattle();
    // The menus run at 1x; the time owed is kept, or frames shorter than a step (a display
    // faster than 60 Hz) would never step them.
    if (world_.activeSceneName() != "Game" && clock_.speed() != 1) clock_.setSpeed(1);
    showSpeed();  // keys change the speed too
    const int steps = clock_.advance(realSeconds);
    for (int i = 0; i < steps; ++i) step();
    return steps;
}

void Session::battleEnded() {
    ended_ = true;
    const game::BattleStats& stats = game::BattleView::of(world_).stats();
    recording_.date = game::utcNow();
    if (stats.overAt()) {
        recording_.winner = stats.playerWon() ? "player" : "enemy";
        recording_.time = std::round(*stats.overAt() * 1e6) / 1e6;
    }
    recording_.frames = frames_;
    if (const auto* r = game::selectedUnitsDetails::Instance(world_).get()) {
        recording_.playerArmy = armySpec(r->playerTroops, r->PlayerSelectedUnitsCount);
        recording_.enemyArmy = armySpec(r->enemyTroops, r->EnemySelectedUnitsCount);
    }
    if (history_ && recorded_) history_->add(recording_);
}

void Session::startRandomBattle() {
    game::LaunchOptions o;
    o.mode = game::UiState::random;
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
