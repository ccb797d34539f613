#include "session/Session.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "battle/BattleControls.h"
#include "battle/BattleView.h"
#include "platform/ui/Button.h"
#include "setup/selectedUnitsDetails.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiElements.h"
#include "content/GameContent.h"
#include "content/MenuMusic.h"
#include "flow/BattleLaunch.h"
#include "flow/MusicManager.h"
#include "platform/Device.h"
#include "platform/Localization.h"
#include "platform/Rendering.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Popup.h"
#include "flow/SavedKeys.h"
#include "setup/LaunchArguments.h"
#include "setup/UiState.h"

namespace game {

namespace {

engine::PreferencesStore preferencesFor(const std::optional<std::string>& file) {
    return file ? engine::PreferencesStore(*file) : engine::PreferencesStore::inMemory();
}

SessionOptions windowOptions(uint64_t seed, int width, int height, const std::optional<std::string>& prefsFile) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("a screen of " + std::to_string(width) + " x " +
                                                               std::to_string(height) + " pixels");
    SessionOptions o;
    o.seed = seed;
    o.width = width;
    o.height = height;
    o.prefsFile = prefsFile;
    o.historyBesidePreferences = false;
    return o;
}

}  // namespace

Session::Session(const GameContent& content, uint64_t seed, int width, int height,
                 const std::optional<std::string>& prefsFile)
    : Session(content, windowOptions(seed, width, height, prefsFile)) {}

Session::Session(const GameContent& content, const SessionOptions& o)
    : content_(content), seed_(o.seed), step_(o.step), prefs_(preferencesFor(o.prefsFile)) {
    if ((o.width <= 0 || o.height <= 0) && (o.width != 0 || o.height != 0))
        throw std::invalid_argument("a screen of " + std::to_string(o.width) + " x " + std::to_string(o.height) + " pixels");
    if (!(o.step >= kMinDt && o.step <= kMaxDt)) throw std::invalid_argument("a step of " + std::to_string(o.step) + " s");
    world_.setWorkers(o.workers);
    world_.setPreferences(&prefs_);
    world_.random().seed(o.seed);
    if (o.width > 0) engine::Screen::of(world_).setSize(o.width, o.height);
    clock_.setStep(step_);
    content.installCatalogue(world_);
    content.registerScenes(world_);
    world_.setBeforeSceneBuild([this](const std::string& name) { beforeScene(name); });
    // Preferences kept in memory (their file is not usable) keep the history beside them in memory too.
    if (o.prefsFile && o.historyBesidePreferences) {
        ownHistory_.emplace(prefs_.persistent() ? BattleHistory(BattleHistory::besidePreferences(*o.prefsFile))
                                                : BattleHistory::inMemory());
        setHistory(&*ownHistory_);
    }
}

Session::~Session() {
    world_.setBeforeSceneBuild(nullptr);
    prefs_.save();
}

void Session::installTexts(const std::filesystem::path& contentDir, const std::filesystem::path& choiceFile) {
    world_.service<engine::LocalizationService>().install(engine::Localization::load(contentDir, choiceFile));
}

void Session::setModel(const std::string& model) { world_.service<engine::Device>().setModel(model); }

void Session::usePlayersPreferences() {
    if (!replayPrefs_) return;
    world_.setPreferences(&prefs_);
    replayPrefs_.reset();
}

void Session::startMenu() {
    replaying_ = false;
    usePlayersPreferences();
    clock_.setStep(step_);
    clock_.reset();  // the menus run at 1x
    world_.setTimeScale(1);
    world_.loadSceneNow("LevelSelection");
}

bool Session::sceneChanged() {
    if (world_.sceneLoadCount() == scenesSeen_) return false;
    scenesSeen_ = world_.sceneLoadCount();
    return true;
}

std::string armyText(const selectedUnitsDetails::Troops& troops, const std::vector<int32_t>& counts) {
    std::string spec;
    for (size_t i = 0; i < troops.size() && i < counts.size(); ++i)
        if (troops[i]) {
            if (!spec.empty()) spec += ',';
            spec.append(UnitsData::kindName(troops[i]->id)).append(":").append(std::to_string(counts[i]));
        }
    return spec;
}

void Session::launch(const LaunchOptions& o, uint64_t seed) {
    // The music lives as long as the game; a battle with no menu before it (a launch, a replay)
    // makes it here, its pair of tracks drawn as a visit to the menu draws it, before the battle
    // takes its own seed.
    if (!MusicManager::Instance(world_).get()) {
        MusicManager* m = buildMusicManager(world_).getComponent<MusicManager>();
        if (m && !m->calm.empty()) m->index = world_.random().range(0, static_cast<int>(m->calm.size()));
    }
    // Each battle starts the global generator from its own seed, so that it is the battle
    // battle-sim runs with that seed and can be replayed from its recording.
    world_.random().seed(seed);
    prepareLaunch(world_, o);
    if (!replaying_) clock_.setStep(step_);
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
    if (launching_) return;
    usePlayersPreferences();  // a scene the menus load, after a replay too, is the player's again
    if (name != "Game") return;
    // The menus are loading a battle they prepared: it gets its own seed before its scene is
    // built, as a battle launched here does, and is set up once the scene stands.
    menuSeed_ = nextSeed();
    world_.random().seed(menuSeed_);
    menuBattle_ = true;
    replaying_ = false;
    clock_.setStep(step_);
}

namespace {

// The battle the menus prepared, as launch options (none when it cannot be told).
std::optional<LaunchOptions> launchAsPrepared(engine::World& world, engine::PreferencesStore& prefs) {
    const selectedUnitsDetails* r = selectedUnitsDetails::Instance(world).get();
    if (!r) return std::nullopt;
    LaunchOptions o;
    const std::string player = armyText(r->playerTroops, r->PlayerSelectedUnitsCount);
    const std::string enemy = armyText(r->enemyTroops, r->EnemySelectedUnitsCount);
    switch (r->gameMode) {
        case UiState::studio:
        case UiState::random:
            o.mode = r->gameMode;
            o.location = r->locationIndex;
            o.player = player;
            o.enemy = enemy;
            break;
        case UiState::campaign:
            o.mode = UiState::campaign;
            o.battle = prefs.getInt(SavedKeys::battleNumber);
            o.player = player;
            break;
        case UiState::tutorial: {
            o.mode = UiState::tutorial;
            // The record knows which battle its troops were set for: the second set of troops is
            // dropped once it is taken, so the troops alone cannot tell.
            o.tutorial = r->tutorialBattle;
            break;
        }
        default:
            return std::nullopt;
    }
    try {
        validateLaunch(o);
    } catch (const LaunchError&) {
        return std::nullopt;
    }
    return o;
}

}  // namespace

void Session::adoptMenuBattle() {
    menuBattle_ = false;
    replaying_ = false;
    const auto o = launchAsPrepared(world_, prefs_);
    battleLoaded(o.value_or(LaunchOptions{}), menuSeed_, o.has_value());
}

void Session::battleLoaded(const LaunchOptions& o, uint64_t seed, bool recorded) {
    ++battles_;
    frames_ = 0;
    nextPress_ = 0;
    ended_ = false;
    recorded_ = recorded;
    clock_.reset();
    recording_ = {};
    recording_.launch = o;
    recording_.seed = seed;
    recording_.dt = clock_.step();
    // The player's line widgets as numbered at launch, one per line (battle-sim numbers them so).
    const selectedUnitsDetails* r = selectedUnitsDetails::Instance(world_).get();
    controls_.takeLines(r ? r->playerTroops.size() : 0);
    for (size_t k = 0; k < controls_.lines(); ++k)
        if (auto* b = controls_.button(k)) {
            b->onClickHook = [this, k] {
                if (!replaying_ && !pressing_) recording_.presses.push_back({frames_, static_cast<int>(k)});
            };
            // In a replay the recording's presses are the only ones: a tap on the widget (the
            // window's pointer, the play driver's click) would press a line the recording never
            // pressed, and the battle would drift from it.
            b->takesClick = [this] { return !replaying_ || pressing_; };
        }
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

void Session::startBattle(const LaunchOptions& o) { startBattle(o, nextSeed()); }

void Session::startBattle(const LaunchOptions& o, uint64_t seed) {
    replaying_ = false;
    usePlayersPreferences();
    launch(o, seed);
}

void Session::startReplay(const BattleRecording& r) {
    validateLaunch(r.launch);
    if (!(r.dt >= kMinDt && r.dt <= kMaxDt))
        throw LaunchError{"a recording's frame time must be " + std::to_string(kMinDt) + " to " + std::to_string(kMaxDt) + " s"};
    replaying_ = true;
    clock_.setStep(r.dt);  // the battle steps as it was recorded
    usePlayersPreferences();  // a replay after a replay starts from the player's own again
    replayPrefs_.emplace(engine::PreferencesStore::inMemory());
    for (const auto& [key, value] : prefs_.entries()) replayPrefs_->setInt(key, value);
    world_.setPreferences(&*replayPrefs_);
    launch(r.launch, r.seed);
    recording_.presses = r.presses;
}

BattleControls::Press Session::press(int widget) {
    if (replaying_) return BattleControls::Press::refused;
    recording_.presses.push_back({frames_, widget});
    pressing_ = true;
    const BattleControls::Press result = controls_.press(widget);
    pressing_ = false;
    return result;
}

void Session::step() {
    if (menuBattle_ && world_.activeSceneName() == "Game") adoptMenuBattle();
    if (replaying_) {
        // Presses come before the step they were made before, frame 0 included: a tap in the
        // window can land between the battle's load and its first step (battle-sim's own presses
        // start after the first). A press of a missing or retired widget does nothing, as it did
        // when it was recorded.
        while (nextPress_ < recording_.presses.size() && recording_.presses[nextPress_].frame <= frames_) {
            const LinePress& p = recording_.presses[nextPress_++];
            pressing_ = true;
            const BattleControls::Press result = controls_.press(p.line);
            pressing_ = false;
            if (result != BattleControls::Press::pressed && replayReport_) replayReport_(p, result);
        }
    }
    const double before = world_.time().time;
    const uint64_t loads = world_.sceneLoadCount();
    world_.step(static_cast<float>(clock_.step()));
    // Only the battle's own frames count: a frame in which its clock stood still (halted, paused,
    // under a tutorial overlay) is one battle-sim never steps, so presses keep their frame numbers.
    if (world_.time().time != before || world_.sceneLoadCount() != loads) ++frames_;
    if (menuBattle_ && world_.activeSceneName() == "Game") adoptMenuBattle();  // loaded by that step
    if (!ended_ && battleOver()) battleEnded();
}

void Session::setHistory(BattleHistory* history) {
    history_ = history;
    world_.service<HistoryDesk>().history = history;
}

int Session::advance(double realSeconds, const std::function<void()>& afterStep) {
    if (auto& desk = world_.service<HistoryDesk>(); desk.replayAsked) {
        // A replay the history screen asked for starts between frames, as one from the command line.
        const BattleRecording r = std::move(*desk.replayAsked);
        desk.replayAsked.reset();
        startReplay(r);
    }
    if (menuBattle_ && world_.activeSceneName() == "Game") adoptMenuBattle();
    // The menus run at 1x; the time owed is kept, or frames shorter than a step (a display
    // faster than 60 Hz) would never step them.
    if (world_.activeSceneName() != "Game" && clock_.speed() != 1) clock_.setSpeed(1);
    showSpeed();  // keys change the speed too
    int steps = clock_.advance(realSeconds);
    for (int i = 0; i < steps; ++i) {
        step();
        if (afterStep) afterStep();
        // A step that loaded the menus ends the battle's speed there: the rest of the frame's
        // real time is stepped at 1x.
        if (world_.activeSceneName() != "Game" && clock_.speed() != 1) {
            steps = i + 1 + clock_.respeed(1, steps - i - 1);
            showSpeed();
        }
    }
    return steps;
}

void Session::battleEnded() {
    ended_ = true;
    const BattleStats& stats = BattleView::of(world_).stats();
    recording_.date = utcNow();
    if (stats.overAt()) {
        recording_.winner = stats.playerWon() ? "player" : "enemy";
        recording_.time = std::round(*stats.overAt() * 1e6) / 1e6;
    }
    recording_.frames = frames_;
    if (const auto* r = selectedUnitsDetails::Instance(world_).get()) {
        recording_.playerArmy = armyText(r->playerTroops, r->PlayerSelectedUnitsCount);
        recording_.enemyArmy = armyText(r->enemyTroops, r->EnemySelectedUnitsCount);
    }
    if (history_ && recorded_) history_->add(recording_);
}

void Session::startRandomBattle() {
    LaunchOptions o;
    o.mode = UiState::random;
    startBattle(o);
}

bool Session::battleOver() {
    return BattleView::of(world_).over() && engine::Popup::current(world_) != nullptr;
}

void Session::resize(int width, int height) {
    engine::Screen::of(world_).setSize(width, height);
    engine::Camera* cam = engine::Camera::main(world_);
    if (!cam) return;
    if (auto size = BattleView::of(world_).cameraFit(static_cast<float>(width), static_cast<float>(height)))
        cam->orthographicSize = *size;
}

}  // namespace game
