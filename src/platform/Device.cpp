/*
 * Checks web addresses before they leave the game, passes accepted ones to the installed opener,
 * and forwards focus and pause changes to the World. checkUrl stops at its first failed test, and
 * the order matters: later tests rely on earlier ones having passed. openUrl runs that check
 * before it touches any member, so a refusal leaves the device's state as it was.
 */
#include "platform/Device.h"

#include <stdexcept>

namespace engine {

namespace {

constexpr std::string_view kScheme = "https://";

OpenUrlResult refused(OpenUrlStatus status, std::string why) {
    return {status, "web address refused: " + std::move(why)};
}

bool startsWithHttps(std::string_view url) {
    if (url.size() < kScheme.size()) return false;
    for (size_t i = 0; i < kScheme.size(); ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kScheme[i]) return false;
    }
    return true;
}

// The host name of an https address: the authority minus any user part and port.
std::string_view hostOf(std::string_view url) {
    std::string_view authority = url.substr(kScheme.size());
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (!authority.empty() && authority.front() == '[') {  // an IPv6 literal
        size_t close = authority.find(']');
        // An unclosed bracket yields an empty host, which checkUrl reports as NoHost.
        return close == std::string_view::npos ? std::string_view{} : authority.substr(1, close - 1);
    }
    return authority.substr(0, authority.find(':'));
}

// The first byte that may not appear in an address, with its verdict; Opened when there is none.
OpenUrlResult checkBytes(std::string_view url) {
    for (size_t i = 0; i < url.size(); ++i) {
        // Where char is signed, a byte above 0x7f would be negative and be reported as a control
        // character.
        const auto byte = static_cast<unsigned char>(url[i]);
        const std::string at = " at byte " + std::to_string(i);
        if (byte < 0x20 || byte == 0x7f) return refused(OpenUrlStatus::ControlCharacter, "control character" + at);
        if (byte == ' ') return refused(OpenUrlStatus::Space, "space" + at);
        if (byte > 0x7f) return refused(OpenUrlStatus::NonAscii, "non-ASCII byte" + at + " (percent-encode it)");
    }
    return {OpenUrlStatus::Opened, {}};
}

}  // namespace

OpenUrlResult checkUrl(std::string_view url) {
    if (url.empty()) return refused(OpenUrlStatus::Empty, "empty");
    if (url.size() > Device::maxUrlLength)
        return refused(OpenUrlStatus::TooLong, std::to_string(url.size()) + " bytes, more than " +
                                                   std::to_string(Device::maxUrlLength));
    if (OpenUrlResult bytes = checkBytes(url); !bytes.opened()) return bytes;
    if (url.front() == '-') return refused(OpenUrlStatus::LeadingDash, "starts with '-'");
    if (!startsWithHttps(url)) return refused(OpenUrlStatus::NotHttps, "only https:// addresses are opened");
    if (hostOf(url).empty()) return refused(OpenUrlStatus::NoHost, "no host name after https://");
    return {OpenUrlStatus::Opened, "web address is safe"};
}

// opener_ is never null from here on, because setUrlOpener rejects null; openUrl relies on that.
Device::Device(World& world) : world_(world), opener_(std::make_unique<HeadlessUrlOpener>()) {}

void Device::throwNoOpener() { throw std::invalid_argument("Device::setUrlOpener: the opener is null"); }

OpenUrlResult Device::openUrl(std::string_view url) {
    OpenUrlResult verdict = checkUrl(url);
    if (!verdict.opened()) return verdict;
    std::string address(url);
    // Recorded before the opener runs, so an address it fails to show still counts and can be
    // shown as text.
    lastUrlShown_ = address;
    ++urlsShown_;
    lastUrlOpened_ = opener_->open(address);
    if (lastUrlOpened_) return {OpenUrlStatus::Opened, "web address opened"};
    return {OpenUrlStatus::OpenerFailed, "web address could not be opened here; it is shown as text"};
}

void Device::setFocus(bool hasFocus) {
    // Repeating the current state posts nothing; only real changes reach the World.
    if (hasFocus == focus_) return;
    focus_ = hasFocus;
    world_.postFocus(hasFocus);
}

void Device::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    world_.postPause(paused);
}

}  // namespace engine
