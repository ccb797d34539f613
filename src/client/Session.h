#pragma once
// The client's running world: the game from its menu scene through battles and back, as the
// scenes themselves lead. The world holds the content's catalogue and scenes from the start, the
// texts in the player's language and the device's model; a battle may also be started directly
// (the command line's battle options), prepared by the same launch code as battle-sim's, so the
// battle in the window is the battle battle-sim runs for the same options, seed and frame times.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "battle/BattleControls.h"
#include "client/BattleClock.h"
#include "platform/PreferencesStore.h"
#include "setup/BattleRecording.h"
#include "platform/World.h"
#include "platform/ui/UiElements.h"
#include "setup/Launch.h"

namespace game {
class GameContent;
}

namespace client {

class Session {
public:
    /// A world with `content`'s catalogue and scenes (the content must outlive the session),
    /// preferences in `prefsFile` (in memory without one), the global generator seeded with
    /// `seed`, and a screen of `width` x `height` pixels (std::invalid_argument unless both are
    /// above 0). No scene yet.
    Session(const game::GameContent& content, uint64_t seed, int width, int height,
            const std::optional<std::string>& prefsFile = std::nullopt);
    /// Saves the preferences (an orderly quit).
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// The running world.
    engine::World& world() { return world_; }
    /// The global generator's seed at the start.
    uint64_t seed() const { return seed_; }

    /// Reads the texts of every language from `contentDir` and installs them; the player's
    /// choice of language is kept in `choiceFile` (none: not kept). Throws the loader's errors.
    void installTexts(const std::filesystem::path& contentDir, const std::filesystem::path& choiceFile = {});
    /// The device's model text (a tablet's model gives the tablet layout).
    void setModel(const std::string& model);

    /// Loads the menu scene "LevelSelection" at once (call between frames).
    void startMenu();
    /// Prepares the battle `o` describes and loads the battle scene at once (call between frames).
    /// Throws game::LaunchError for bad options.
    void startBattle(const game::LaunchOptions& o);
    /// Starts another battle in random mode.
    void startRandomBattle();
    /// Plays a recorded battle again: its launch, seed and line presses at their frames. A replay
    /// is not added to the history. Throws game::LaunchError for a recording this game cannot launch.
    void startReplay(const game::BattleRecording& r);

    /// Steps the world for `realSeconds` of real time at the game speed, in fixed 1/60 s steps
    /// (none, one or several); outside a battle the speed goes back to 1x. Returns the steps taken.
    int advance(double realSeconds);
    /// One fixed step (with a replay's presses that are due before it).
    void step();
    /// The game speed of the battle.
    BattleClock& clock() { return clock_; }
    /// The current battle as recorded so far: launch, seed and presses; its result once it ended.
    const game::BattleRecording& recording() const { return recording_; }
    /// Fixed steps since the current battle's scene loaded, less those in which its clock stood still.
    uint64_t frames() const { return frames_; }
    /// Where battles played (not replayed) go once they end; nullptr: nowhere. Must outlive the
    /// session. Every battle scene starts as a battle in a fresh world does (its game time at 0,
    /// new agents and trigger shapes in slot order), so each battle is battle-sim's and replays exactly.
    /// The home screen's history screen lists it and asks for its replays, which the session starts.
    void setHistory(game::BattleHistory* history);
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
    const game::GameContent& content_;
    uint64_t seed_;
    engine::PreferencesStore prefs_;
    engine::World world_;
    int battles_ = 0;

    void launch(const game::LaunchOptions& o, uint64_t seed);
    uint64_t nextSeed() const;
    void beforeScene(const std::string& name);
    void adoptMenuBattle();
    void battleLoaded(const game::LaunchOptions& o, uint64_t seed, bool recorded);
    void makeSpeedControl();
    void showSpeed();
    engine::Ref<engine::Text> speedText_;
    void battleEnded();
    BattleClock clock_;
    game::BattleRecording recording_;
    game::BattleHistory* history_ = nullptr;
    game::BattleControls controls_{world_};  // the player's line widgets as numbered at launch
    uint64_t frames_ = 0;
    size_t nextPress_ = 0;
    bool replaying_ = false;
    bool ended_ = false;
    bool launching_ = false;       // our own load of the battle scene is under way
    bool menuBattle_ = false;      // the menus loaded the battle scene; not yet set up here
    bool recorded_ = false;        // the current battle goes to the history when it ends
    uint64_t menuSeed_ = 0;
    uint64_t scenesSeen_ = 0;
};

}  // namespace client
