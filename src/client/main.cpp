// skirmish-lines: the desktop client. Opens a phone-shaped window on a battle and plays it.
//
//   skirmish-lines                                  a random battle
//   skirmish-lines --seed 3                         the same, from a chosen seed
//   skirmish-lines --mode studio --location 3 --player karate:10,knight:5 --enemy spear:12,brute:4
//   skirmish-lines --mode campaign --battle 4 --player hammer:6,hunter:3
//   skirmish-lines --mode tutorial [--tutorial 2]
//   skirmish-lines --screenshot shot.png --at 20 [battle options]   a frame, no display needed
//   skirmish-lines --draw-bench 1000 [--frames 300]                 drawing cost, one JSON line
//
// The battle options are battle-sim run's. In the window: click a line's widget to deploy that
// line, Escape is the back key; once the battle-end popup is up, a click or Enter starts another
// random battle and Escape quits.

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

#include "client/App.h"
#include "client/SdlAudio.h"
#include "client/Synth.h"
#include "content/GameContent.h"
#include "platform/GlobalRandom.h"
#include "platform/PreferencesStore.h"
#include "setup/Launch.h"

#ifndef SL_CONTENT_DIR
#define SL_CONTENT_DIR "content"
#endif

namespace {

struct Command {
    client::AppOptions app;
    std::string contentDir = SL_CONTENT_DIR;
    double seed = -1;
    std::string screenshot;
    int drawBench = 0;
    int benchFrames = 300;
    std::string prefs;
};

void addOptions(CLI::App& cli, Command& c) {
    game::LaunchOptions& b = c.app.battle;
    b.mode = "random";
    cli.add_option("--content", c.contentDir, "folder of the game's content data");
    cli.add_option("--mode", b.mode, "studio, campaign, random or tutorial")->capture_default_str();
    cli.add_option("--location", b.location, "studio battlefield, 1 to 8")->capture_default_str();
    cli.add_option("--player", b.player, "the player's lines, kind:count joined by commas");
    cli.add_option("--enemy", b.enemy, "the enemy's lines (studio)");
    cli.add_option("--battle", b.battle, "campaign battle number")->capture_default_str();
    cli.add_option("--tutorial", b.tutorial, "tutorial battle 1 or 2")->capture_default_str();
    cli.add_option("--seed", c.seed, "seed of the global generator (default: drawn and printed)");
    cli.add_option("--screenshot", c.screenshot, "write the frame at game time --at to this PNG and exit (no display needed)");
    cli.add_option("--at", c.app.at, "game seconds for --screenshot")->capture_default_str();
    cli.add_option("--width", c.app.width, "window or frame width in pixels")->capture_default_str();
    cli.add_option("--height", c.app.height, "window or frame height in pixels")->capture_default_str();
    cli.add_option("--quit-after", c.app.quitAfter, "close the window after this many real seconds (0: never)");
    cli.add_option("--prefs", c.prefs, "preferences file (default: the user's data folder)");
    cli.add_option("--draw-bench", c.drawBench, "measure drawing with N units on the field and print one JSON line");
    cli.add_option("--frames", c.benchFrames, "frames measured by --draw-bench")->capture_default_str();
}

uint64_t seedOf(double v) {
    if (v < 0) return engine::GlobalRandom::seedFromEntropy();
    if (v > 1.8e19 || v != static_cast<double>(static_cast<uint64_t>(v)))
        throw game::LaunchError{"--seed: must be a whole number from 0"};
    return static_cast<uint64_t>(v);
}

void checkOptions(const Command& c) {
    game::validateLaunch(c.app.battle);
    if (c.app.width < 1 || c.app.height < 1) throw game::LaunchError{"--width, --height: must be 1 or more"};
    if (!(c.app.at >= 0)) throw game::LaunchError{"--at: must be 0 or more game seconds"};
    if (c.drawBench < 0) throw game::LaunchError{"--draw-bench: must be 1 or more units"};
    if (c.benchFrames < 1) throw game::LaunchError{"--frames: must be 1 or more"};
}

// The sound card comes with the first battle; each later battle scene brings its clips again.
void connectSound(engine::World& world, int battle) {
    if (battle == 1)
        client::installSdlAudio(world);  // false: no sound card, already said in one line
    else
        client::fillClipSamples(world);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Skirmish Lines: a real-time battle game in a phone-shaped window."};
    Command c;
    addOptions(cli, c);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    uint64_t seed = 0;
    try {
        checkOptions(c);
        seed = seedOf(c.seed);
        if (!c.screenshot.empty()) c.app.screenshot = c.screenshot;
    } catch (const game::LaunchError& e) {
        std::cerr << "skirmish-lines: " << e.message << '\n';
        return 2;
    }
    if (const char* env = std::getenv("SKIRMISH_CONTENT_DIR"); env && c.contentDir == SL_CONTENT_DIR) c.contentDir = env;
    std::unique_ptr<game::GameContent> content;
    try {
        content = game::GameContent::load(c.contentDir);
    } catch (const std::exception& e) {
        std::cerr << "skirmish-lines: " << e.what() << '\n';
        return 1;
    }
    if (c.drawBench > 0)
        return client::runDrawBenchCommand(*content, c.drawBench, c.benchFrames, c.app.width, c.app.height);
    if (c.app.screenshot) return client::runScreenshot(*content, c.app, seed);
    c.app.prefsFile = c.prefs.empty()
                          ? (engine::PreferencesStore::defaultFolder("skirmish-lines") / "preferences.json").string()
                          : c.prefs;
    return client::runWindow(*content, c.app, seed, connectSound);
}
