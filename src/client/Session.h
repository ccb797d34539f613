#pragma once

#include <optional>
#include <string>
// The client's running world and the battles played in it one after another. A battle is
// prepared by the game's own launch preparation (game::prepareLaunch), as battle-sim's run
// prepares it, so the battle in the window is the battle battle-sim runs for the same options,
// seed and frame times.

#include <cstdint>
#include <vector>

#include "platform/PreferencesStore.h"
#include "platform/World.h"
#include "setup/Launch.h"

namespace game {
class GameContent;
}

namespace client {

class Session {
public:
    /// A world with `content`'s catalogue and scenes (the content must outlive the session),
    /// preferences kept in memory, the global generator seeded with `seed`, and a screen of
    /// `width` x `height` pixels (std::invalid_argument unless both are above 0). No battle yet.
    Session(const game::GameContent& content, uint64_t seed, int width, int height,
            const std::optional<std::string>& prefsFile = std::nullopt);
    /// Saves the preferences (an orderly quit).
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// The running world the battles are played in.
    engine::World& world() { return world_; }
    /// The global generator's seed at the start.
    uint64_t seed() const { return seed_; }

    /// Prepares the battle `o` describes and loads the battle scene at once (call between frames).
    /// Throws game::LaunchError for bad options.
    void startBattle(const game::LaunchOptions& o);
    /// Starts another battle in random mode.
    void startRandomBattle();
    /// Battles started so far.
    int battles() const { return battles_; }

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
};

}  // namespace client
