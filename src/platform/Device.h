#pragma once
// The device and the app around the game: the model text, quitting, opening web addresses, the
// back key, and the app's focus and pause state.
//
// Web addresses come from content and settings, yet they end up in another program (the
// browser, through the desktop's opener), so only plain https addresses are let through and they
// are handed over as one argument, never through a shell.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/World.h"

namespace engine {

/// The outside program that shows a web address (the desktop client installs one on its browser).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    /// Shows `url` (already checked as safe); false when the platform could not.
    virtual bool open(const std::string& url) = 0;
};

/// Opener for tests and the headless simulator: records every request and reports success.
class HeadlessUrlOpener : public UrlOpener {
public:
    bool open(const std::string& url) override {
        requests_.push_back(url);
        return true;
    }
    /// Every address asked for, in order, exactly as received.
    const std::vector<std::string>& requests() const { return requests_; }

private:
    std::vector<std::string> requests_;
};

/// What became of a request to open a web address.
enum class OpenUrlStatus {
    Opened,               ///< handed to the opener, which reported success
    OpenerFailed,         ///< safe, but the opener could not show it (it is still shown as text)
    Empty,                ///< no address
    TooLong,              ///< longer than Device::maxUrlLength bytes
    ControlCharacter,     ///< holds a byte below 0x20 or 0x7f
    Space,                ///< holds a space
    NonAscii,             ///< holds a byte above 0x7f (such characters must be percent-encoded)
    LeadingDash,          ///< starts with '-' (an opener could take it for an option)
    NotHttps,             ///< the scheme is not https (compared ignoring case)
    NoHost,               ///< https:// with no host name after it
};

struct OpenUrlResult {
    OpenUrlStatus status = OpenUrlStatus::Empty;
    std::string message;  ///< one sentence for logs: what happened, or why the address was refused
    bool opened() const { return status == OpenUrlStatus::Opened; }
    /// Passed the checks (opened, or refused only by the opener).
    bool accepted() const { return status == OpenUrlStatus::Opened || status == OpenUrlStatus::OpenerFailed; }
};

/// Checks `url` without opening it: OpenUrlStatus::Opened for a safe address, else the refusal.
OpenUrlResult checkUrl(std::string_view url);

class Device : public Service {
public:
    static constexpr size_t maxUrlLength = 2048;  ///< bytes

    /// Starts as a "Desktop" with focus, not paused, with a HeadlessUrlOpener.
    explicit Device(World& world);

    /// The device model text; the tablet layout looks for "iPad" in it.
    const std::string& model() const { return model_; }
    /// Sets the model text (to try the tablet layout on a desktop, say "iPad Pro").
    void setModel(std::string model) { model_ = std::move(model); }

    /// Asks the app to end; the driver stops its loop once it sees quitRequested().
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    /// Opens a safe https address through the opener (as one unchanged string) and keeps it as
    /// lastUrlShown(); a refused address reaches no opener and leaves lastUrlShown() as it was.
    OpenUrlResult openUrl(std::string_view url);
    /// The last address accepted by openUrl (empty before any): the client shows it as text for
    /// machines with no browser.
    const std::string& lastUrlShown() const { return lastUrlShown_; }
    /// How many addresses openUrl has accepted so far: a change says a new one is to be shown.
    uint64_t urlsShown() const { return urlsShown_; }
    /// Whether the opener reported lastUrlShown() opened (false: the player must read it).
    bool lastUrlOpened() const { return lastUrlOpened_; }
    /// Installs the opener (non-null, else std::invalid_argument) and returns it.
    template <std::derived_from<UrlOpener> T>
    T& setUrlOpener(std::unique_ptr<T> opener) {
        T& installed = *requireOpener(opener.get());
        opener_ = std::move(opener);
        return installed;
    }
    UrlOpener& urlOpener() const { return *opener_; }

    /// The back key (Escape) went down this frame.
    bool backKeyDown() const { return world_.input().backKeyDown; }

    /// Whether the app has focus (true at start).
    bool hasFocus() const { return focus_; }
    /// Records the app's focus; a change reaches every behaviour's onApplicationFocus next frame.
    void setFocus(bool hasFocus);
    /// Whether the app is paused (false at start).
    bool paused() const { return paused_; }
    /// Records the app's pause state; a change reaches every behaviour's onApplicationPause next frame.
    void setPaused(bool paused);

private:
    template <class T>
    static T* requireOpener(T* opener) {
        if (!opener) throwNoOpener();
        return opener;
    }
    [[noreturn]] static void throwNoOpener();

    World& world_;
    std::string model_ = "Desktop";
    bool quitRequested_ = false;
    std::unique_ptr<UrlOpener> opener_;
    std::string lastUrlShown_;
    uint64_t urlsShown_ = 0;
    bool lastUrlOpened_ = false;
    bool focus_ = true;
    bool paused_ = false;
};

}  // namespace engine
