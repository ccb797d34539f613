// Web addresses in the window: the desktop opener gets the address as one unchanged argument, and
// where no browser can open it the address is shown as text the player can read.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/DesktopUrlOpener.h"
#include "client/FrameRenderer.h"
#include "client/Offscreen.h"
#include "common/ShippedContent.h"
#include "content/GameContent.h"
#include "platform/Device.h"
#include "platform/Localization.h"
#include "play/Play.h"

namespace fs = std::filesystem;

namespace {

// Exercises address opening at two levels. The first two tests use a throwaway folder and a
// replaced PATH to check how the opener program is looked up and what it receives. The last one
// plays the game through scripted steps, draws frames offscreen at chosen times and reads the
// notice back from the frame renderer. PATH belongs to the whole process, so the helpers here undo
// their changes on leaving scope, and a PathFor is declared after the folder it names so that PATH
// is restored before that folder is removed.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string t = (fs::temp_directory_path() / "sl-url-XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path); }
    void file(const std::string& name, const std::string& text, fs::perms perms) const {
        std::ofstream(path / name) << text;
        fs::permissions(path / name, perms);
    }
};

// PATH for the scope of a test.
struct PathFor {
    // Stays empty when PATH was unset, which differs from PATH being set to an empty string; the
    // destructor unsets the variable in the first case and writes the old value back in the
    // second.
    std::optional<std::string> old;
    explicit PathFor(const std::string& value) {
        if (const char* p = std::getenv("PATH")) old = p;
        ::setenv("PATH", value.c_str(), 1);
    }
    ~PathFor() { old ? ::setenv("PATH", old->c_str(), 1) : ::unsetenv("PATH"); }
};

// Refuses every address, which forces the path where the notice has to carry the address as text.
struct NoBrowser : engine::UrlOpener {
    bool open(const std::string&) override { return false; }
};

}  // namespace

TEST(DesktopUrlOpenerTest, TheOpenerIsFoundOnlyAsAnExecutableFileOnThePath) {
    TempDir a, b;
    a.file("xdg-open", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write);  // not executable
    fs::create_directory(b.path / "folder-named-so");
    b.file("xdg-open", "#!/bin/sh\n", fs::perms::owner_all);
    fs::create_directory(a.path / "xdg-open-dir");
    struct Case {
        std::string path;
        bool found;
    };
    // The cases cover an empty PATH, a match without execute permission, a search that goes on
    // past such a match, an empty entry between two colons, and a missing folder followed by one
    // with a trailing slash.
    const std::vector<Case> cases = {
        {"", false},
        {a.path.string(), false},
        {b.path.string(), true},
        {a.path.string() + ":" + b.path.string(), true},
        {a.path.string() + "::" + (a.path / "xdg-open-dir").string(), false},
        {"/nonexistent-folder:" + b.path.string() + "/", true},
    };
    for (const Case& c : cases) EXPECT_EQ(client::programOnPath("xdg-open", c.path), c.found) << "PATH=" << c.path;
    // A folder of that name is not a program.
    EXPECT_FALSE(client::programOnPath("folder-named-so", b.path.string()));
}

TEST(DesktopUrlOpenerTest, TheAddressReachesTheOpenerAsItsOneArgumentAndNoneMeansNotOpened) {
    TempDir bin;
    // The script writes to args.part and then renames it to this path, so once the file exists its
    // content is complete and the wait below cannot read half of it.
    const fs::path out = bin.path / "args";
    // The stand-in opener writes its argument count and arguments; a shell on the way would have
    // run the command in the address instead.
    bin.file("xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + (bin.path / "args.part").string() + "'\nmv '" +
                             (bin.path / "args.part").string() + "' '" + out.string() + "'\n",
             fs::perms::owner_all);
    // A shell would split this at the semicolon, expand ${IFS} to whitespace and run touch,
    // leaving the file "pwned" behind.
    const std::string url = "https://example.org/a;touch${IFS}" + (bin.path / "pwned").string() + "&b=$(id)`id`";
    {
        PathFor path(bin.path.string() + ":/usr/bin:/bin");
        client::DesktopUrlOpener opener;
        ASSERT_TRUE(opener.open(url));
        // The opener runs detached; wait for its file (a generous bound, not a timing).
        for (int i = 0; i < 2000 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        std::stringstream got;
        got << in.rdbuf();
        // printf repeats its format for each argument, so the count comes first and then the
        // address: "1|", the address, "|". A split address would give a higher count.
        EXPECT_EQ(got.str(), "1|" + url + "|");
        EXPECT_FALSE(fs::exists(bin.path / "pwned"));
    }
    {
        TempDir empty;
        PathFor path(empty.path.string());
        client::DesktopUrlOpener opener;
        EXPECT_FALSE(opener.open("https://example.org/"));
    }
}

TEST(UrlNoticeTest, ThePolicyAddressIsShownForAMomentOrAsTextToReadWhereNoBrowserOpensIt) {
    const std::string policy = testctx::shippedContent().links().privacyPolicy;
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1280, 720}, std::pair{320, 568}}) {
        for (bool browser : {true, false}) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + (browser ? ", a browser" : ", no browser"));
            client::OffscreenTarget target(w, h);
            client::FrameRenderer frame(target.renderer());
            std::vector<std::string> seen;
            // Runs inside runPlay for the two custom steps and captures the locals by reference. A
            // look's argument is the time handed to draw, and looks after time 0 add one entry to
            // `seen`, empty when no notice is up.
            auto look = [&](engine::World& world, const game::play::PlayStep& s) -> std::optional<std::string> {
                if (s.op == "nobrowser") {
                    world.service<engine::Device>().setUrlOpener(std::make_unique<NoBrowser>());
                    return std::nullopt;
                }
                const float at = std::stof(s.arg);
                frame.draw(world, at);
                const client::UrlNotice& n = frame.urlNotice();
                if (at == 0) {
                    EXPECT_TRUE(n.lines().empty()) << "a notice before any address";
                    return std::nullopt;
                }
                if (n.lines().empty()) {
                    seen.push_back("");
                    return std::nullopt;
                }
                const engine::Localization& loc =
                    world.service<engine::LocalizationService>().localization();
                EXPECT_EQ(n.lines().front(), loc.get(browser ? "url_opening" : "url_no_browser"));
                // The lines after the heading are joined without a separator, so an address
                // wrapped over several lines must come back exactly, with no character lost or
                // added at a break.
                std::string joined;
                for (size_t i = 1; i < n.lines().size(); ++i) joined += n.lines()[i];
                seen.push_back(joined);
                EXPECT_GE(n.rect()->x, 0.0f);
                EXPECT_GE(n.rect()->y, 0.0f);
                EXPECT_LE(n.rect()->xMax(), static_cast<float>(w));
                // The notice must end within the first half of the height: by 480 on a 540 x 960
                // target.
                EXPECT_LE(n.rect()->yMax(), static_cast<float>(h) / 2);
                return std::nullopt;
            };
            std::vector<std::string> steps = {"until popup=consent", "look 0"};
            // Has to come before the press, since the opener must be replaced by the time the
            // address is opened.
            if (!browser) steps.push_back("nobrowser now");
            const float last = browser ? client::UrlNotice::kOpenedSeconds : client::UrlNotice::kUnopenedSeconds;
            // The looks fall at the start, 0.1 s before the end and 0.1 s after it. If the notice
            // lasted 4 s, they would be at 1, 4.9 and 5.1.
            for (std::string s : {std::string("press openPP"), std::string("look 1"), "look " + std::to_string(1 + last - 0.1f),
                                  "look " + std::to_string(1 + last + 0.1f)})
                steps.push_back(s);
            game::play::PlayOptions o = game::play::playOptions("", {}, "", steps, "", {"look", "nobrowser"});
            o.contentDir = SL_CONTENT_DIR;
            o.width = w;
            o.height = h;
            o.custom = look;
            std::ostringstream out;
            ASSERT_EQ(game::play::runPlay(testctx::shippedContent(), o, out), 0) << out.str();
            // Shown at once and to the end of its time, whole, then gone.
            EXPECT_EQ(seen, (std::vector<std::string>{policy, policy, ""}));
        }
    }
}
