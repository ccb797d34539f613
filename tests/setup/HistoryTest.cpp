// Recorded battles and the history file: round trips, the last 100, and a file that is damaged,
// in a missing folder, or on a full disk.

#include <gtest/gtest.h>

#include "common/PathKinds.h"
#include "common/ScratchDir.h"
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/PreferencesStore.h"
#include "setup/BattleRecording.h"

using namespace game;
namespace fs = std::filesystem;

namespace {

// Each test points one or more BattleHistory objects at a path in a folder of its own and opens
// the same path again to see what reached the disk. A recording goes in through add(), which
// answers whether it was saved to a file, while entries() shows what the object holds in memory,
// so the two can disagree after a failed write. The damage tests write bad bytes before
// construction, because reading, moving a damaged file aside and the first warnings happen in the
// constructor. Single recordings are read by loadRecording, which throws RecordingError instead of
// warning.
class HistoryTest : public ::testing::Test {
protected:
    // Only the folder is made here; history.json does not exist until a test or a history writes
    // it.
    void SetUp() override {
        root = testctx::freshTestFolder("history-test-");
        file = root / "history.json";
    }
    void TearDown() override { fs::remove_all(root); }

    // Battles differ only in the seed, which the summary repeats, so a test can tell by number
    // which entries survived. dt is left at its default. The presses must stay in frame order (120
    // before 600), or the recording would be refused when read back.
    static BattleRecording battle(uint64_t seed) {
        BattleRecording r;
        r.launch.mode = game::UiState::studio;
        r.launch.location = 3;
        r.launch.player = "karate:10,knight:5";
        r.launch.enemy = "spear:12";
        r.seed = seed;
        r.presses = {{120, 1}, {600, 0}};
        r.date = "2026-12-23T22:40:00Z";
        r.playerArmy = r.launch.player;
        r.enemyArmy = r.launch.enemy;
        r.winner = "player";
        r.time = 81.5;
        r.frames = 5040;
        r.summary = "{\"seed\":" + std::to_string(seed) + "}";
        return r;
    }
    // A file that cannot be opened reads as an empty string, so compare with known content that is
    // not empty. Binary mode keeps the bytes exact.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces any earlier content but makes no folders, and a failed open goes unnoticed. The
    // stream is a temporary, closed at the end of the statement, so the bytes can be read straight
    // afterwards.
    static void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

    fs::path root, file;
    // Shared by the histories a test opens with it, so text from an earlier one is still there;
    // tests that compare the text of one history use a local stream instead.
    std::ostringstream warnings;
};

}  // namespace

TEST_F(HistoryTest, KeepsTheLatestHundredAcrossRuns) {
    {
        // The inner scope ends this history before the next one opens, so what is checked below
        // can only have come from the file.
        BattleHistory h(file, warnings);
        EXPECT_TRUE(h.entries().empty());
        for (uint64_t s = 1; s <= 103; ++s) ASSERT_TRUE(h.add(battle(s)));
    }
    BattleHistory again(file, warnings);
    ASSERT_EQ(again.entries().size(), 100u);
    // 103 battles against a limit of 100 drop the oldest three, seeds 1 to 3, which leaves 4 to
    // 103 with the newest at the back.
    EXPECT_EQ(again.entries().front().seed, 4u);
    EXPECT_EQ(again.entries().back().seed, 103u);
    const BattleRecording& last = again.entries().back();
    EXPECT_EQ(last.launch.player, "karate:10,knight:5");
    EXPECT_EQ(last.launch.location, 3);
    EXPECT_EQ(last.presses, (std::vector<LinePress>{{120, 1}, {600, 0}}));
    EXPECT_EQ(last.winner, "player");
    EXPECT_EQ(last.dt, 1.0 / 60.0) << "the frame time survives the file exactly";
    EXPECT_EQ(last.summary, "{\"seed\":103}");
    // With an index, loadRecording picks that entry of a history file, counted from the oldest at
    // 0; without one it takes the newest.
    EXPECT_EQ(loadRecording(file, 0).seed, 4u);
    EXPECT_EQ(loadRecording(file).seed, 103u);
    EXPECT_EQ(warnings.str(), "");
    EXPECT_EQ(BattleHistory::besidePreferences("/home/a/.local/share/skirmish-lines/preferences.json"),
              fs::path("/home/a/.local/share/skirmish-lines/history.json"));
}

TEST_F(HistoryTest, ADamagedFileIsKeptAsideAndItsReadableEntriesCarryOn) {
    struct Case {
        std::string name, bytes;
        size_t kept;
    };
    std::string good;
    {
        BattleHistory h(file, warnings);
        h.add(battle(1));
        h.add(battle(2));
        good = read(file);
    }
    std::string oneBad = good;
    // find stops at the first match, which is the first press of battle 1. Both strings are nine
    // characters long, so nothing else shifts: battle 1 becomes invalid while battle 2 stays
    // readable.
    oneBad.replace(oneBad.find("\"line\": 1"), 9, "\"line\": 9");  // a line widget that does not exist
    // kept counts the entries that survive. Text that does not parse as a whole gives 0, even when
    // a complete battle stands before the cut; a bad entry in a file that does parse costs only
    // itself. The oversized case is one byte past the limit, and the nested one must end in a
    // refusal, not in a crash.
    const Case cases[] = {{"cut short", good.substr(0, good.size() / 2), 0},
                          {"not a history", "[1, 2, 3]", 0},
                          {"one bad entry", oneBad, 1},
                          {"larger than any history", std::string(kMaxRecordingBytes + 1, ' '), 0},
                          {"nested without end", std::string(100000, '['), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round expects the suffix damaged-1, so the file set aside in the round before must
        // be gone first.
        fs::remove_all(root);
        fs::create_directories(root);
        write(file, c.bytes);
        std::ostringstream w;
        BattleHistory h(file, w);
        EXPECT_EQ(h.entries().size(), c.kept);
        EXPECT_EQ(read(root / "history.json.damaged-1"), c.bytes) << "the damaged file is kept as it was";
        // The damaged file is moved, not copied: history.json is absent until the next add writes
        // a new one.
        EXPECT_FALSE(fs::exists(file));
        EXPECT_NE(w.str().find("history.json.damaged-1"), std::string::npos) << w.str();
        ASSERT_TRUE(h.add(battle(9)));
        // The new file holds the surviving entries plus battle 9, so the one bad entry case reads
        // back 2 and the others 1. The bad entry itself lives on only in the file set aside.
        EXPECT_EQ(BattleHistory(file, w).entries().size(), c.kept + 1);
    }
}

TEST_F(HistoryTest, AMissingFolderIsMadeAndAnUnusableOneFailsWithoutLosingTheBattle) {
    const fs::path nested = root / "a" / "b" / "history.json";
    BattleHistory h(nested, warnings);
    EXPECT_TRUE(h.add(battle(1)));
    EXPECT_EQ(BattleHistory(nested, warnings).entries().size(), 1u);

    // A regular file in the folder's place makes creating the folder fail for root too, which a
    // removed write permission would not.
    write(root / "blocker", "a file where the folder should be");
    const fs::path blocked = root / "blocker" / "history.json";
    BattleHistory b(blocked, warnings);
    EXPECT_FALSE(b.add(battle(2)));
    EXPECT_EQ(b.entries().size(), 1u) << "kept in memory";
    EXPECT_NE(warnings.str().find("blocker"), std::string::npos) << warnings.str();
}

TEST_F(HistoryTest, AFullDiskKeepsTheOldFileAndTheNextSaveWritesTheBattle) {
    BattleHistory h(file, warnings);
    ASSERT_TRUE(h.add(battle(1)));
    const std::string before = read(file);
    // The writer below captures this flag by reference, so changing it later frees the disk
    // without installing another writer.
    bool full = true;
    // The device is full: the atomic replacement fails before the rename (as its own tests show on
    // /dev/full), leaving the old file.
    h.setWriter([&](const fs::path& p, std::string_view bytes) -> std::optional<engine::FileError> {
        if (full)
            return engine::FileError{std::make_error_code(std::errc::no_space_on_device),
                                     "writing " + engine::temporaryPathFor(p).string() + ": " +
                                         std::make_error_code(std::errc::no_space_on_device).message()};
        // Once there is space the real replacement runs, so the last check reads a file that was
        // truly written.
        return engine::replaceFileAtomically(p, bytes);
    });
    EXPECT_FALSE(h.add(battle(2)));
    EXPECT_EQ(h.entries().size(), 2u) << "kept in memory";
    EXPECT_EQ(read(file), before);
    // The message is built from the same error code instead of being spelled out, since its
    // wording differs between platforms.
    EXPECT_NE(warnings.str().find(std::make_error_code(std::errc::no_space_on_device).message()), std::string::npos)
        << warnings.str();
    full = false;  // space is freed
    // save() writes all the entries in memory, so battle 2 reaches the disk without being added
    // again.
    EXPECT_TRUE(h.save());
    EXPECT_EQ(BattleHistory(file, warnings).entries().size(), 2u);
}

TEST_F(HistoryTest, AnythingThatIsNotARegularFileIsLeftAloneAndBattlesStayInMemory) {
    testctx::forEachNotAFile(root, "history.json", [&](const testctx::NotAFile& k, const fs::path& folder, const fs::path& path) {
        // Taken before the history is constructed, since the constructor is where a file would be
        // moved aside.
        const auto before = testctx::listing(folder);
        std::ostringstream w;
        BattleHistory h(path, w);
        EXPECT_FALSE(h.persistent());
        EXPECT_FALSE(h.add(battle(1))) << "the battle is not on disk";
        EXPECT_FALSE(h.add(battle(2)));
        EXPECT_EQ(h.entries().size(), 2u) << "but it is kept for this run";
        // The whole text is compared after two adds that saved nothing, so the warning has to come
        // once, not once per battle.
        EXPECT_EQ(w.str(), "history: " + path.string() + " is " + k.phrase +
                               ", not a regular file; battles are kept in memory only and nothing there is changed\n");
        EXPECT_EQ(testctx::kindAt(path), k.kind);
        EXPECT_EQ(testctx::listing(folder), before) << "nothing moved aside, added or replaced";
    });
}

TEST_F(HistoryTest, ALinkIsFollowedAndADamagedTargetIsKeptAsideBesideItself) {
    fs::create_directory(root / "real");
    const fs::path real = root / "real" / "battles.json";
    // JSON cut off in the middle of a key, so the target counts as damaged and no entry can be
    // saved from it.
    write(real, "{\"kind\": \"history\", \"entr");
    fs::create_symlink(real, file);
    BattleHistory h(file, warnings);
    EXPECT_TRUE(h.persistent());
    // The copy is named after the target and lies in the target's folder, not beside the link.
    EXPECT_EQ(read(root / "real" / "battles.json.damaged-1"), "{\"kind\": \"history\", \"entr");
    EXPECT_EQ(testctx::kindAt(file), "link") << "the link is not moved";
    // Moving the target aside left the link dangling, so this add has to create the target anew
    // through it; replacing the link itself would turn it into a regular file.
    ASSERT_TRUE(h.add(battle(3)));
    EXPECT_EQ(testctx::kindAt(file), "link");
    EXPECT_EQ(BattleHistory(real, warnings).entries().size(), 1u) << "the save went through the link";
    // One line in total, the one about the damage. The history opened just above writes to the
    // same stream, so it also proves that the new file read back without complaint.
    EXPECT_EQ(std::ranges::count(warnings.str(), '\n'), 1) << warnings.str();
}

TEST_F(HistoryTest, AHistoryInMemoryIsQuietAndTouchesNoFile) {
    std::ostringstream w;
    BattleHistory h = BattleHistory::inMemory(w);
    EXPECT_FALSE(h.persistent());
    // False here means only that nothing is on disk; unlike a path that cannot be used, memory
    // chosen on purpose gives no warning.
    EXPECT_FALSE(h.add(battle(1)));
    EXPECT_EQ(h.entries().size(), 1u);
    EXPECT_EQ(w.str(), "");
}

TEST_F(HistoryTest, BadRecordingsNameWhatIsWrong) {
    auto base = recordingToJson(battle(5));
    struct Case {
        std::string name;
        void (*spoil)(nlohmann::ordered_json&);
        std::string needle;
    };
    // Each case spoils one thing in a copy of a valid recording, and needle is what the message
    // must contain. Presses are numbered from 1 in messages: index 0 is "press 1", and setting
    // index 1 to frame 3, before frame 120, is reported as "press 2".
    const Case cases[] = {
        {"no seed", [](nlohmann::ordered_json& j) { j.erase("seed"); }, "\"seed\""},
        {"negative seed", [](nlohmann::ordered_json& j) { j["seed"] = -3; }, "\"seed\""},
        {"line 5", [](nlohmann::ordered_json& j) { j["presses"][0]["line"] = 5; }, "press 1"},
        {"presses out of order", [](nlohmann::ordered_json& j) { j["presses"][1]["frame"] = 3; }, "press 2"},
        {"unknown mode", [](nlohmann::ordered_json& j) { j["mode"] = "arcade"; }, "--mode"},
        {"unknown kind", [](nlohmann::ordered_json& j) { j["player"] = "ninja:3"; }, "ninja"},
        {"zero frame time", [](nlohmann::ordered_json& j) { j["dt"] = 0; }, "\"dt\""},
        {"frame time that never ends a battle", [](nlohmann::ordered_json& j) { j["dt"] = 1e-300; }, "\"dt\""},
        {"kind that is a number", [](nlohmann::ordered_json& j) { j["kind"] = 5; }, "\"kind\" is not text"},
        {"campaign battle past the last", [](nlohmann::ordered_json& j) { j["mode"] = "campaign"; j["battle"] = 1000001; },
         "campaign battle 1000001 is past the last one"},
        {"another kind of file", [](nlohmann::ordered_json& j) { j["kind"] = "preferences"; }, "not a recorded battle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto j = base;
        c.spoil(j);
        write(file, j.dump());
        try {
            loadRecording(file);
            ADD_FAILURE() << "accepted";
        } catch (const RecordingError& e) {
            // The path has to be in the message along with the fault.
            EXPECT_NE(e.message.find(file.string()), std::string::npos) << e.message;
            EXPECT_NE(e.message.find(c.needle), std::string::npos) << e.message;
        }
    }
    EXPECT_THROW(loadRecording(root / "absent.json"), RecordingError);

    // A replay file that would never end, or is too big to be one, is refused without being read.
    const fs::path fifo = root / "endless.json";
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a lost check would show as a test that hangs, not as a failed expectation.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path huge = root / "huge.json";
    write(huge, std::string(kMaxRecordingBytes + 1, ' '));
    for (const auto& [path, needle] : {std::pair{fifo, "FIFO"}, std::pair{huge, "larger"}}) {
        try {
            loadRecording(path);
            ADD_FAILURE() << "accepted " << path;
        } catch (const RecordingError& e) {
            EXPECT_NE(e.message.find(path.string()), std::string::npos) << e.message;
            EXPECT_NE(e.message.find(needle), std::string::npos) << e.message;
        }
    }
}
