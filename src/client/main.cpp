// skirmish-lines: the desktop client. Opens a phone-shaped window on the game and plays it.
//
//   skirmish-lines                                  the game, from its home screen
//   skirmish-lines --mode studio --location 3 --player karate:10,knight:5 --enemy spear:12,brute:4
//   skirmish-lines --mode campaign --battle 4 --player hammer:6,hunter:3   straight into a battle
//   skirmish-lines --mode random [--seed 3] | --mode tutorial [--tutorial 2]
//   skirmish-lines --screenshot shot.png --at 20 [battle options]   a frame, no display needed
//   skirmish-lines --do "press goCampaign" --do "shot home.png" ... | --script FILE
//                                                   battle-sim play's steps plus "shot PATH", headless
//   skirmish-lines --draw-bench 1000 [--frames 300]                 drawing cost, one JSON line
//
// The battle options are battle-sim run's. In the window: the mouse or touch presses controls,
// Escape is the back key (in a battle it opens the pause popup).

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

#include "client/App.h"
#include "client/SdlAudio.h"
#include "client/Synth.h"
#include "content/GameContent.h"
#include "platform/GlobalRandom.h"
#include "platform/PreferencesStore.h"
#include "platform/nav/NavMeshCache.h"
#include "setup/CommandLine.h"
#include "setup/Launch.h"
#include "setup/LaunchArguments.h"

namespace {

struct Command {
    client::AppOptions app;
    std::string contentDir;  // empty: the installed or built-in content
    std::string seed;  // empty: drawn
    std::string screenshot;
    int drawBench = 0;
    int benchFrames = 300;
    std::string prefs;
    CLI::Option* prefsOption = nullptr;
    std::string replay;
    int entry = -1;
    CLI::Option* modeOption = nullptr;
    std::string model;
    client::ScriptOptions script;
};

// Bounds of the client's own values. A screenshot never waits past the longest battle, a window
// that closes by itself does so within a day, and the drawing bench stays a measurement.
constexpr double kMaxScreenshotTime = 900;
constexpr double kMaxQuitAfter = 86400;
constexpr int kMaxDrawBenchUnits = 5000;
constexpr int kMaxBenchFrames = 100000;
constexpr int kMinSize = 16, kMaxSize = 8192;

void addOptions(CLI::App& cli, Command& c) {
    c.app.battle.emplace();
    game::LaunchOptions& b = *c.app.battle;
    b.mode = "random";
    cli.add_option("--content", c.contentDir, "folder of the game's content data");
    c.modeOption = cli.add_option("--mode", b.mode, "go straight into a battle: studio, campaign, random or tutorial");
    cli.add_option("--location", b.location, "studio battlefield, 1 to 8 (the chooser's), or 9 (Grand Plain, for huge battles)")->capture_default_str();
    cli.add_option("--player", b.player, "the player's lines, kind:count joined by commas");
    cli.add_option("--enemy", b.enemy, "the enemy's lines (studio)");
    cli.add_option("--battle", b.battle, "campaign battle number")->capture_default_str();
    cli.add_option("--tutorial", b.tutorial, "tutorial battle 1 or 2")->capture_default_str();
    cli.add_option("--seed", c.seed, "seed of the global generator, 0 to 2^64-1 (default: drawn and printed)");
    cli.add_option("--screenshot", c.screenshot, "write the frame at game time --at to this PNG and exit (no display needed)");
    cli.add_option("--at", c.app.at, "game seconds for --screenshot, 0 to 900")->capture_default_str();
    cli.add_option("--crowd", c.app.crowd, "--screenshot: put this many units (0 to 5000, the kinds in turn, the sides in turn) on the field at the start");
    cli.add_option("--width", c.app.width, "window or frame width in pixels, 16 to 8192")->capture_default_str();
    cli.add_option("--height", c.app.height, "window or frame height in pixels, 16 to 8192")->capture_default_str();
    cli.add_option("--quit-after", c.app.quitAfter, "close the window after this many real seconds, up to 86400 (0: never)");
    c.prefsOption = cli.add_option("--prefs", c.prefs, "preferences file (default: the user's data folder)");
    auto* replay = cli.add_option("--replay", c.replay, "play a recorded battle: a recording or the history file beside the preferences");
    cli.add_option("--entry", c.entry, "with --replay of a history: entry 0 (oldest) up, or -1 (newest)")
        ->capture_default_str()
        ->needs(replay);
    cli.add_option("--draw-bench", c.drawBench, "measure drawing with N units (1 to 5000) on the field and print one JSON line");
    cli.add_option("--frames", c.benchFrames, "frames measured by --draw-bench, 1 to 100000")->capture_default_str();
    cli.add_option("--model", c.model, "the device model text (an iPad model gives the tablet layout)");
    cli.add_option("--do", c.script.steps, "a step of battle-sim play, or \"shot PATH\" (repeatable; runs headless)");
    cli.add_option("--script", c.script.script, "a file of such steps, one a line");
    cli.add_option("--set", c.script.sets, "KEY=INT written to the preferences before the menu loads (with --do/--script)");
}

bool scripted(const Command& c) { return !c.script.steps.empty() || !c.script.script.empty(); }

uint64_t seedOf(const std::string& text) {
    return text.empty() ? engine::GlobalRandom::seedFromEntropy() : game::parseSeed(text, "--seed");
}

void checkOptions(Command& c) {
    using game::checkedRange;
    // Without --mode the window opens on the game's home screen (a screenshot still shows a
    // random battle, as it always has).
    if (!*c.modeOption && c.screenshot.empty()) c.app.battle.reset();
    if (c.app.battle) {
        game::validateLaunch(*c.app.battle);
        if (c.app.battle->mode == "campaign") checkedRange(c.app.battle->battle, "--battle", 1, game::kMaxBattleNumber);
    }
    if (scripted(c)) {
        if (c.app.battle) throw game::LaunchError{"--do, --script: the steps start at the home screen; leave out --mode"};
        if (!c.screenshot.empty()) throw game::LaunchError{"--do, --script: take screenshots with the step \"shot PATH\""};
        client::checkScript(c.script);
    }
    checkedRange(c.app.width, "--width", kMinSize, kMaxSize);
    checkedRange(c.app.height, "--height", kMinSize, kMaxSize);
    checkedRange(c.app.at, "--at", 0.0, kMaxScreenshotTime);
    checkedRange(c.app.quitAfter, "--quit-after", 0.0, kMaxQuitAfter);
    if (c.drawBench != 0) checkedRange(c.drawBench, "--draw-bench", 1, kMaxDrawBenchUnits);
    checkedRange(c.app.crowd, "--crowd", 0, kMaxDrawBenchUnits);
    checkedRange(c.benchFrames, "--frames", 1, kMaxBenchFrames);
    if (*c.prefsOption) game::checkedPrefsPath(c.prefs);
}

// The sound card comes with the first scene; each later scene brings its clips again.
void connectSound(engine::World& world, bool first) {
    if (first)
        client::installSdlAudio(world);  // false: no sound card, already said in one line
    else
        client::fillClipSamples(world);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Skirmish Lines: a real-time battle game in a phone-shaped window."};
    game::oneLineErrors(cli, "skirmish-lines");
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
        if (!c.replay.empty()) {
            try {
                c.app.replay = game::loadRecording(c.replay, c.entry);
            } catch (const game::RecordingError& e) {
                throw game::LaunchError{"--replay: " + e.message};
            }
        }
    } catch (const game::LaunchError& e) {
        std::cerr << "skirmish-lines: " << e.message << '\n';
        return 2;
    }
    c.contentDir = game::contentFolder(c.contentDir);
    // Built navmeshes are kept in the user's data folder (none without a home: built each run).
    if (auto data = engine::PreferencesStore::defaultFolder("skirmish-lines"); data.is_absolute())
        engine::nav::keepNavMeshesIn(data / "navmeshes");
    std::unique_ptr<game::GameContent> content;
    try {
        content = game::GameContent::load(c.contentDir);
    } catch (const std::exception& e) {
        std::cerr << "skirmish-lines: " << e.what() << '\n';
        return 1;
    }
    c.app.contentDir = c.contentDir;
    if (!c.model.empty()) c.app.model = c.model;
    if (c.drawBench > 0)
        return client::runDrawBenchCommand(*content, c.drawBench, c.benchFrames, c.app.width, c.app.height);
    if (scripted(c)) {
        if (*c.prefsOption) c.script.prefs = c.prefs;
        return client::runScript(*content, c.app, c.script, seed);
    }
    if (c.app.screenshot) return client::runScreenshot(*content, c.app, seed);
    const auto folder = engine::PreferencesStore::defaultFolder("skirmish-lines");
    c.app.prefsFile = !*c.prefsOption ? (folder / "preferences.json").string() : c.prefs;
    c.app.languageFile = (std::filesystem::path(*c.app.prefsFile).parent_path() / "language.json").string();
    return client::runWindow(*content, c.app, seed, connectSound);
}
