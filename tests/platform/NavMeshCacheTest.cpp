/*
 * Checks that navigation meshes kept on disk are the same, byte for byte, as meshes built afresh.
 * A small field goes through loadOrBuild, usually on a new NavMeshFolder so that nothing is left
 * over in memory, and the resulting tile is compared with the one freshTile builds without any
 * folder. The read flag tells whether the mesh came from the file or from a build. Around this the
 * tests damage, crowd out or block the files, and expect a correct mesh each time with a warning
 * where something was wrong. Each test has its own scratch folder and warning stream.
 */
#include "platform/nav/NavMeshCache.h"

#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/ScratchDir.h"
#include "common/TextFiles.h"
#include "platform/PreferencesStore.h"

namespace engine::nav {
namespace {

namespace fs = std::filesystem;
using testctx::readText;
using testctx::writeText;

// Moving the wall changes the build input but not the name, so plain(0) and plain(3) are two
// builds of one field, each with a file of its own.
FieldDesc plain(float wallZ = 0) {
    FieldDesc f;
    f.name = "Old Plain";
    f.minX = -6.5f, f.maxX = 6.5f, f.minZ = -17, f.maxZ = 17;
    f.obstacles = {{{0, 1, wallZ}, {3, 1, 0.5f}, 30}};
    return f;
}

// The loaded tile, links and all: what queries on the mesh read.
std::string tileOf(const dtNavMesh& mesh) {
    // The field is built as a single tile, so tile 0 is the whole mesh. The empty string stands
    // for a mesh without one.
    const dtMeshTile* t = mesh.getTile(0);
    return t && t->data ? std::string(reinterpret_cast<const char*>(t->data), static_cast<size_t>(t->dataSize)) : "";
}

// A failed build gives the empty string, which could match another failure, so a caller should
// make sure once that the result is not empty.
std::string freshTile(const FieldDesc& f) {
    NavMeshPtr built = buildNavMesh(f, nullptr);
    return built ? tileOf(*built) : "";
}

// `s` with one bit of its byte `at` turned over (byte 8 starts the format, 16 the build input).
std::string flipped(std::string s, size_t at) {
    // The exclusive or changes a single bit, so the new byte always differs from the old one. A
    // position past the end leaves the string as it is.
    if (at < s.size()) s.replace(at, 1, 1, static_cast<char>(s[at] ^ 0x10));
    return s;
}

class NavMeshFolderTest : public ::testing::Test {
protected:
    void SetUp() override { root = testctx::freshTestFolder("navmesh-folder-"); }
    void TearDown() override { fs::remove_all(root); }
    // A mesh through a folder object of its own, as a new process would see it.
    std::string meshThrough(const fs::path& folder, const FieldDesc& f, bool* read) {
        NavMeshFolder kept(folder, warnings);
        std::string error;
        // `read` may be null when the caller does not care where the mesh came from.
        NavMeshPtr mesh = kept.loadOrBuild(f, &error, read);
        EXPECT_TRUE(mesh) << error;
        return mesh ? tileOf(*mesh) : "";
    }
    fs::path root;
    std::ostringstream warnings;
};

TEST_F(NavMeshFolderTest, AMissingFolderIsMadeAndItsFileGivesTheFreshBuildsMesh) {
    const fs::path folder = root / "data" / "navmeshes";
    // Starts as true, so the false expected after the first call can only have been set by that
    // call.
    bool read = true;
    const std::string fresh = freshTile(plain());
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(meshThrough(folder, plain(), &read), fresh);
    EXPECT_FALSE(read);
    // The path follows from the folder and the field alone, so a new folder object names the same
    // file that the earlier one wrote.
    const fs::path file = NavMeshFolder(folder).fileFor(plain());
    EXPECT_EQ(file.parent_path(), folder);
    // The field's name starts the file name, with its space turned into a hyphen. rfind with
    // position 0 tests just the start.
    EXPECT_EQ(file.filename().string().rfind("Old-Plain-", 0), 0u) << file;
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_FALSE(fs::exists(temporaryPathFor(file)));

    EXPECT_EQ(meshThrough(folder, plain(), &read), fresh);
    EXPECT_TRUE(read);
    EXPECT_EQ(warnings.str(), "");
}

TEST_F(NavMeshFolderTest, ADamagedFileIsWarnedAboutRebuiltAndWrittenAgain) {
    const FieldDesc f = plain();
    const std::string fresh = freshTile(f);
    bool read = false;
    meshThrough(root, f, &read);
    const fs::path file = NavMeshFolder(root).fileFor(f);
    const std::string good = readText(file);
    // Makes sure the positions used below exist and stay apart: bytes 0, 8 and 20 near the front,
    // and the one 40 bytes before the end, which is then at 61 or later.
    ASSERT_GT(good.size(), 100u);
    // Another field's file put under this field's name: its input differs from this field's.
    const std::string otherField = [&] {
        // Built in a subfolder, so that this file does not join the builds kept in root.
        NavMeshFolder other(root / "other", warnings);
        other.loadOrBuild(plain(3), nullptr);
        return readText(other.fileFor(plain(3)));
    }();
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
        const char* why;
    } cases[] = {
        {"empty", [](std::string) { return std::string(); }, "not a navmesh file"},
        {"cut in half", [](std::string s) { return s.substr(0, s.size() / 2); }, "cut short"},
        {"one byte short", [](std::string s) { return s.substr(0, s.size() - 1); }, "cut short"},
        {"one byte more", [](std::string s) { return s + "x"; }, "longer than its parts"},
        {"a mesh byte flipped", [](std::string s) { return flipped(s, s.size() - 40); }, "checksum"},
        {"the magic changed", [](std::string s) { return flipped(s, 0); }, "not a navmesh file"},
        {"another format", [](std::string s) { return flipped(s, 8); }, "another format"},
        {"an input byte flipped", [](std::string s) { return flipped(s, 20); }, "another field"},
        {"another field's file", [&](std::string) { return otherField; }, "another field"},
    };
    for (const Case& c : cases) {
        // Each case damages the good bytes again, so the faults do not add up.
        writeText(file, c.damage(good));
        warnings.str("");
        EXPECT_EQ(meshThrough(root, f, &read), fresh) << c.what;
        EXPECT_FALSE(read) << c.what;
        EXPECT_EQ(testctx::lineCount(warnings), 1u) << c.what << ": " << warnings.str();
        EXPECT_NE(warnings.str().find(file.string() + " is damaged"), std::string::npos) << warnings.str();
        EXPECT_NE(warnings.str().find(c.why), std::string::npos) << c.what << ": " << warnings.str();
        // The rebuilt file equals the first one in full, which also shows that writing the same
        // field twice gives the same bytes.
        EXPECT_EQ(readText(file), good) << c.what << ": the file is written again";
    }
}

TEST_F(NavMeshFolderTest, OtherBuildsOfAFieldTakeTurnsQuietlyAndOnlyTheNewestFewAreKept) {
    FieldDesc neighbour = plain();
    // This name also turns into a file name starting with "Old-Plain-". A clean-up that went by
    // that start alone would count the neighbour's file among the builds of the other field and,
    // as the oldest, remove it.
    neighbour.name = "Old Plain 2";  // a name that starts like the other's
    meshThrough(root, neighbour, nullptr);
    // The content moves the wall again and again; each build of the field gets a file of its own.
    std::vector<fs::path> files;
    // The loop runs once more than the number of builds kept, so the last write pushes out exactly
    // one file, the one for the wall at 0.
    for (size_t v = 0; v <= NavMeshFolder::kKeptBuilds; ++v) {
        const FieldDesc moved = plain(static_cast<float>(v));
        bool read = true;
        EXPECT_EQ(meshThrough(root, moved, &read), freshTile(moved)) << v;
        EXPECT_FALSE(read) << v;
        files.push_back(NavMeshFolder(root).fileFor(moved));
    }
    EXPECT_EQ(warnings.str(), "") << "a cache replacing its own files has nothing to warn about";
    EXPECT_FALSE(fs::exists(files.front())) << "the oldest build goes";
    for (size_t v = 1; v < files.size(); ++v) EXPECT_TRUE(fs::exists(files[v])) << v;
    EXPECT_TRUE(fs::exists(NavMeshFolder(root).fileFor(neighbour))) << "another field keeps its file";

    // Two builds taking turns (a comparison of two versions) read their files back every time.
    for (int turn = 0; turn < 2; ++turn)
        for (size_t v = files.size() - 2; v < files.size(); ++v) {
            // Starts as false, the reverse of the loop above, because here a read from the file is
            // what has to be shown.
            bool read = false;
            const FieldDesc moved = plain(static_cast<float>(v));
            EXPECT_EQ(meshThrough(root, moved, &read), freshTile(moved));
            EXPECT_TRUE(read) << "turn " << turn << ", build " << v;
        }
    EXPECT_EQ(warnings.str(), "");
}

TEST_F(NavMeshFolderTest, AnUnwritableFolderIsWarnedAboutOnceAndTheMeshesAreStillBuilt) {
    struct Case {
        const char* what;
        fs::path folder;
    } cases[] = {
        {"a file where the folder goes", root / "navmeshes"},
        {"a file where its parent goes", root / "navmeshes" / "inner"},
    };
    // This one file blocks both cases: the first wants a folder in its place, the second a folder
    // beneath it.
    writeText(root / "navmeshes", "mine");
    for (const Case& c : cases) {
        warnings.str("");
        NavMeshFolder kept(c.folder, warnings);
        // Two different fields go through one folder object. Both need a build and neither can be
        // saved, yet the object warns only the first time.
        for (float z : {0.0f, 2.0f}) {
            std::string error;
            NavMeshPtr mesh = kept.loadOrBuild(plain(z), &error);
            ASSERT_TRUE(mesh) << c.what << ": " << error;
            EXPECT_EQ(tileOf(*mesh), freshTile(plain(z))) << c.what;
        }
        EXPECT_EQ(testctx::lineCount(warnings), 1u) << c.what << ": " << warnings.str();
        EXPECT_NE(warnings.str().find("cannot make the folder " + c.folder.string()), std::string::npos) << warnings.str();
        // The file in the way belongs to someone else and must not be removed to make room.
        EXPECT_EQ(readText(root / "navmeshes"), "mine") << c.what;
    }
}

TEST_F(NavMeshFolderTest, SomethingNotARegularFileAtTheMeshsPlaceIsLeftAlone) {
    const fs::path file = NavMeshFolder(root).fileFor(plain());
    // A folder with something in it stands where the mesh file would go. Checking the inner folder
    // afterwards shows that nothing was cleared away to make room for the file.
    fs::create_directories(file / "inside");
    bool read = true;
    EXPECT_EQ(meshThrough(root, plain(), &read), freshTile(plain()));
    EXPECT_FALSE(read);
    EXPECT_TRUE(fs::is_directory(file / "inside"));
    EXPECT_NE(warnings.str().find(file.string() + " is not a regular file"), std::string::npos) << warnings.str();
}

TEST_F(NavMeshFolderTest, ABadFieldIsRefusedBeforeAnyFileIsTouched) {
    FieldDesc bad = plain();
    bad.cellSize = 0;
    NavMeshFolder kept(root / "navmeshes", warnings);
    std::string error;
    EXPECT_FALSE(kept.loadOrBuild(bad, &error));
    EXPECT_NE(error.find("cellSize"), std::string::npos) << error;
    // Not even the folder is made, so the field has to be checked before the disk is used.
    EXPECT_FALSE(fs::exists(root / "navmeshes"));
}

TEST_F(NavMeshFolderTest, SharedMeshesGoThroughTheFolderSetForTheProcess) {
    FieldDesc f = plain();
    // A field already shared in memory would be handed out without reaching the folder, and no
    // file would appear.
    f.maxX = 7.25f;  // a field no other test shares in memory
    keepNavMeshesIn(root, warnings);
    const SharedNavMesh mesh = sharedNavMesh(f, nullptr);
    // The folder is set for the whole process, and the warning stream belongs to this test. Both
    // are let go before the assertions, since a failed ASSERT returns at once and would leave them
    // set for later tests.
    keepNavMeshesIn({});
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(fs::is_regular_file(NavMeshFolder(root).fileFor(f)));
    EXPECT_EQ(tileOf(*mesh), freshTile(f));
}

}  // namespace
}  // namespace engine::nav
