/*
 * Exercises the preferences store through real files: reading, saving, damaged or oversized
 * content, obstructed paths, links and the choice of the default folder. The usual pattern is to
 * prepare the disk, open a store, change and save it, then open a second store on the same path to
 * see what really reached the disk. Stores report problems to a stream passed to them, and the
 * tests count its lines, since each problem should give one warning. The fixture supplies an empty
 * folder for every test, and tests that loop over cases mostly use a subfolder and a stream per
 * case.
 */
#include "platform/PreferencesStore.h"

#include <gtest/gtest.h>

#include "common/PathKinds.h"
#include "common/ScratchDir.h"
#include "common/TextFiles.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

using testctx::lineCount;
using testctx::readText;
using testctx::writeText;

// A fresh folder per test, removed afterwards.
class PreferencesStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testctx::freshTestFolder("prefs-");
        file = root / "prefs.json";
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root, file;
    // Shared by the stores of one test, so its text adds up over all of them; cases that count
    // lines separately use a local stream.
    std::ostringstream warnings;
};

TEST_F(PreferencesStoreTest, ValuesSurviveARestartAndMissingFoldersAreCreated) {
    // Neither data nor game exists yet, so the store has to create both.
    const fs::path nested = root / "data" / "game" / "prefs.json";
    {
        PreferencesStore store(nested, warnings);
        EXPECT_TRUE(store.persistent());
        store.setInt("battleNumber", 5);
        store.setInt("min", INT32_MIN);
        store.setInt("max", INT32_MAX);
        store.setInt("\xc3\xa9t\xc3\xa9", -1);  // UTF-8 key
        store.setInt("battleNumber", 6);
        EXPECT_TRUE(store.save());
    }
    PreferencesStore reloaded(nested, warnings);
    using Entries = std::vector<std::pair<std::string, int32_t>>;
    // The entries come back ordered by key, not by insertion. The UTF-8 key sorts last because its
    // first byte, 0xc3, is above the ASCII letters, and battleNumber appears once with its second
    // value.
    EXPECT_EQ(reloaded.entries(),
              (Entries{{"battleNumber", 6}, {"max", INT32_MAX}, {"min", INT32_MIN}, {"\xc3\xa9t\xc3\xa9", -1}}));
    EXPECT_EQ(reloaded.path(), nested);
    EXPECT_EQ(warnings.str(), "");
}

TEST_F(PreferencesStoreTest, AbsentKeysReadZeroAndDeletionsPersist) {
    PreferencesStore store(file, warnings);
    EXPECT_FALSE(store.hasKey("TutorialPlayed"));
    EXPECT_EQ(store.getInt("TutorialPlayed"), 0);
    store.setInt("TutorialPlayed", 1);
    store.setInt("muteMusic", 0);  // presence matters, not the value
    EXPECT_TRUE(store.hasKey("muteMusic"));
    ASSERT_TRUE(store.save());

    store.deleteKey("muteMusic");
    // Deleting a key that was never stored is allowed and does nothing.
    store.deleteKey("neverStored");
    EXPECT_FALSE(store.hasKey("muteMusic"));
    // The deletion alone has to count as a change, or this save would write nothing and muteMusic
    // would come back on reload.
    ASSERT_TRUE(store.save());
    PreferencesStore reloaded(file, warnings);
    EXPECT_FALSE(reloaded.hasKey("muteMusic"));
    EXPECT_EQ(reloaded.getInt("TutorialPlayed"), 1);

    EXPECT_THROW(store.setInt("bad\xff", 1), std::invalid_argument) << "JSON cannot hold a non-UTF-8 key";
}

TEST_F(PreferencesStoreTest, SaveWritesOnlyAfterAChange) {
    PreferencesStore store(file, warnings);
    store.setInt("a", 1);
    ASSERT_TRUE(store.save());
    // Replaces the file behind the store's back. The store still holds 1, so any write at all
    // would make the 99 disappear.
    writeText(file, "{\"a\": 99}");  // stands in for the file; an unneeded save would overwrite it

    EXPECT_TRUE(store.save());
    store.setInt("a", 1);  // same value: nothing changed
    store.deleteKey("absent");
    EXPECT_TRUE(store.save());
    EXPECT_EQ(readText(file), "{\"a\": 99}");

    store.setInt("a", 2);
    EXPECT_TRUE(store.save());
    // A real change writes the store's own values, so the 99 that was put in from outside is gone.
    EXPECT_EQ(PreferencesStore(file, warnings).getInt("a"), 2);
}

TEST_F(PreferencesStoreTest, DamagedFilesAreKeptAsideAndTheStoreStartsEmpty) {
    // The explicit length 11 matters: the first text starts with a null byte, where a plain C
    // string would end. The last two numbers lie one above INT32_MAX and one below INT32_MIN, so
    // they must be refused and not wrapped.
    const std::vector<std::string> damaged{
        std::string("\x00\xff{{garbage", 11), "", "{\"a\": 1,",      "[1, 2]", "{\"a\": \"seven\"}",
        "{\"a\": 1.5}",                       "{\"a\": true}",     "{\"a\": 2147483648}", "{\"a\": -2147483649}",
    };
    for (size_t i = 0; i < damaged.size(); ++i) {
        const std::string& bytes = damaged[i];
        SCOPED_TRACE(bytes);
        // Every case has its own folder, so its copy is numbered 1 whatever the earlier cases
        // left.
        const fs::path folder = root / std::to_string(i);
        fs::create_directory(folder);
        const fs::path f = folder / "prefs.json";
        writeText(f, bytes);
        std::ostringstream out;
        PreferencesStore store(f, out);
        EXPECT_TRUE(store.entries().empty());
        EXPECT_TRUE(store.persistent());
        EXPECT_EQ(lineCount(out), 1u) << out.str();
        EXPECT_NE(out.str().find(f.string()), std::string::npos) << out.str();
        EXPECT_FALSE(fs::exists(f));
        // The copy must hold the original bytes unchanged, so that nothing the player had is lost.
        EXPECT_EQ(readText(folder / "prefs.json.damaged-1"), bytes);
        // After setting the damaged file aside the store has to be fully usable under the original
        // name.
        store.setInt("a", 3);
        EXPECT_TRUE(store.save());
        EXPECT_EQ(PreferencesStore(f, out).getInt("a"), 3);
    }
}

TEST_F(PreferencesStoreTest, AnEarlierDamagedCopyIsNeverOverwritten) {
    writeText(file, "first damage");
    // Opening the store is what moves the damaged file to the first copy, which frees the name for
    // the next write.
    PreferencesStore first(file, warnings);
    writeText(file, "{\"a\": null}");
    // Finds the name ending in 1 taken and has to move on to 2.
    PreferencesStore second(file, warnings);
    EXPECT_EQ(readText(root / "prefs.json.damaged-1"), "first damage");
    EXPECT_EQ(readText(root / "prefs.json.damaged-2"), "{\"a\": null}");
    EXPECT_NE(warnings.str().find("\"a\""), std::string::npos) << "the warning says which value is wrong";
}

TEST_F(PreferencesStoreTest, UnusableFolderKeepsSettingsInMemoryAndWarnsOnce) {
    // Root ignores permissions, so block the folder with a plain file where it should be.
    for (const fs::path& f : {root / "blocked" / "prefs.json", root / "blocked" / "game" / "prefs.json"}) {
        SCOPED_TRACE(f.string());
        // The two paths differ in depth: in the first the needed folder is itself a plain file, in
        // the second that folder's parent is.
        writeText(root / "blocked", "not a folder");
        std::ostringstream out;
        PreferencesStore store(f, out);
        // Three failed saves, yet the line count below stays at 1: the warning belongs to the
        // store, not to each attempt.
        for (int i = 1; i <= 3; ++i) {
            store.setInt("battleNumber", i);
            EXPECT_FALSE(store.save());
        }
        EXPECT_FALSE(store.persistent());
        EXPECT_EQ(store.getInt("battleNumber"), 3);
        EXPECT_EQ(lineCount(out), 1u) << out.str();
        EXPECT_NE(out.str().find(f.string()), std::string::npos) << out.str();
        EXPECT_EQ(readText(root / "blocked"), "not a folder");
    }
}

TEST_F(PreferencesStoreTest, InMemoryStoreWorksWithoutAFile) {
    // Unlike a store whose folder is unusable, this one has no file by choice. Both report
    // persistent() as false, but save() succeeds here and fails there.
    PreferencesStore store = PreferencesStore::inMemory();
    EXPECT_FALSE(store.persistent());
    EXPECT_TRUE(store.path().empty());
    store.setInt("PPA", 1);
    EXPECT_TRUE(store.save()) << "nothing to flush is not a failure";
    EXPECT_EQ(store.getInt("PPA"), 1);
}

TEST_F(PreferencesStoreTest, LowLevelWriterReportsAFullDisk) {
    // On Linux this device opens normally and fails every write with "no space left", which gives
    // a full disk without filling one.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    auto failure = writeAndSyncFile("/dev/full", "{\"a\": 1}\n");
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code, std::errc::no_space_on_device);
    EXPECT_NE(failure->message.find("/dev/full"), std::string::npos) << failure->message;
    // An empty optional means success; a failure carries an error code and a message naming the
    // path.
    EXPECT_FALSE(writeAndSyncFile(root / "ok.txt", "fine").has_value());
    EXPECT_EQ(readText(root / "ok.txt"), "fine");
}

TEST_F(PreferencesStoreTest, AFailedSaveKeepsTheOldFileAndIsRetried) {
    // The obstructions must sit at the very name that save() uses, so it is asked for rather than
    // spelled out.
    const fs::path temporary = temporaryPathFor(file);
    struct Obstruction {
        std::string name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*place)(const fs::path&);
        std::string expectedError;
        bool temporaryRemoved;  // by the failed save itself
    };
    const std::vector<Obstruction> obstructions{
        // Something that is not a file sits at the temporary name: it is not ours to remove.
        {"FIFO at the temporary path", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         std::make_error_code(std::errc::file_exists).message(), false},
        // The temporary file cannot even be created; someone else's folder is not ours to delete.
        {"temporary path is a folder", [](const fs::path& p) { fs::create_directory(p); },
         std::make_error_code(std::errc::is_a_directory).message(), false},
    };
    for (const Obstruction& o : obstructions) {
        SCOPED_TRACE(o.name);
        // Clears what the previous obstruction left, so that each case starts from a first save
        // that works.
        fs::remove_all(root);
        fs::create_directories(root);
        std::ostringstream out;
        PreferencesStore store(file, out);
        store.setInt("battleNumber", 4);
        ASSERT_TRUE(store.save());
        const std::string good = readText(file);

        // Placed only after a good save, so there is an old file whose survival can be checked.
        o.place(temporary);
        store.setInt("battleNumber", 5);
        EXPECT_FALSE(store.save());
        EXPECT_TRUE(store.persistent()) << "a failed write is not an unusable folder";
        EXPECT_EQ(readText(file), good);
        EXPECT_EQ(lineCount(out), 1u) << out.str();
        EXPECT_NE(out.str().find(file.string()), std::string::npos) << out.str();
        EXPECT_NE(out.str().find(o.expectedError), std::string::npos) << out.str();
        // symlink_status looks at the entry itself without opening it, which matters for a FIFO
        // with no other end.
        EXPECT_EQ(fs::exists(fs::symlink_status(temporary)), !o.temporaryRemoved);

        fs::remove_all(temporary);  // space is freed / the obstruction is gone
        // A failed save must leave the change marked as unsaved. If it were cleared, this call
        // would return true without writing and the reload below would still read 4.
        EXPECT_TRUE(store.save()) << "the change is still pending, so this save writes it";
        EXPECT_EQ(PreferencesStore(file, out).getInt("battleNumber"), 5);
    }
}

TEST_F(PreferencesStoreTest, LeftoverTemporaryFromAnInterruptedSaveIsIgnored) {
    writeText(file, "{\"battleNumber\": 7}\n");
    // The leftover holds a newer number, 8, so reading 7 below proves that the store loads only
    // the real file and does not try to recover the cut-off one.
    writeText(temporaryPathFor(file), "{\"battleNumber\": 8, \"Tuto");  // killed mid-write
    PreferencesStore store(file, warnings);
    EXPECT_EQ(store.getInt("battleNumber"), 7);
    EXPECT_FALSE(store.hasKey("Tuto"));
    EXPECT_EQ(warnings.str(), "");

    store.setInt("TutorialPlayed", 1);
    ASSERT_TRUE(store.save());
    // A completed save leaves nothing at the temporary name, including the old leftover.
    EXPECT_FALSE(fs::exists(temporaryPathFor(file)));
    PreferencesStore reloaded(file, warnings);
    EXPECT_EQ(reloaded.getInt("battleNumber"), 7);
    EXPECT_EQ(reloaded.getInt("TutorialPlayed"), 1);
}

using testctx::kindAt;

// Matches the part of the name that all numbered copies share, whatever their number.
bool anyDamagedCopyIn(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) return true;
    return false;
}

TEST_F(PreferencesStoreTest, AnythingThatIsNotARegularFileIsLeftAloneAndSettingsStayInMemory) {
    // Devices: the null device once got renamed, and a never-ending one was read until memory ran
    // out; a FIFO with no writer once hung the game in open.
    testctx::forEachNotAFile(root, "prefs.json", [&](const testctx::NotAFile& c, const fs::path& folder, const fs::path& f) {
        std::ostringstream out;
        // Merely opening the store must return, without blocking and without renaming what it
        // finds.
        PreferencesStore store(f, out);
        EXPECT_FALSE(store.persistent());
        EXPECT_TRUE(store.entries().empty());
        store.setInt("battleNumber", 3);
        EXPECT_FALSE(store.save()) << "the settings are not on disk";
        EXPECT_EQ(store.getInt("battleNumber"), 3) << "but they are kept for this run";
        EXPECT_EQ(lineCount(out), 1u) << out.str();
        EXPECT_NE(out.str().find(f.string()), std::string::npos) << out.str();
        EXPECT_NE(out.str().find(c.phrase), std::string::npos) << out.str();
        // The thing at the path must still be of the kind it was before the store was opened and
        // saved.
        EXPECT_EQ(kindAt(f), c.kind);
        EXPECT_FALSE(anyDamagedCopyIn(folder));
        // symlink_status would report even a dangling link here, which a plain exists(path) would
        // miss.
        EXPECT_FALSE(fs::exists(fs::symlink_status(temporaryPathFor(f))));
    });
}

TEST_F(PreferencesStoreTest, ALinkToARegularFileIsFollowedAndTheLinkStays) {
    const fs::path real = root / "real" / "settings.json";
    fs::create_directory(root / "real");
    writeText(real, "{\"battleNumber\": 4}");
    // The store is given the link's path, while the checks read through the real one.
    fs::create_symlink(real, file);
    {
        PreferencesStore store(file, warnings);
        EXPECT_TRUE(store.persistent());
        EXPECT_EQ(store.getInt("battleNumber"), 4);
        store.setInt("battleNumber", 5);
        EXPECT_TRUE(store.save());
    }
    // Renaming a temporary file over the link's own name would replace the link with a regular
    // file and leave the target at 4. The save therefore has to work on the target's path.
    EXPECT_EQ(kindAt(file), "link");
    EXPECT_EQ(PreferencesStore(real, warnings).getInt("battleNumber"), 5);

    // A damaged target is kept aside beside itself, and the link then names a fresh file.
    writeText(real, "{\"battleNumber\": ");
    PreferencesStore store(file, warnings);
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(readText(root / "real" / "settings.json.damaged-1"), "{\"battleNumber\": ");
    store.setInt("battleNumber", 1);
    EXPECT_TRUE(store.save());
    EXPECT_EQ(kindAt(file), "link");
    EXPECT_EQ(PreferencesStore(real, warnings).getInt("battleNumber"), 1);
    // The stream is shared by all stores in this test, so one line in total also shows that the
    // healthy opens were silent.
    EXPECT_EQ(lineCount(warnings), 1u) << warnings.str();
}

TEST_F(PreferencesStoreTest, HostileContentIsDamagedNotFatal) {
    struct Case {
        std::string name;
        std::string bytes;
        std::string warning;
    };
    // 1e400 is beyond the largest double, about 1.8e308. The oversized case is otherwise valid
    // JSON: its padding alone equals the bound and the few other characters push it over, so only
    // the size can be the reason for refusing it.
    const std::vector<Case> cases{
        {"deep nesting", "{\"a\": " + std::string(200000, '[') + std::string(200000, ']') + "}", "deeper than"},
        {"number beyond a double", "{\"a\": 1e400}", "number overflow"},
        {"over the size bound", "{\"a\": 1" + std::string(PreferencesStore::kMaxFileBytes, ' ') + "}", "larger than"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const fs::path folder = root / std::to_string(i);
        fs::create_directory(folder);
        const fs::path f = folder / "prefs.json";
        writeText(f, cases[i].bytes);
        std::ostringstream out;
        PreferencesStore store(f, out);
        EXPECT_TRUE(store.persistent());
        EXPECT_TRUE(store.entries().empty());
        // Only the first 300 characters are shown on failure, since a message that quoted these
        // files could be enormous.
        EXPECT_EQ(lineCount(out), 1u) << out.str().substr(0, 300);
        EXPECT_NE(out.str().find(cases[i].warning), std::string::npos) << out.str().substr(0, 300);
        EXPECT_EQ(readText(folder / "prefs.json.damaged-1"), cases[i].bytes);
    }
}

TEST_F(PreferencesStoreTest, ALeftoverLinkAtTheTemporaryNameIsRemovedNotWrittenThrough) {
    const fs::path victim = root / "victim.txt";
    writeText(victim, "not the game's");
    // Opening this name for writing in the ordinary way would follow the link and overwrite the
    // victim.
    fs::create_symlink(victim, temporaryPathFor(file));
    PreferencesStore store(file, warnings);
    store.setInt("a", 1);
    EXPECT_TRUE(store.save());
    EXPECT_EQ(readText(victim), "not the game's");
    // The result must be a regular file; had the link itself been renamed into place, this would
    // be a link to the victim.
    EXPECT_EQ(kindAt(file), "file");
    EXPECT_EQ(PreferencesStore(file, warnings).getInt("a"), 1);
}

// Sets or clears an environment variable for one scope.
class EnvOverride {
public:
    // A null value unsets the variable, which is different from setting it to an empty string.
    // Only the pointer to the name is kept, so the name must outlive this object, as a string
    // literal does.
    EnvOverride(const char* name, const char* value) : name_(name) {
        // Copied into a string because the memory getenv returns may change with the next setenv.
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // An empty old_ means the variable was not set before, so it is removed again rather than set
    // to empty.
    ~EnvOverride() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    // A copy would restore the variable a second time, possibly after a later override had begun.
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PreferencesStoreFolder, FollowsTheXdgDataHome) {
    struct Case {
        const char* dataHome;
        const char* home;
        fs::path expected;
    };
    // An empty or relative data home counts as unset and falls back to the home folder. With
    // neither variable set, the result is just the name, relative to the working directory.
    const std::vector<Case> cases{
        {"/xdg/data", "/home/p", "/xdg/data/SkirmishLines"},
        {"", "/home/p", "/home/p/.local/share/SkirmishLines"},
        {"relative/data", "/home/p", "/home/p/.local/share/SkirmishLines"},  // a relative value is ignored
        {nullptr, "/home/p", "/home/p/.local/share/SkirmishLines"},
        {nullptr, nullptr, "SkirmishLines"},
    };
    for (const Case& c : cases) {
        // Both overrides end with each iteration, so no case sees the values of the one before.
        EnvOverride xdg("XDG_DATA_HOME", c.dataHome);
        EnvOverride home("HOME", c.home);
        EXPECT_EQ(PreferencesStore::defaultFolder("SkirmishLines"), c.expected)
            << (c.dataHome ? c.dataHome : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
    // The argument must be a single plain folder name: an empty one, a step upwards or a name with
    // a separator would lead somewhere other than one folder below the data home.
    for (const char* bad : {"", "..", "a/b"}) EXPECT_THROW(PreferencesStore::defaultFolder(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace engine
