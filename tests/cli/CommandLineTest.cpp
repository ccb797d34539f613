// The two programs as a user runs them: every input that once crashed, hung or silently did
// something else, with the exit status and the message it must give now.

#include <gtest/gtest.h>

#include "common/TextFiles.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Starts the two built programs as child processes and judges them by exit status, standard output
// and standard error, so a crash or a hang fails one case and not the whole test program. The
// first test walks a table: a case's setup prepares a fresh folder, split turns its command line
// into arguments, run starts the program and waits, and check inspects what is left. The second
// crosses numeric options with malformed values and compares the full message. The last two cover
// the client's first frame and the navmesh folder, the latter through several runs that share one
// data folder.
extern char** environ;

namespace {

namespace fs = std::filesystem;

using testctx::readText;
using testctx::writeText;

// A status of -1 is left only when the program could not be started; it cannot be mistaken for an
// exit status, which lies between 0 and 255.
struct Outcome {
    int status = -1;  // the exit status, or 128 + the signal
    bool hung = false;
    std::string out, err;
};

// Runs `program` with `args`, its output in files under `dir`, and kills it if it is still
// running after `limit` (a hang is a failure here, not a measurement).
Outcome run(const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
            std::chrono::seconds limit = std::chrono::seconds(120)) {
    // Each run in the same folder overwrites these two files, so read an Outcome and not the files
    // when comparing runs, and give a case's own files other names.
    const fs::path outFile = dir / "stdout.txt", errFile = dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is at its end from the start, so a program that reads it cannot sit waiting
    // for a terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The array borrows the characters of program and args, which outlive the spawn; the casts are
    // there because posix_spawn takes non-const pointers. The list must end with a null pointer.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    Outcome o;
    // posix_spawn returns an error number directly, 0 for success. The child gets this process's
    // current environment, which is how a variable set by EnvFor reaches it.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        o.err = "cannot start " + program;
        return o;
    }
    posix_spawn_file_actions_destroy(&actions);
    // A steady clock, so a change of the system time can neither shorten nor stretch the limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int wstatus = 0;
    for (;;) {
        // WNOHANG returns 0 while the child is running, which gives the loop a chance to look at
        // the deadline; a plain wait would hang along with the child.
        pid_t done = ::waitpid(pid, &wstatus, WNOHANG);
        if (done == pid) break;
        // SIGKILL cannot be caught or ignored, so the blocking wait that follows does end. It also
        // reaps the child and fills in wstatus, so a hung run reports 128 + 9 = 137 as well as the
        // hung flag.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &wstatus, 0);
            o.hung = true;
            break;
        }
        // A short sleep keeps the wait from using a whole core, at the cost of noticing the exit a
        // few milliseconds late.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The same convention as a shell: an exit with 2 gives 2, a death by SIGSEGV (11) gives 139,
    // so a crash cannot pass for a refusal.
    o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    // Read only once the child is gone, so the text is complete. Files also spare the child from
    // blocking on a full pipe when it prints a lot.
    o.out = readText(outFile);
    o.err = readText(errFile);
    return o;
}

// A fresh folder per case, removed afterwards.
struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& name) {
        // The process id keeps test programs running at the same time out of each other's folders.
        path = fs::temp_directory_path() / ("cli-" + name + "-" + std::to_string(::getpid()));
        // Clears what an interrupted run with the same process id may have left behind.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// A copy of the shipped content with `file`'s first match of `pattern` replaced.
std::function<void(const fs::path&)> contentWith(const std::string& file, const std::string& pattern,
                                                 const std::string& replacement) {
    // Captures copies of the three strings, because the returned function runs long after this
    // call and its temporaries are gone.
    return [=](const fs::path& dir) {
        // The whole content folder is copied first, so the damaged file is the only difference
        // from the shipped content.
        fs::copy(SL_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
        const std::string text = readText(dir / "content" / file);
        // Only the first match changes, so one value is damaged and the rest stays as it was. In
        // the replacement text a $ would have a special meaning to regex_replace.
        writeText(dir / "content" / file, std::regex_replace(text, std::regex(pattern), replacement,
                                                             std::regex_constants::format_first_only));
    };
}

// Makes a device node inside the case's own folder, so a program that renames or replaces its
// preferences file would hit this node and not the system's own under /dev.
std::function<void(const fs::path&)> device(unsigned major, unsigned minor) {
    return [=](const fs::path& dir) {
        // A failed ASSERT leaves only this lambda; the test loop has to ask for fatal failures
        // after calling it.
        ASSERT_EQ(::mknod((dir / "dev").c_str(), S_IFCHR | 0666, makedev(major, minor)), 0) << "mknod needs root";
    };
}

// lstat does not follow links, so a symbolic link put in the device's place counts as a change. A
// path that is gone gives false.
bool isCharDevice(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// nested(3) is [[[]]]: well-formed JSON at any depth, so a refusal must come from the depth and
// not from the syntax.
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Also used to tell the programs apart: comparing a case's program with kSim chooses the name its
// message must start with.
const std::string kSim = SL_BATTLE_SIM_PATH;
const std::string kClient = SL_CLIENT_PATH;
// One unit a side and at most one second of battle, for cases where only the options around it
// matter.
const std::string kShortStudio = "run --mode studio --player karate:1 --enemy karate:1 --max-time 1";

struct Case {
    std::string name;
    // A reference, so it must be bound to a string that outlives the table, such as kSim or
    // kClient; a temporary would dangle.
    const std::string& program;
    std::string args;                                      // split at spaces; {dir} is the case's folder
    int status;                                            // expected exit status
    std::string err;                                       // part of stderr ("" for none expected)
    std::string out = "";                                  // part of stdout
    std::function<void(const fs::path&)> setup = nullptr;  // before the run
    std::function<void(const fs::path&)> check = nullptr;  // after it
    bool needsRoot = false;
};

std::vector<std::string> split(std::string args, const fs::path& dir) {
    // Replaced before the split, so the folder's path must hold no spaces. The search restarts
    // from the beginning each time, so the path must not itself contain {dir} or the loop would
    // not end.
    for (size_t at; (at = args.find("{dir}")) != std::string::npos;) args.replace(at, 5, dir.string());
    std::vector<std::string> out;
    std::istringstream in(args);
    // Reading words from a stream cannot yield an empty one, so '' stands for an empty argument.
    // No other quoting is understood: a quote inside a word is passed on as it is.
    for (std::string a; in >> a;) out.push_back(a == "''" ? std::string() : a);
    return out;
}

// Cases run one after another, each in its own folder, and a failed expectation does not stop the
// ones after it.
TEST(CommandLineTest, EveryBadInputGetsItsStatusAndOneLineNeverASignalOrAHang) {
    const std::vector<Case> cases{
        // Seeds: exact unsigned 64-bit whole numbers, or a refusal naming the option.
        {"negative seed", kSim, "run --mode random --seed -1", 2, "--seed: must be a whole number from 0 to 18446744073709551615"},
        {"minus five", kSim, "run --mode random --seed -5", 2, "--seed: must be a whole number"},
        {"nan seed", kSim, "run --mode random --seed nan", 2, "(got \"nan\")"},
        {"minus infinity seed", kSim, "run --mode random --seed -inf", 2, "--seed"},
        {"fractional seed", kSim, "army --random --seed 1.5", 2, "--seed"},
        {"seed past 64 bits", kSim, "run --mode random --seed 18446744073709551616", 2, "--seed"},
        {"bench seed", kSim, "bench --seed -1", 2, "--seed"},
        {"odds seed", kSim, "odds --player karate:1 --enemy karate:1 --seed -1", 2, "--seed"},
        {"balance seed", kSim, "balance --seed -1", 2, "--seed"},
        {"balance max-time", kSim, "balance --max-time inf --kinds karate,heavy", 2, "--max-time"},
        {"client seed", kClient, "--seed -5", 2, "--seed: must be a whole number"},
        {"seed beyond a double's precision is used exactly", kSim, "run --mode random --max-time 1 --seed 9007199254740993", 0,
         "", "\"seed\":9007199254740993"},
        {"largest seed", kSim, "run --mode random --max-time 1 --seed 18446744073709551615", 0, "",
         "\"seed\":18446744073709551615"},
        // Times and steps: finite and within bounds, so every run ends and soon.
        {"endless max-time", kSim, "run --mode random --max-time 1e20", 2, "--max-time: must be a number from 1 to 3600 seconds (got \"1e20\")"},
        {"infinite max-time", kSim, "run --mode random --max-time inf", 2, "--max-time"},
        {"step that is 0 as a float", kSim, "run --mode random --dt 1e-300", 2, "--dt: must be a number from 0.001 to 0.25 seconds (got \"1e-300\")"},
        {"step that runs for hours", kSim, "run --mode random --dt 1e-7", 2, "--dt"},
        {"nan step", kSim, "run --mode random --dt nan", 2, "--dt"},
        {"odds max-time", kSim, "odds --player karate:1 --enemy karate:1 --max-time inf", 2, "--max-time"},
        {"select at infinity", kSim, kShortStudio + " --select inf:1", 2, "--select"},
        {"tiny bench", kSim, "bench --per-side 10 --seconds 0.001", 2, "--seconds: must be a number from 0.1 to 600 seconds"},
        {"endless bench", kSim, "bench --per-side 10 --seconds inf", 2, "--seconds"},
        {"huge bench", kSim, "bench --per-side 10 --seconds 1e12", 2, "--seconds"},
        {"crowded bench", kSim, "bench --per-side 100000 --seconds 1", 2, "--per-side: must be a whole number from 1 to 20000"},
        {"screenshot at infinity", kClient, "--screenshot {dir}/x.png --at inf", 2, "--at: must be a number from 0 to 900 seconds"},
        {"screenshot far away", kClient, "--screenshot {dir}/x.png --at 1e300", 2, "--at"},
        {"screenshot minutes away", kClient, "--screenshot {dir}/x.png --at 1e7", 2, "--at"},
        {"nan quit-after", kClient, "--quit-after nan", 2, "--quit-after: must be a number from 0 to 86400 seconds (got \"nan\")"},
        {"negative quit-after", kClient, "--quit-after -1", 2, "--quit-after"},
        {"draw bench without bound", kClient, "--draw-bench 200000", 2, "--draw-bench: must be a whole number from 1 to 5000"},
        {"frame of no pixels", kClient, "--screenshot {dir}/x.png --width 0", 2, "--width"},
        // Battle numbers: a documented range, and the stored number never wraps.
        {"last 32-bit battle", kSim, "run --mode campaign --battle 2147483647 --player karate:1", 2,
         "--battle: must be a whole number from 1 to 1000000"},
        {"army battle 0", kSim, "army --battle 0", 2, "--battle"},
        // Preferences paths: a folder or nothing is refused; what is not a regular file is left alone.
        {"root folder as preferences", kSim, kShortStudio + " --prefs /", 2, "--prefs: \"/\" is a folder"},
        {"folder path with a slash", kSim, kShortStudio + " --prefs {dir}/", 2, "is a folder"},
        {"empty preferences path", kSim, kShortStudio + " --prefs ''", 2, "--prefs: needs a file path"},
        {"client root folder", kClient, "--prefs /", 2, "--prefs: \"/\" is a folder"},
        {"null device as preferences", kSim, kShortStudio + " --prefs {dir}/dev", 0, "is a device, not a regular file", "\"winner\"",
         device(1, 3), [](const fs::path& dir) { EXPECT_TRUE(isCharDevice(dir / "dev")) << "renamed or replaced"; }, true},
        {"endless device as preferences", kSim, kShortStudio + " --prefs {dir}/dev", 0, "is a device", "\"winner\"", device(1, 5),
         [](const fs::path& dir) { EXPECT_TRUE(isCharDevice(dir / "dev")); }, true},
        {"FIFO as preferences", kSim, kShortStudio + " --prefs {dir}/fifo", 0, "is a FIFO", "\"winner\"",
         [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0); },
         [](const fs::path& dir) { EXPECT_TRUE(fs::is_fifo(dir / "fifo")); }},
        {"many stored keys print in linear time", kSim, kShortStudio + " --prefs {dir}/p.json", 0, "", "\"k59999\":59999",
         [](const fs::path& dir) {
             std::string text = "{";
             // Gives {"k0":0,"k1":1 and so on up to "k59999":59999, with a comma before every key
             // but the first. The case looks for that last key in the output, and the time limit
             // of run catches a program that slows down too much with the number of keys.
             for (int i = 0; i < 60000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
             writeText(dir / "p.json", text + "}");
         }},
        // Play scripts: regular files of a bounded size only, read without blocking.
        {"endless device as a play script", kSim, "play --script /dev/zero", 2, "--script: /dev/zero is a device, not a regular file"},
        {"client endless device as a script", kClient, "--script /dev/zero", 2, "--script: /dev/zero is a device"},
        {"FIFO as a play script", kSim, "play --script {dir}/fifo", 2, "is a FIFO", "",
         [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0); }},
        {"missing play script", kSim, "play --script {dir}/none.play", 2, "none.play: there is no such file"},
        {"play script beyond the bound", kSim, "play --script {dir}/long.play", 2, "is larger than 1048576 bytes", "",
         [](const fs::path& dir) { writeText(dir / "long.play", std::string(1 << 20, '#') + "\nsnapshot\n"); }},
        // Content that crashed or escaped the loader: exit 1, the file named.
        {"deep nesting in units", kSim, "--content {dir}/content catalogue", 1, "units.json: is not content: it nests arrays and objects deeper than 64 levels",
         "", contentWith("units.json", "\"lives\": [0-9.]+", "\"lives\": " + nested(300000))},
        {"deep nesting in projectiles", kSim, "--content {dir}/content catalogue", 1, "projectiles.json: is not content",
         "", contentWith("projectiles.json", "\\{", "{\"x\": " + nested(200000) + ", ")},
        {"number beyond a double", kSim, "--content {dir}/content catalogue", 1,
         "units.json: is not valid JSON: number overflow parsing '1e400'", "",
         contentWith("units.json", "\"lives\": [0-9.]+", "\"lives\": 1e400")},
        {"content file that is a FIFO", kSim, "--content {dir}/content catalogue", 1, "battlefields.json: file is a FIFO", "",
         [](const fs::path& dir) {
             fs::copy(SL_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
             // mkfifo fails if the name is taken, so the copied file has to go first.
             fs::remove(dir / "content" / "battlefields.json");
             // Opening a FIFO for reading normally blocks until someone writes to it, so a loader
             // that opened it without looking would hang here until the limit.
             ASSERT_EQ(::mkfifo((dir / "content" / "battlefields.json").c_str(), 0600), 0);
         }},
        // CLI11's own refusals are one line too.
        {"not a number", kSim, "run --dt abc", 2, "battle-sim: --dt: must be a number from 0.001 to 0.25 seconds (got \"abc\")"},
        {"unknown option", kClient, "--bogus", 2, "skirmish-lines: The following argument was not expected: --bogus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + ": " + c.args);
        // Creating device nodes needs root. Only this case is passed over, with a note, and the
        // others still run.
        if (c.needsRoot && ::geteuid() != 0) {
            std::cout << "[ skipped  ] " << c.name << " (making a device needs root)\n";
            continue;
        }
        // The name becomes part of a path that split will cut at spaces, so "seed past 64 bits"
        // turns into "seed-past-64-bits".
        std::string folder = c.name;
        for (char& ch : folder)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '-';
        // Lives for one turn of the loop, so the folder is removed before the next case, also when
        // the test returns early.
        TempDir dir(folder);
        if (c.setup) c.setup(dir.path);
        // An ASSERT in setup returned only from the setup function. Running on without its file
        // would report a misleading second failure.
        if (::testing::Test::HasFatalFailure()) return;
        const Outcome o = run(c.program, split(c.args, dir.path), dir.path);
        // Checked apart from the status, so a hang is told from a program killed by some other
        // signal.
        EXPECT_FALSE(o.hung) << "still running after two minutes";
        // Messages are cut to a readable length, since a program that goes wrong can print a great
        // deal.
        EXPECT_EQ(o.status, c.status) << o.err.substr(0, 2000);
        if (!c.err.empty()) {
            EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err.substr(0, 2000);
        }
        if (!c.out.empty()) {
            EXPECT_NE(o.out.find(c.out), std::string::npos) << o.out.substr(0, 500);
        }
        // A refusal is one complete line: exactly one newline, the program's name at its start and
        // nothing on standard output, so a script reading the results gets no half-written data.
        if (c.status != 0) {
            EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << "one line:\n" << o.err.substr(0, 2000);
            const std::string name = c.program == kSim ? "battle-sim: " : "skirmish-lines: ";
            // rfind with position 0 can match only at the very start, so this is a starts-with
            // test; a name later in the text does not count.
            EXPECT_EQ(o.err.rfind(name, 0), 0u) << o.err.substr(0, 200);
            EXPECT_EQ(o.out, "");
        }
        // Runs even if the expectations above failed, and before the folder is removed at the end
        // of this turn.
        if (c.check) c.check(dir.path);
    }
}

}  // namespace

namespace {

// A numeric option of either program: the words before its value and after it.
struct NumberOption {
    // Bound to kSim or kClient, which outlive the options list; the comparison further down picks
    // the message's prefix from it.
    const std::string& program;
    // The last word of before is the option itself, so the value pushed behind it becomes its
    // argument. Words that must follow the value, such as a subcommand, go in after.
    std::vector<std::string> before, after;
    std::string refusal;  // the message up to the value shown
};

}  // namespace

TEST(CommandLineTest, EveryNumberOfBothProgramsIsReadOneWayAndRefusedInOneForm) {
    const std::string studio = "--mode studio --player karate:1 --enemy karate:1 --max-time 1";
    const std::string seed = "--seed: must be a whole number from 0 to 18446744073709551615";
    // These texts hold no {dir}, so an empty path is enough.
    const auto words = [](const std::string& text) { return split(text, {}); };
    const auto opt = [&](const std::string& program, const std::string& before, const std::string& after,
                         const std::string& refusal) { return NumberOption{program, words(before), words(after), refusal}; };
    const std::vector<NumberOption> options{
        opt(kSim, "--threads", "catalogue", "--threads: must be a whole number from 0 to 64"),
        opt(kSim, "run " + studio + " --seed", "", seed),
        opt(kSim, "run " + studio + " --location", "", "--location: must be a whole number from 1 to 9"),
        opt(kSim, "run --mode campaign --player karate:1 --battle", "", "--battle: must be a whole number from 1 to 1000000"),
        opt(kSim, "run --mode tutorial --tutorial", "", "--tutorial: must be a whole number from 1 to 2"),
        opt(kSim, "run " + studio + " --dt", "", "--dt: must be a number from 0.001 to 0.25 seconds"),
        opt(kSim, "run --mode random --max-time", "", "--max-time: must be a number from 1 to 3600 seconds"),
        opt(kSim, "run --replay none.json --entry", "", "--entry: must be a whole number from -2147483648 to 2147483647"),
        opt(kSim, "army --random --seed", "", seed),
        opt(kSim, "bench --per-side", "", "--per-side: must be a whole number from 1 to 20000"),
        opt(kSim, "bench --seconds", "", "--seconds: must be a number from 0.1 to 600 seconds"),
        opt(kSim, "odds --player karate:1 --enemy karate:1 --runs", "", "--runs: must be a whole number from 1 to 10000000"),
        opt(kSim, "odds --player karate:1 --enemy karate:1 --jobs", "", "--jobs: must be a whole number from 0 to 1024"),
        opt(kSim, "balance --budget", "", "--budget: must be a whole number from 200 to 100000"),
        opt(kSim, "play --do snapshot --dt", "", "--dt: must be a number from 0.001 to 0.25 seconds"),
        opt(kSim, "play --do snapshot --seed", "", seed),
        opt(kClient, "--seed", "--do snapshot", seed),
        opt(kClient, "--width", "", "--width: must be a whole number from 16 to 8192"),
        opt(kClient, "--height", "", "--height: must be a whole number from 16 to 8192"),
        opt(kClient, "--screenshot x.png --at", "", "--at: must be a number from 0 to 900 seconds"),
        opt(kClient, "--quit-after", "", "--quit-after: must be a number from 0 to 86400 seconds"),
        opt(kClient, "--draw-bench", "", "--draw-bench: must be a whole number from 1 to 5000"),
        opt(kClient, "--threads", "--do snapshot", "--threads: must be a whole number from 0 to 64"),
        opt(kClient, "--location", "--mode studio", "--location: must be a whole number from 1 to 9"),
    };
    // Forms that other readers take for numbers, and the text a message must show for each.
    const std::vector<std::pair<std::string, std::string>> forms{
        {"0x10", "\"0x10\""}, {"+4", "\"+4\""}, {" 1", "\" 1\""}, {"", "\"\""},   {"1e400", "\"1e400\""},
        {"inf", "\"inf\""},   {"2\n", "\"2\\n\""},
    };
    // One folder serves all runs, 24 options times 7 forms, as each run overwrites the output of
    // the one before.
    TempDir dir("numbers");
    for (const NumberOption& o : options)
        for (const auto& [form, shown] : forms) {
            std::vector<std::string> args = o.before;
            // Added as a finished argument and not through split, which would drop the blank of "
            // 1", the newline of "2\n" and the empty value altogether.
            args.push_back(form);
            args.insert(args.end(), o.after.begin(), o.after.end());
            std::string line;
            for (const std::string& a : args) line += " " + a;
            SCOPED_TRACE(line);
            const Outcome r = run(o.program, args, dir.path);
            // Some forms would be in range if converted: "+4" read as 4 suits --threads. The
            // refusal must therefore come from how the number is written.
            EXPECT_EQ(r.status, 2);
            // The whole of standard error is compared, so an extra warning fails too. The newline
            // in "2\n" must be shown as a backslash and an n, or the message would break into two
            // lines.
            EXPECT_EQ(r.err, (o.program == kSim ? "battle-sim: " : "skirmish-lines: ") + o.refusal + " (got " + shown + ")\n");
        }
}

namespace {

// Sets an environment variable for the programs run until it goes (the tests run one at a time).
struct EnvFor {
    std::string name;
    // Empty when the variable was not set, which is different from being set to an empty text.
    std::optional<std::string> before;
    EnvFor(std::string n, const std::string& value) : name(std::move(n)) {
        // Copied into a string before setenv runs, because the pointer from getenv need not stay
        // valid after the environment changes.
        if (const char* v = std::getenv(name.c_str())) before = v;
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    // Puts the old value back, or removes the variable if there was none, so later tests start
    // from the same environment.
    ~EnvFor() { before ? ::setenv(name.c_str(), before->c_str(), 1) : ::unsetenv(name.c_str()); }
};

TEST(CommandLineTest, TheWindowPrintsHowLongItsFirstFrameTook) {
    TempDir dir("first-frame");
    // The client closes by itself after 0.2 seconds, and its preferences stay in the temporary
    // folder and not in the user's own file.
    const Outcome o = run(kClient, split("--first-frame-time --quit-after 0.2 --prefs {dir}/p.json", dir.path), dir.path);
    ASSERT_EQ(o.status, 0) << o.err;
    // The pattern wants a full line with exactly three decimals, such as 0.123. Its leading
    // newline means that some other line must come before it.
    EXPECT_TRUE(std::regex_search(o.out, std::regex("\nskirmish-lines: first frame [0-9]+\\.[0-9]{3} s after the start\n")))
        << o.out;
}

TEST(CommandLineTest, BattlesKeepTheirNavmeshesInTheDataFolderOrWarnOnceAndBuildThem) {
    TempDir dir("navmeshes");
    // Declared after dir and so destroyed first: the variable is restored before the folder it
    // points into is removed.
    EnvFor data("XDG_DATA_HOME", (dir.path / "data").string());
    // A fixed seed and location, so the outputs of the three runs can be compared byte for byte.
    const auto args = split(kShortStudio + " --location 9 --seed 3", dir.path);
    const Outcome first = run(kSim, args, dir.path);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    const fs::path kept = dir.path / "data" / "skirmish-lines" / "navmeshes";
    ASSERT_TRUE(fs::is_directory(kept));
    // One battle at one location leaves exactly one entry. The ASSERT before it matters, as
    // iterating over a folder that is not there would throw.
    EXPECT_EQ(std::distance(fs::directory_iterator(kept), fs::directory_iterator()), 1);
    const Outcome again = run(kSim, args, dir.path);  // read back: the same battle, nothing said
    EXPECT_EQ(again.out, first.out);
    EXPECT_EQ(again.err, "");

    // Starts again without any kept navmesh, so the third run cannot lean on the first.
    fs::remove_all(dir.path / "data");
    fs::create_directories(dir.path / "data");
    // A plain file where the folder should be makes creating it fail for every user; taking away
    // permissions would not stop root.
    writeText(dir.path / "data" / "skirmish-lines", "not a folder");
    const Outcome blocked = run(kSim, args, dir.path);
    // Failing to keep navmeshes is no reason to refuse the battle: the run succeeds with the same
    // output and adds a single warning.
    EXPECT_EQ(blocked.status, 0);
    EXPECT_EQ(blocked.out, first.out);
    EXPECT_EQ(std::count(blocked.err.begin(), blocked.err.end(), '\n'), 1) << blocked.err;
    EXPECT_EQ(blocked.err.rfind("navmesh cache: cannot make the folder " + kept.string(), 0), 0u) << blocked.err;
    // The file in the way belongs to someone else as far as the program knows, so it must be left
    // as it was.
    EXPECT_EQ(readText(dir.path / "data" / "skirmish-lines"), "not a folder");
}

}  // namespace
