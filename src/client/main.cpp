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
//   skirmish-lines --threads 4 ...                                  the threads a battle's loops share (0: the hardware's)
//
// The battle options are battle-sim run's. In the window: the mouse or touch presses controls,
// Escape is the back key (in a battle it opens the pause popup).

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <iostream>

#include "client/App.h"
#include "client/SdlAudio.h"
#include "client/SoundMaker.h"
#include "client/SynthesizedClips.h"
#include "client/Synth.h"
#include "client/WebPage.h"
#include "content/GameContent.h"
#include "platform/GlobalRandom.h"
#include "platform/PreferencesStore.h"
#include "platform/WorkerPool.h"
#include "platform/nav/NavMeshCache.h"
#include "setup/CommandLine.h"
#include "setup/Launch.h"
#include "setup/LaunchArguments.h"

namespace {

struct Command {
    client::AppOptions app;
    std::string contentDir;  // empty: the installed or built-in content
    std::optional<uint64_t> seed;  // none: drawn
    std::string screenshot;
    CLI::Option* screenshotOption = nullptr;
    int threads = 0;
    int drawBench = 0;
    int benchFrames = 300;
    std::string prefs;
    CLI::Option* prefsOption = nullptr;
    std::string replay;
    int entry = -1;
    CLI::Option* modeOption = nullptr;
    std::string mode = "random";  // a screenshot without --mode shows a random battle
    std::string model;
    client::ScriptOptions script;
    game::NumberOptions numbers;
    CLI::App* cli = nullptr;
    bool given(const std::string& option) const { return cli->count(option) > 0; }
};

// Bounds of the client's own values. A screenshot never waits past the longest battle, a window
// that closes by itself does so within a day, and the drawing bench stays a measurement.
constexpr double kMaxScreenshotTime = 900;
constexpr double kMaxQuitAfter = 86400;
constexpr int kMaxDrawBenchUnits = 5000;
constexpr int kMaxBenchFrames = 100000;
constexpr int kMinSize = 16, kMaxSize = 8192;

void addOptions(CLI::App& cli, Command& c) {
    c.cli = &cli;
    game::NumberOptions& n = c.numbers;
    c.app.battle.emplace();
    game::LaunchOptions& b = *c.app.battle;
    cli.add_option("--content", c.contentDir, "folder of the game's content data");
    c.modeOption = cli.add_option("--mode", c.mode, "go straight into a battle: studio, campaign, random or tutorial");
    n.whole(cli, "--location", b.location, "studio battlefield, 1 to 8 (the chooser's), or 9 (Grand Plain, for huge battles)", 1, 9);
    cli.add_option("--player", b.player, "the player's lines, kind:count joined by commas");
    cli.add_option("--enemy", b.enemy, "the enemy's lines (studio)");
    n.whole(cli, "--battle", b.battle, "campaign battle number, 1 to 1000000", 1, game::kMaxBattleNumber);
    n.whole(cli, "--tutorial", b.tutorial, "tutorial battle 1 or 2", 1, 2);
    n.seed(cli, "--seed", c.seed, "seed of the global generator, 0 to 2^64-1 (default: drawn and printed)");
    c.screenshotOption =
        cli.add_option("--screenshot", c.screenshot, "write the frame at game time --at to this PNG and exit (no display needed)");
    n.number(cli, "--at", c.app.at, "game seconds for --screenshot, 0 to 900", 0, kMaxScreenshotTime);
    n.whole(cli, "--crowd", c.app.crowd,
            "--screenshot: put this many units (0 to 5000, the kinds in turn, the sides in turn) on the field at the start", 0,
            kMaxDrawBenchUnits);
    n.whole(cli, "--width", c.app.width, "window or frame width in pixels, 16 to 8192", kMinSize, kMaxSize);
    n.whole(cli, "--height", c.app.height, "window or frame height in pixels, 16 to 8192", kMinSize, kMaxSize);
    n.number(cli, "--quit-after", c.app.quitAfter, "close the window after this many real seconds, 0 to 86400 (0: never)", 0,
             kMaxQuitAfter);
    c.prefsOption = cli.add_option("--prefs", c.prefs, "preferences file (default: the user's data folder)");
    auto* replay = cli.add_option("--replay", c.replay, "play a recorded battle: a recording or the history file beside the preferences");
    n.whole(cli, "--entry", c.entry, "with --replay of a history: entry 0 (oldest) up, or -1 (newest) down", INT32_MIN, INT32_MAX)
        ->needs(replay);
    n.whole(cli, "--draw-bench", c.drawBench, "measure drawing with N units (1 to 5000) on the field and print one JSON line", 1,
            kMaxDrawBenchUnits);
    n.whole(cli, "--frames", c.benchFrames, "frames measured by --draw-bench, 1 to 100000", 1, kMaxBenchFrames);
    cli.add_option("--model", c.model, "the device model text (an iPad model gives the tablet layout)");
    cli.add_option("--do", c.script.steps, "a step of battle-sim play, or \"shot PATH\", \"view ZOOM [X Z]\" or \"drawtime N\" (repeatable; runs headless)");
    cli.add_option("--script", c.script.script, "a file of such steps, one a line");
    cli.add_flag("--first-frame-time", c.app.firstFrameTime, "print the seconds from the start to the window's first frame");
    n.whole(cli, "--threads", c.threads,
            "threads that share each frame's per-unit loops, 0 to 64 (0: the hardware's, at most 8; 1: the main one only)", 0,
            engine::WorkerPool::kMaxThreads);
    cli.add_option("--set", c.script.sets, "KEY=INT written to the preferences before the menu loads (with --do/--script)");
}

bool scripted(const Command& c) { return !c.script.steps.empty() || !c.script.script.empty(); }

// The options each way of running takes (beside --content, --width and --height, which all take).
// A run is the drawing bench with --draw-bench, a script with --do or --script, a picture with
// --screenshot, else the window.
const char* const kBattleOptions[] = {"--mode", "--location", "--player", "--enemy", "--battle", "--tutorial"};
struct RunKind {
    const char* name;  // as a refusal names it
    std::vector<std::string> takes;
};

RunKind runKind(const Command& c) {
    std::vector<std::string> battle(std::begin(kBattleOptions), std::end(kBattleOptions));
    const auto with = [&](std::vector<std::string> more) {
        more.insert(more.end(), battle.begin(), battle.end());
        return more;
    };
    if (c.given("--draw-bench")) return {"the drawing bench (--draw-bench)", {"--draw-bench", "--frames"}};
    if (scripted(c))
        return {"a run of steps (--do, --script)",
                {"--do", "--script", "--set", "--prefs", "--seed", "--replay", "--entry", "--model", "--threads"}};
    if (c.given("--screenshot"))
        return {"a screenshot (it keeps its settings in memory)",
                with({"--screenshot", "--at", "--crowd", "--seed", "--replay", "--entry", "--model", "--threads"})};
    return {"the window", with({"--seed", "--prefs", "--replay", "--entry", "--model", "--quit-after", "--first-frame-time", "--threads"})};
}

void checkOptions(Command& c) {
    c.numbers.read();
    if (c.screenshotOption->count() > 0 && c.screenshot.empty())
        throw game::LaunchError{"--screenshot: needs the path of the PNG to write (got nothing)"};
    // Options the run has no use for are refused, not ignored.
    const auto onlyWith = [&](const char* option, bool used, const char* why) {
        if (c.given(option) && !used) throw game::LaunchError{std::string(option) + ": " + why};
    };
    const bool window = !c.given("--draw-bench") && !scripted(c) && !c.given("--screenshot");
    if (window) {
        onlyWith("--at", false, "goes with --screenshot (the game time of the frame)");
        onlyWith("--crowd", false, "goes with --screenshot (the units put on its field)");
        onlyWith("--frames", false, "goes with --draw-bench (the frames it measures)");
        onlyWith("--set", false, "goes with --do or --script (a window keeps the settings of its preferences file)");
    }
    if (scripted(c)) {
        onlyWith("--mode", false, "the steps start at the home screen; leave out --mode");
        onlyWith("--screenshot", false, "a run of steps takes its screenshots with the step \"shot PATH\"");
    }
    const RunKind run = runKind(c);
    for (const CLI::Option* opt : c.cli->get_options()) {
        const std::string& name = opt->get_name();
        if (opt->count() == 0 || name == "--help" || name == "--content" || name == "--width" || name == "--height") continue;
        if (std::find(run.takes.begin(), run.takes.end(), name) == run.takes.end())
            throw game::LaunchError{name + ": has no use in " + run.name + "; leave it out"};
    }
    // Without --mode the window opens on the game's home screen (a screenshot still shows a
    // random battle, as it always has).
    if (!*c.modeOption && c.screenshot.empty()) {
        c.app.battle.reset();
        for (const char* option : kBattleOptions)
            onlyWith(option, false, "goes with --mode (without it the game opens on its home screen)");
    }
    if (c.app.battle) {
        c.app.battle->mode = game::launchModeNamed(c.mode);
        game::validateLaunch(*c.app.battle);
        game::refuseUnusedLaunchOptions(*c.app.battle, [&](std::string_view option) { return c.given(std::string(option)); });
    }
    if (scripted(c)) client::checkScript(c.script);
    if (*c.prefsOption) game::checkedPrefsPath(c.prefs);
}

// The sound card comes with the first scene, and the sounds with it: the audio service asks the
// provider for a clip's sound as it plays. They are made off the frame loop, so the window shows
// its first frame at once; the music and every cue of the content are asked for at once, so that
// each is made before it is first played.
class Sound {
public:
    explicit Sound(const game::GameContent& content) {
        ahead_ = content.menuCues().all();
        ahead_.insert(ahead_.end(), content.cues().all().begin(), content.cues().all().end());
    }
    void sceneLoaded(engine::World& world, bool first) {
        if (first) client::installSdlAudio(world);  // false: no sound card, already said in one line
        client::provideSynthesizedClips(world, maker_, client::SynthesizedClips::Wait::no, ahead_);
    }
    void beforeFrame() { maker_.step(); }  // makes a cue or a slice of a track here, only without threads

private:
    client::SoundMaker maker_;
    std::vector<client::SynthesizedClips::Clip> ahead_;
};

}  // namespace

int main(int argc, char** argv) {
    client::installWebPage();  // a web page's saves reach the browser's storage
    CLI::App cli{"Skirmish Lines: a real-time battle game in a phone-shaped window."};
    game::oneLineErrors(cli, "skirmish-lines");
    Command c;
    addOptions(cli, c);
    game::refuseOptionsAsValues(cli);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    uint64_t seed = 0;
    try {
        checkOptions(c);
        seed = c.seed ? *c.seed : engine::GlobalRandom::seedFromEntropy();
        if (!c.screenshot.empty()) c.app.screenshot = c.screenshot;
        if (!c.replay.empty()) {
            try {
                c.app.replay = game::loadRecording(c.replay, c.entry);
            } catch (const game::RecordingError& e) {
                throw game::LaunchError{"--replay: " + e.message};
            }
        }
    } catch (const game::LaunchError& e) {
        std::cerr << "skirmish-lines: " << game::oneLine(e.message) << '\n';
        return 2;
    }
#ifdef __EMSCRIPTEN__
    // A web page carries its content in its data, at /content (web/page.cmake).
    if (c.contentDir.empty() && !std::getenv("SKIRMISH_CONTENT_DIR")) c.contentDir = "/content";
#endif
    c.contentDir = game::contentFolder(c.contentDir);
    // Built navmeshes are kept in the user's data folder (none without a home: built each run).
    if (auto data = engine::PreferencesStore::defaultFolder("skirmish-lines"); data.is_absolute())
        engine::nav::keepNavMeshesIn(data / "navmeshes");
    std::unique_ptr<game::GameContent> content;
    try {
        content = game::GameContent::load(c.contentDir);
    } catch (const std::exception& e) {
        std::cerr << "skirmish-lines: " << game::oneLine(e.what()) << '\n';
        return 1;
    }
    c.app.contentDir = c.contentDir;
    if (!c.model.empty()) c.app.model = c.model;
    if (c.drawBench > 0)
        return client::runDrawBenchCommand(*content, c.drawBench, c.benchFrames, c.app.width, c.app.height);
    // The threads every battle's world here shares its per-unit loops on.
    auto workers = std::make_unique<engine::WorkerPool>(c.threads);
    c.app.workers = workers.get();
    if (scripted(c)) {
        if (*c.prefsOption) c.script.prefs = c.prefs;
        // The steps' output is the run's record on stdout; a drawn seed is said beside it.
        if (!c.seed) std::cerr << "skirmish-lines: seed " << seed << " (drawn; --seed " << seed << " runs the same steps again)\n";
        return client::webPageDone(client::runScript(*content, c.app, c.script, seed));
    }
    if (c.app.screenshot) return client::runScreenshot(*content, c.app, seed);
    const auto folder = engine::PreferencesStore::defaultFolder("skirmish-lines");
    c.app.prefsFile = !*c.prefsOption ? (folder / "preferences.json").string() : c.prefs;
    c.app.languageFile = (std::filesystem::path(*c.app.prefsFile).parent_path() / "language.json").string();
    auto sound = std::make_unique<Sound>(*content);
    const int status = client::runWindow(
        *content, c.app, seed,
        [sound = sound.get()](engine::World& w, bool first) {
            client::showWebPageWorld(&w);
            sound->sceneLoaded(w, first);
        },
        [sound = sound.get()](engine::World&) { sound->beforeFrame(); });
#ifdef __EMSCRIPTEN__
    if (status == 0) {
        // In a web page runWindow returns while the game goes on in the browser's frames: what
        // it uses is kept for the page's life.
        (void)content.release();
        (void)workers.release();
        (void)sound.release();
        return 0;
    }
#endif
    client::showWebPageWorld(nullptr);
    return status;
}
