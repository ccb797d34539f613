#pragma once
// One running game, whoever drives it: the menus, the battles they or a launch start, the fixed
// step and the game speed, the recording of each battle into the history, replays, and the seed
// of every battle. The window draws it and feeds it input and real time; the play driver feeds
// it steps; battle-sim run feeds it a launch. It knows no window, sound card or clock of its own
// (nothing here blocks or waits), so it runs the same in a browser.
//
// A battle started here (a launch, a replay) or by the menus is prepared by the same launch code
// as battle-sim's and seeded from its own seed before its scene is built, so the battle in the
// window is the battle battle-sim runs for the same options, seed and frame time.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "battle/BattleControls.h"
#include "platform/PreferencesStore.h"
#include "platform/World.h"
#include "platform/ui/UiElements.h"
#include "session/BattleClock.h"
#include "setup/BattleRecording.h"
#include "setup/Launch.h"
#include "setup/selectedUnitsDetails.h"

namespace engine {
class WorkerPool;
}

namespace game {
class GameContent;

/// An army's lines as "kind:count,..." (the text --player takes), the empty lines left out.
std::string armyText(const selectedUnitsDetails::Troops& troops, const std::vector<int32_t>& counts);

struct SessionOptions {
    uint64_t seed = 1;                       ///< the first battle's seed (later ones are drawn from it)
    std::optional<std::string> prefsFile;    ///< durable preferences; none: a store in memory
    /// Keeps a history beside the preferences file (in memory while the preferences are) and adds
    /// every battle played to it; without a preferences file no history is kept.
    bool historyBesidePreferences = true;
    int width = 540, height = 960;           ///< the screen in pixels; 0 x 0: the engine's default
    engine::WorkerPool* workers = nullptr;   ///< the threads the world shares its loops on (none: its own)
    double step = BattleClock::kStep;        ///< the fixed step of play (a replay steps at its own)
};

class Session {
public:
    /// A world with `content`'s catalogue and scenes (the content must outlive the session).
    /// Throws std::invalid_argument for a screen of one side 0 or less but not both 0, or a step
    /// that is not from kMinDt to kMaxDt. No scene yet.
    Session(const GameContent& content, const SessionOptions& o);
    /// The window's session: seed, a screen of `width` x `height` (both above 0), preferences in
    /// `prefsFile` (in memory without one) and no history unless one is set.
    Session(const GameContent& content, uint64_t seed, int width, int height,
            const std::optional<std::string>& prefsFile = std::nullopt);
    /// Saves the preferences (an orderly quit).
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// The running world.
    engine::World& world() { return world_; }
    /// The first battle's seed.
    uint64_t seed() const { return seed_; }
    /// Writes the preferences to their file when they changed (nothing for a store in memory).
    void savePreferences() { prefs_.save(); }

    /// Reads the texts of every language from `contentDir` and installs them; the player's
    /// choice of language is kept in `choiceFile` (none: not kept). Throws the loader's errors.
    void installTexts(const std::filesystem::path& contentDir, const std::filesystem::path& choiceFile = {});
    /// The device's model text (a tablet's model gives the tablet layout).
    void setModel(const std::string& model);

    /// Loads the menu scene "LevelSelection" at once (call between frames).
    void startMenu();
    /// Prepares the battle `o` describes and loads the battle scene at once (call between frames),
    /// seeded with the next battle's seed. Throws LaunchError for bad options.
    void startBattle(const LaunchOptions& o);
    /// The same with the battle seeded from `seed`.
    void startBattle(const LaunchOptions& o, uint64_t seed);
    /// Starts another battle in random mode.
    void startRandomBattle();
    /// Plays a recorded battle again: its launch, seed and frame time, and its line presses at
    /// their frames. A replay is not added to the history, and it plays on a copy of the
    /// preferences, so what it writes (a campaign battle's number, the tutorial's marks) never
    /// reaches the player's: they are in use again from the next scene on. Throws LaunchError for
    /// a recording this game cannot launch (or whose frame time is out of range).
    void startReplay(const BattleRecording& r);

    /// Steps the world for `realSeconds` of real time at the game speed in fixed steps (none, one
    /// or several), calling `afterStep` after each; outside a battle the speed goes back to 1x.
    /// Starts first a replay the history screen asked for. Returns the steps taken.
    int advance(double realSeconds, const std::function<void()>& afterStep = {});
    /// One fixed step (after a replay's presses that are due before it).
    void step();
    /// Presses the player's line widget `widget` (numbered as the lines stood at the battle's
    /// launch) as a tap does, recorded as the player's press before the next step whatever came of it.
    /// In a replay nothing is pressed (refused), as a tap on a widget presses nothing then.
    BattleControls::Press press(int widget);
    /// Where a replay's presses of a missing or retired widget are told (none: quietly done nothing).
    void onReplayPress(std::function<void(const LinePress&, BattleControls::Press)> report) {
        replayReport_ = std::move(report);
    }

    /// The game speed and the fixed step.
    BattleClock& clock() { return clock_; }
    /// The fixed step in seconds now (a replay's own while it runs).
    double stepSeconds() const { return clock_.step(); }
    /// The current battle as recorded so far: launch, seed, frame time and presses; its result
    /// once it ended.
    const BattleRecording& recording() const { return recording_; }
    /// Fixed steps since the current battle's scene loaded, less those in which its clock stood still.
    uint64_t frames() const { return frames_; }
    /// Where battles played (not replayed) go once they end; nullptr: nowhere (then the history
    /// beside the preferences, if any, is no longer used). Must outlive the session. The home
    /// screen's history screen lists it and asks for its replays, which the session starts.
    void setHistory(BattleHistory* history);
    BattleHistory* history() const { return history_; }
    bool replaying() const { return replaying_; }
    /// Battles so far, started directly or from the menus.
    int battles() const { return battles_; }
    /// True once after each scene load (of any scene, by any means) since the last call.
    bool sceneChanged();

    /// The battle has ended and its win or lose popup is open.
    bool battleOver();
    /// The screen is now `width` x `height` pixels (both above 0): the engine's screen and UI take
    /// the size and the camera is fitted again as the battle's camera script fits it at the start.
    void resize(int width, int height);

private:
    const GameContent& content_;
    uint64_t seed_;
    double step_;  // the fixed step of play
    engine::PreferencesStore prefs_;
    std::optional<engine::PreferencesStore> replayPrefs_;  // a replay's copy of prefs_, in use while it runs
    std::optional<BattleHistory> ownHistory_;  // the one beside the preferences
    engine::World world_;
    int battles_ = 0;

    void launch(const LaunchOptions& o, uint64_t seed);
    void usePlayersPreferences();
    uint64_t nextSeed() const;
    void beforeScene(const std::string& name);
    void adoptMenuBattle();
    void battleLoaded(const LaunchOptions& o, uint64_t seed, bool recorded);
    void makeSpeedControl();
    void showSpeed();
    void battleEnded();
    engine::Ref<engine::Text> speedText_;
    BattleClock clock_;
    BattleRecording recording_;
    BattleHistory* history_ = nullptr;
    BattleControls controls_{world_};  // the player's line widgets as numbered at launch
    std::function<void(const LinePress&, BattleControls::Press)> replayReport_;
    uint64_t frames_ = 0;
    size_t nextPress_ = 0;
    bool replaying_ = false;
    bool ended_ = false;
    bool launching_ = false;       // our own load of the battle scene is under way
    bool menuBattle_ = false;      // the menus loaded the battle scene; not yet set up here
    bool recorded_ = false;        // the current battle goes to the history when it ends
    bool pressing_ = false;        // a press of ours is under way (recorded already, or the replay's own)
    uint64_t menuSeed_ = 0;
    uint64_t scenesSeen_ = 0;
};

}  // namespace game
