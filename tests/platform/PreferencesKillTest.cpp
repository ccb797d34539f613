// A process killed while it saves its preferences leaves the old or the new file, whole: a child
// saves in a loop and tells the parent through a pipe when each save starts and ends (and how
// long it took); the parent kills it at a random point of a save it has been told started, and
// checks the file, many times over. The checks hold however fast or loaded the machine is:
// every kill comes after saves the child reported done, so the file must hold the last of them
// or the one that was under way.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/PreferencesStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 40;  // enough that a torn write would show as a short or mixed file

// What the saving child tells the parent: save `number` starts, or has ended after `nanos`.
struct Report {
    int32_t number = 0;
    int32_t ended = 0;
    int64_t nanos = 0;
};

void send(int fd, const Report& r) {
    // Smaller than PIPE_BUF: written whole or not at all. A parent that is gone ends the child.
    if (::write(fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(4);
}

// Every key holds the same number; each save raises it by one.
[[noreturn]] void saveForever(const fs::path& file, int reports) {
    std::ostringstream quiet;
    PreferencesStore store(file, quiet);
    int32_t next = store.getInt("key00") + 1;
    for (;; ++next) {
        for (int k = 0; k < kKeys; ++k) {
            char name[8];
            std::snprintf(name, sizeof name, "key%02d", k);
            store.setInt(name, next);
        }
        send(reports, {next, 0, 0});
        const auto start = std::chrono::steady_clock::now();
        if (!store.save()) _exit(3);
        send(reports, {next, 1, std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count()});
    }
}

// The next report, or none at the end of the pipe (the child is gone).
std::optional<Report> receive(int fd) {
    Report r;
    for (;;) {
        const ssize_t n = ::read(fd, &r, sizeof r);
        if (n == static_cast<ssize_t>(sizeof r)) return r;
        if (n < 0 && errno == EINTR) continue;
        return std::nullopt;
    }
}

// Kills and reaps the child however the test leaves its scope.
struct Child {
    pid_t pid = -1;
    int status = 0;
    void kill() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        pid = -1;
    }
    ~Child() { kill(); }
};

// The number all keys hold, or -1 with `why` when the file is not one complete save.
int32_t completeSave(const fs::path& file, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || doc.size() != kKeys) {
        why = "not a complete save: " + text.substr(0, 200);
        return -1;
    }
    const int32_t v = doc["key00"].get<int32_t>();
    for (const auto& [key, value] : doc.items())
        if (value != v) {
            why = "mixed saves: " + key + " holds " + value.dump() + ", key00 holds " + std::to_string(v);
            return -1;
        }
    return v;
}

TEST(PreferencesKillTest, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
    int kills = 200;
    if (const char* n = std::getenv("SL_KILL_TEST_KILLS")) kills = std::max(1, std::atoi(n));
    const fs::path folder = fs::temp_directory_path() / ("prefs-kill-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "preferences.json";
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> savesFirst(1, 3);
    std::uniform_real_distribution<double> pointOfTheSave(0.0, 1.0);

    int32_t last = 0;
    int inside = 0, newer = 0;
    for (int i = 0; i < kills; ++i) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        Child child;
        child.pid = ::fork();
        ASSERT_GE(child.pid, 0);
        if (child.pid == 0) {
            ::close(pipeEnds[0]);
            saveForever(file, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        // A few whole saves first; they tell how long a save takes now.
        std::vector<int64_t> took;
        const int before = savesFirst(random);
        std::optional<Report> r;
        int32_t done = 0, started = 0;  // the last save the child reported done, and started
        while (static_cast<int>(took.size()) < before && (r = receive(pipeEnds[0]))) {
            (r->ended ? done : started) = r->number;
            if (r->ended) took.push_back(r->nanos);
        }
        ASSERT_EQ(static_cast<int>(took.size()), before) << "the saving child stopped by itself";
        // Then the next save's start, and the kill at a random point of a save that long (or
        // just after it).
        while ((r = receive(pipeEnds[0])) && r->ended) done = r->number;
        ASSERT_TRUE(r) << "the saving child stopped by itself";
        started = r->number;
        const int64_t typical = *std::max_element(took.begin(), took.end());
        std::this_thread::sleep_for(std::chrono::nanoseconds(static_cast<int64_t>(pointOfTheSave(random) * 1.2 * static_cast<double>(typical))));
        child.kill();
        ASSERT_TRUE(WIFSIGNALED(child.status)) << "the saving child stopped by itself (status " << child.status << ")";
        // What else it told before it died.
        while ((r = receive(pipeEnds[0]))) (r->ended ? done : started) = r->number;
        ::close(pipeEnds[0]);
        inside += started > done;

        std::string why;
        const int32_t v = completeSave(file, why);
        ASSERT_GE(v, 0) << "after kill " << i << ": " << why;
        ASSERT_TRUE(v == done || (v == started && started == done + 1))
            << "after kill " << i << ": the file holds save " << v << ", the child had saved " << done
            << (started > done ? " and started " + std::to_string(started) : std::string());
        ASSERT_GT(v, last) << "after kill " << i << ": the saves reported done are not in the file";
        newer += v > done;
        last = v;
    }
    fs::remove_all(folder);
    std::cout << "[ kills    ] " << kills << " kills, " << inside << " of them during a save, " << newer
              << " found that save already in place, " << last << " saves in all\n";
}

}  // namespace
}  // namespace engine
