// The one writer every file goes through, tried on every kind of path: what is written, what is
// refused, and that nothing that is not a regular file is ever opened, moved or replaced.

#include "platform/FileOutput.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "common/PathKinds.h"
#include "common/ScratchDir.h"
#include "common/TextFiles.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testctx::kindAt;
using testctx::listing;
using testctx::readText;
using testctx::writeText;

// Each test gets its own folder and removes it afterwards, so files left by one test cannot change
// what another finds. remove_all deletes symbolic links themselves and does not follow them.
class FileOutputTest : public ::testing::Test {
protected:
    void SetUp() override { root = testctx::freshTestFolder("file-output-"); }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

// The read end of the FIFO at or behind `p`, opened without blocking, so that a writer that
// wrongly opened it would neither hang nor go unseen; -1 for anything else.
int fifoReader(const fs::path& p) {
    struct stat st {};
    // stat follows links, so a link that leads to a FIFO is found as well; lstat would report only
    // the link.
    if (::stat(p.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) return -1;
    return ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// The files the replaced-file hook was called with, while a test holds one.
std::vector<fs::path> g_replaced;
// The hook is a plain function pointer and can carry no state of its own, so the paths travel
// through the global list.
void noteReplaced(const fs::path& file) { g_replaced.push_back(file); }
// Installs the hook for its own lifetime. Hold only one at a time: a second would empty the shared
// list, and the first to be destroyed would switch the hook off for both.
struct ReplacedFiles {
    ReplacedFiles() {
        g_replaced.clear();
        setReplacedFileHook(&noteReplaced);
    }
    ~ReplacedFiles() { setReplacedFileHook(nullptr); }
    // Returns the list and leaves it empty, so each check sees only the replacements made since
    // the previous call.
    std::vector<fs::path> take() { return std::exchange(g_replaced, {}); }
};

TEST_F(FileOutputTest, NothingButARegularFileIsEverOpenedMovedOrReplaced) {
    ReplacedFiles replaced;
    testctx::forEachNotAFile(root, "out.json", [&](const testctx::NotAFile& k, const fs::path& folder, const fs::path& path) {
        // Taken before any call, so that a leftover temporary file or a renamed entry shows up as
        // a difference in the second listing.
        const auto before = listing(folder);
        // Only a link has a target to compare. For other kinds the string stays empty, which also
        // skips the check further down.
        const std::string linkTarget = k.kind == "link" ? fs::read_symlink(path).string() : "";
        // Must be open before the write is tried: bytes put into a FIFO are kept only while some
        // end of it is open, so a reader opened later could miss them.
        const int reader = fifoReader(path);

        auto failure = replaceFileAtomically(path, "{\"new\": 1}\n");
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->refused);
        EXPECT_EQ(failure->message, path.string() + " is " + k.phrase + ", not a regular file; nothing there was changed");
        // Asking about the path without writing must give the same answer as the write itself, and
        // so must moving it aside below.
        EXPECT_TRUE(refusedTarget(path).has_value());
        std::string error;
        EXPECT_FALSE(moveAside(path, error).has_value());
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

        EXPECT_EQ(kindAt(path), k.kind);
        if (!linkTarget.empty()) {
            EXPECT_EQ(fs::read_symlink(path).string(), linkTarget);
        }
        EXPECT_EQ(listing(folder), before) << "nothing moved, added or removed beside it";
        EXPECT_TRUE(replaced.take().empty()) << "a refusal replaced nothing to copy";
        if (reader >= 0) {
            char byte = 0;
            // With O_NONBLOCK, read gives 0 when no writer is connected and -1 when one is but has
            // sent nothing. Only a positive count means that bytes arrived.
            EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing was written into the FIFO";
            ::close(reader);
        }
    });
}

TEST_F(FileOutputTest, RegularFilesAndFreeNamesAreWrittenWholeAndNothingElseChanges) {
    struct Case {
        std::string name;
        // A function pointer is enough because the lambdas capture nothing; each builds its scene
        // in the folder it is handed.
        fs::path (*place)(const fs::path& folder);  // returns the path to write
        // Differs from the path returned by `place` only for the link, where the bytes land in
        // real/kept.json. It is empty and unused when a failure is expected.
        fs::path written;                           // relative to the folder: where the bytes land
        std::string failure;                        // part of the message, or "" for success
    };
    const std::vector<Case> cases{
        {"nothing there", [](const fs::path& f) { return f / "out.json"; }, "out.json", ""},
        {"a regular file",
         [](const fs::path& f) {
             writeText(f / "out.json", "old and longer than the new content\n");
             return f / "out.json";
         },
         "out.json", ""},
        {"a link to a regular file: the file is replaced, the link stays",
         [](const fs::path& f) {
             fs::create_directory(f / "real");
             writeText(f / "real" / "kept.json", "old");
             fs::create_symlink("real/kept.json", f / "out.json");
             return f / "out.json";
         },
         "real/kept.json", ""},
        {"an unwritable folder (a regular file in the folder's place)",
         [](const fs::path& f) {
             writeText(f / "blocker", "a file where the folder should be");
             return f / "blocker" / "out.json";
         },
         "", "blocker/out.json.tmp: Not a directory"},
        {"a missing folder", [](const fs::path& f) { return f / "missing" / "out.json"; }, "",
         "missing/out.json.tmp: No such file or directory"},
    };
    ReplacedFiles replaced;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // A numbered folder per case keeps the scenes apart, since nearly all of them use the name
        // out.json.
        const fs::path folder = root / std::to_string(i);
        fs::create_directory(folder);
        const fs::path path = c.place(folder);
        // Recorded before the write, because afterwards a free name has become a file while a link
        // must still be a link.
        const std::string kind = kindAt(path);
        const auto before = listing(folder);

        auto failure = replaceFileAtomically(path, "{\"new\": 1}\n");
        if (c.failure.empty()) {
            ASSERT_FALSE(failure.has_value()) << failure->message;
            // In the regular file case the old text has 36 characters and the new one 11, so an
            // overwrite that did not drop the old tail would fail here.
            EXPECT_EQ(readText(folder / c.written), "{\"new\": 1}\n");
            EXPECT_EQ(kindAt(path), kind == "absent" ? "file" : kind);
            // The temporary file is looked for beside the file really written, which for the link
            // is inside real/. symlink_status does not follow links, so even a dangling link left
            // under that name would be noticed.
            EXPECT_FALSE(fs::exists(fs::symlink_status(temporaryPathFor(folder / c.written))));
            const std::vector<fs::path> heard = replaced.take();
            ASSERT_EQ(heard.size(), 1u) << "the hook hears of the file replaced, once";
            // Compares the files and not their spelling, so the hook may report another path to
            // the same file. The next check covers spelling: equal to `path`, except for a link,
            // where the target is reported.
            EXPECT_TRUE(fs::equivalent(heard[0], folder / c.written)) << heard[0];
            EXPECT_EQ(heard[0] == path, kind != "link") << "a link's own file is what was replaced";
        } else {
            ASSERT_TRUE(failure.has_value());
            // `refused` is kept for targets that are not regular files. Here the system failed the
            // write, and the expected messages name the .tmp path because that is where it
            // stopped.
            EXPECT_FALSE(failure->refused) << "a failed write, not a refusal";
            EXPECT_NE(failure->message.find(c.failure), std::string::npos) << failure->message;
            EXPECT_EQ(listing(folder), before);
            EXPECT_TRUE(replaced.take().empty()) << "a failed write replaced nothing to copy";
        }
    }
}

TEST_F(FileOutputTest, AnOutputPathIsCheckedForItsFolderBeforeLongWork) {
    writeText(root / "blocker", "a file where the folder should be");
    fs::create_directory(root / "real");
    fs::create_symlink(root / "real" / "x.png", root / "link.png");  // to a free name: refused like any link to nothing
    struct Case {
        fs::path path;
        std::string problem;  // "" when a write can be tried
    };
    // A bare "out.png" has no folder part and must be taken as lying in the working folder, not
    // reported as having a missing one.
    const std::vector<Case> cases{
        {root / "out.png", ""},
        {"out.png", ""},  // the working folder
        {root / "blocker" / "out.png", "the folder " + (root / "blocker").string() + " is not a folder"},
        {root / "none" / "out.png", "the folder " + (root / "none").string() + " does not exist"},
        {root / "link.png", "is a link to nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        auto bad = unwritablePath(c.path);
        if (c.problem.empty()) {
            EXPECT_FALSE(bad.has_value()) << bad->message;
        } else {
            ASSERT_TRUE(bad.has_value());
            EXPECT_NE(bad->message.find(c.problem), std::string::npos) << bad->message;
            // rfind with position 0 can match only at the start, so this checks that the message
            // begins with the path as the caller gave it.
            EXPECT_EQ(bad->message.rfind(c.path.string(), 0), 0u) << bad->message;
        }
    }
}

TEST_F(FileOutputTest, ADamagedRegularFileMovesToTheFirstFreeName) {
    const fs::path file = root / "history.json";
    // Takes the first number, so the move has to go on to damaged-2. A plain rename to damaged-1
    // would silently replace the earlier copy.
    writeText(root / "history.json.damaged-1", "earlier");
    writeText(file, "damaged");
    std::string error;
    auto aside = moveAside(file, error);
    ASSERT_TRUE(aside.has_value()) << error;
    EXPECT_EQ(*aside, root / "history.json.damaged-2");
    EXPECT_EQ(readText(*aside), "damaged");
    EXPECT_EQ(readText(root / "history.json.damaged-1"), "earlier");
    // The original name is free again, so a new file can be written there.
    EXPECT_EQ(kindAt(file), "absent");
}

}  // namespace
}  // namespace engine
