// The device service: safe web addresses, app focus and pause, the back key, model and quit.

#include "platform/Device.h"

#include <gtest/gtest.h>

#include "WorldFixture.h"

using namespace engine;
using enginetest::Log;
using enginetest::WorldFixture;

namespace {

// Both callbacks append to one shared Log, so listeners on different objects leave a single record
// of how often and in what order they were called. `log` is used without a null check and must be
// set before the first event arrives.
struct AppListener : ComponentImpl<AppListener, Behaviour> {
    Log* log = nullptr;
    void onApplicationFocus(bool hasFocus) override { log->add(hasFocus ? "focus" : "blur"); }
    void onApplicationPause(bool paused) override { log->add(paused ? "pause" : "resume"); }
};

// Adds one entry per update, so the index in `seen` is the frame number and a key reported for too
// long shows up as a second true.
struct BackKeyReader : ComponentImpl<BackKeyReader, Behaviour> {
    std::vector<bool> seen;
    void update() override { seen.push_back(gameObject().world().service<Device>().backKeyDown()); }
};

// Fails each request but counts it, which tells an opener that was asked and failed from one that
// was never asked.
struct FailingOpener : UrlOpener {
    int calls = 0;
    bool open(const std::string&) override {
        ++calls;
        return false;
    }
};

struct DeviceTest : ::testing::Test {
    WorldFixture f;
    Device& device = f.world.service<Device>();
    // The device takes ownership, and the returned reference keeps the concrete type so that tests
    // can read the recorded requests. Members initialise in declaration order, so `f` must stay
    // above `device` and `device` above this.
    HeadlessUrlOpener& opener = device.setUrlOpener(std::make_unique<HeadlessUrlOpener>());
};

}  // namespace

TEST_F(DeviceTest, OnlyPlainHttpsAddressesReachTheOpener) {
    // The prefix is 20 characters long, so this address has exactly maxUrlLength characters and
    // still opens; the case with one more "a" is the first length refused.
    const std::string longest = "https://example.org/" + std::string(Device::maxUrlLength - 20, 'a');
    struct Case { std::string url; OpenUrlStatus status; };
    const std::vector<Case> cases = {
        {"https://example.org/privacy", OpenUrlStatus::Opened},
        {"HTTPS://Example.org:8443/a?b=c#d", OpenUrlStatus::Opened},
        {"https://[2001:db8::1]/", OpenUrlStatus::Opened},
        {longest, OpenUrlStatus::Opened},
        {longest + "a", OpenUrlStatus::TooLong},
        {"", OpenUrlStatus::Empty},
        {"file:///etc/passwd", OpenUrlStatus::NotHttps},
        {"javascript:alert(1)", OpenUrlStatus::NotHttps},
        {"http://example.org/", OpenUrlStatus::NotHttps},
        {"https:/example.org/", OpenUrlStatus::NotHttps},
        {"httpsx://example.org/", OpenUrlStatus::NotHttps},
        {"example.org", OpenUrlStatus::NotHttps},
        {"-https://example.org/", OpenUrlStatus::LeadingDash},
        {"--new-window", OpenUrlStatus::LeadingDash},
        {"https://example.org/a b", OpenUrlStatus::Space},
        {" https://example.org/", OpenUrlStatus::Space},
        {"https://example.org/\n--flag", OpenUrlStatus::ControlCharacter},
        {"https://example.org/\t", OpenUrlStatus::ControlCharacter},
        {std::string("https://example.org/\0x", 22), OpenUrlStatus::ControlCharacter},
        {"https://example.org/\x7f", OpenUrlStatus::ControlCharacter},
        {"https://example.org/caf\xc3\xa9", OpenUrlStatus::NonAscii},
        {"https://example.org/\xe2\x80\xae", OpenUrlStatus::NonAscii},  // right-to-left override
        {"https://", OpenUrlStatus::NoHost},
        {"https:///path", OpenUrlStatus::NoHost},
        {"https://user@/path", OpenUrlStatus::NoHost},
        {"https://:443/", OpenUrlStatus::NoHost},
        {"https://[/", OpenUrlStatus::NoHost},
    };
    std::vector<std::string> expectedRequests;
    for (const Case& c : cases) {
        // A copy taken before the call, because a refused address must leave the last shown one as
        // it was.
        const std::string before = device.lastUrlShown();
        OpenUrlResult result = device.openUrl(c.url);
        EXPECT_EQ(result.status, c.status) << c.url << ": " << result.message;
        EXPECT_FALSE(result.message.empty());
        if (c.status == OpenUrlStatus::Opened) {
            expectedRequests.push_back(c.url);
            EXPECT_EQ(device.lastUrlShown(), c.url);
        } else {
            EXPECT_EQ(device.lastUrlShown(), before) << c.url;
        }
    }
    // One comparison of the whole list catches a refused address that still reached the opener, as
    // well as a lost, reordered or altered one.
    EXPECT_EQ(opener.requests(), expectedRequests);
}

TEST_F(DeviceTest, ShellMetacharactersArePassedOnAsOneUnchangedString) {
    // These hold no real space, so they pass the checks. A shell would turn ${IFS} into white
    // space and decoding would turn %0a into a newline; the exact comparison below shows that
    // neither happens on the way to the opener.
    const std::vector<std::string> urls = {
        "https://example.org/a;rm${IFS}-rf${IFS}~&b=$(x)",
        "https://example.org/`id`|cat>/tmp/x<y'\"\\*?!#frag",
        "https://example.org/%20%0a%2d-already-encoded",
    };
    for (const std::string& url : urls) EXPECT_TRUE(device.openUrl(url).opened()) << url;
    EXPECT_EQ(opener.requests(), urls);
    // The same attack with real spaces is refused before any opener sees it.
    EXPECT_EQ(device.openUrl("https://example.org/a;rm -rf ~&b=$(x)").status, OpenUrlStatus::Space);
    EXPECT_EQ(opener.requests().size(), urls.size());
}

TEST_F(DeviceTest, AnAddressTheOpenerCannotShowIsStillShownAsText) {
    EXPECT_EQ(device.urlsShown(), 0u);
    // A success comes first so that lastUrlOpened() is true and its later change to false is a
    // real change.
    ASSERT_TRUE(device.openUrl("https://example.org/first").opened());
    EXPECT_TRUE(device.lastUrlOpened());
    FailingOpener& failing = device.setUrlOpener(std::make_unique<FailingOpener>());
    OpenUrlResult result = device.openUrl("https://example.org/privacy");
    EXPECT_EQ(result.status, OpenUrlStatus::OpenerFailed);
    // The address passed the checks, so it counts as accepted and is shown as text, although the
    // opener returned false.
    EXPECT_TRUE(result.accepted());
    EXPECT_EQ(failing.calls, 1);
    EXPECT_EQ(device.lastUrlShown(), "https://example.org/privacy");
    EXPECT_FALSE(device.lastUrlOpened());
    EXPECT_EQ(device.urlsShown(), 2u);
    // A refused address changes nothing the client shows.
    EXPECT_EQ(device.openUrl("http://example.org/").status, OpenUrlStatus::NotHttps);
    EXPECT_EQ(device.urlsShown(), 2u);
    EXPECT_EQ(device.lastUrlShown(), "https://example.org/privacy");
    // A null opener is rejected by exception, and the one already installed stays in use.
    EXPECT_THROW(device.setUrlOpener(std::unique_ptr<UrlOpener>()), std::invalid_argument);
    EXPECT_EQ(&device.urlOpener(), &failing);
}

TEST_F(DeviceTest, FocusAndPauseChangesReachBehavioursNextFrameOncePerChange) {
    Log log;
    f.world.createObject("a").addComponent<AppListener>().log = &log;
    f.world.createObject("b").addComponent<AppListener>().log = &log;
    f.step();
    EXPECT_TRUE(device.hasFocus());
    EXPECT_FALSE(device.paused());

    device.setFocus(true);  // no change: nothing posted
    device.setPaused(false);
    device.setFocus(false);
    device.setFocus(false);
    device.setPaused(true);
    EXPECT_TRUE(log.lines.empty());  // queued for the next frame
    f.step();
    // Five calls made two real changes, and two listeners heard each, hence four lines. Both hear
    // "blur" before either hears "pause", so changes arrive in the order they were made.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"blur", "blur", "pause", "pause"}));
    EXPECT_FALSE(device.hasFocus());
    EXPECT_TRUE(device.paused());

    log.clear();
    f.step();
    EXPECT_TRUE(log.lines.empty());
    // Undone with pause first, to show that delivery follows the order of the calls and not a
    // fixed focus-then-pause order.
    device.setPaused(false);
    device.setFocus(true);
    f.step();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"resume", "resume", "focus", "focus"}));
}

TEST_F(DeviceTest, BackKeyReadsOnlyInTheFrameItWentDown) {
    BackKeyReader& reader = f.world.createObject().addComponent<BackKeyReader>();
    f.step();
    // Set between frames: the device reports it at once, the next update sees it, and stepping
    // clears it without help from the test.
    f.world.input().backKeyDown = true;
    EXPECT_TRUE(device.backKeyDown());
    f.step();
    f.step();
    EXPECT_EQ(reader.seen, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(device.backKeyDown());
}

TEST_F(DeviceTest, ModelIsASettingAndQuitIsARequest) {
    EXPECT_EQ(device.model(), "Desktop");
    device.setModel("iPad Pro (12.9-inch)");
    EXPECT_EQ(f.world.service<Device>().model(), "iPad Pro (12.9-inch)");
    EXPECT_FALSE(device.quitRequested());
    // Only raises a flag that can be read back; the process runs on.
    device.quit();
    EXPECT_TRUE(device.quitRequested());
}
