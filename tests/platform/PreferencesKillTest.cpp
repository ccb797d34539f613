// A process killed while it saves its preferences leaves the old or the new file, whole: a child
// saves in a loop, is killed at a random moment, and the file is checked, many times over.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "platform/PreferencesStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 40;  // enough that a torn write would show as a short or mixed file

// Every key holds the same number; each save raises it by one.
[[noreturn]] void saveForever(const fs::path& file) {
    std::ostringstream quiet;
    PreferencesStore store(file, quiet);
    int32_t next = store.getInt("key00") + 1;
    for (;; ++next) {
        for (int k = 0; k < kKeys; ++k) {
            char name[8];
            std::snprintf(name, sizeof name, "key%02d", k);
            store.setInt(name, next);
        }
        if (!store.save()) _exit(3);
    }
}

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
    std::uniform_int_distribution<int> delayMicros(0, 20000);

    int32_t last = 0;
    int saw = 0, advanced = 0;
    for (int i = 0; i < kills; ++i) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) saveForever(file);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself (status " << status << ")";
        if (!fs::exists(file)) {
            ASSERT_EQ(last, 0) << "the file vanished after kill " << i;
            continue;  // killed before its first save was in place
        }
        std::string why;
        const int32_t v = completeSave(file, why);
        ASSERT_GE(v, 0) << "after kill " << i << ": " << why;
        ASSERT_GE(v, last) << "after kill " << i << ": an older save came back";
        advanced += v > last;
        last = v;
        ++saw;
    }
    fs::remove_all(folder);
    std::cout << "[ kills    ] " << kills << " kills, the file checked " << saw << " times, " << advanced
              << " of them after new saves, " << last << " saves in all\n";
    EXPECT_GT(advanced, kills / 4) << "most kills should land while saves go on";
}

}  // namespace
}  // namespace engine
