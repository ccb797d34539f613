#include "client/UrlNotice.h"

#include <algorithm>
#include <cmath>

#include "client/UiDrawer.h"
#include "platform/Device.h"
#include "platform/Localization.h"
#include "platform/ui/UiService.h"

namespace client {

namespace {

// Pieces of `url` of at most `perLine` characters, cut after a '/', '?', '&' or '.' where one lies
// in the back half of the piece, so the pieces read as parts of the address.
std::vector<std::string> pieces(const std::string& url, size_t perLine) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < url.size()) {
        size_t len = std::min(perLine, url.size() - at);
        if (at + len < url.size()) {
            const size_t cut = url.find_last_of("/?&.", at + len - 1);
            if (cut != std::string::npos && cut >= at + len / 2) len = cut + 1 - at;
        }
        out.push_back(url.substr(at, len));
        at += len;
    }
    return out;
}

}  // namespace

void UrlNotice::draw(engine::World& world, SDL_Renderer* renderer, TriangleBatch& batch, float realTime) {
    lines_.clear();
    rect_.reset();
    const engine::Device& device = world.service<engine::Device>();
    if (&world != world_) {  // another world: its last address counts as new (a shot drawn after it)
        world_ = &world;
        seen_ = 0;
    }
    if (device.urlsShown() != seen_) {
        seen_ = device.urlsShown();
        since_ = realTime;
    }
    if (seen_ == 0) return;
    const float age = realTime - since_;
    const bool opened = device.lastUrlOpened();
    const float last = opened ? kOpenedSeconds : kUnopenedSeconds;
    if (age < 0 || age >= last) return;
    const float a = std::clamp((last - age) / 0.5f, 0.0f, 1.0f);  // fades out over its last half second

    auto& ui = world.service<engine::UiService>();
    const float W = static_cast<float>(ui.screenWidth()), H = static_cast<float>(ui.screenHeight());
    const float unit = std::min(W / 540.0f, H / 960.0f);
    const int size = std::max(UiDrawer::kMinTextPixels, static_cast<int>(std::lround(20 * unit)));
    const float margin = 12 * unit, pad = 10 * unit, lineH = static_cast<float>(size) * 1.35f;
    const float boxW = W - 2 * margin, textW = boxW - 2 * pad;
    // As many characters a line as the whole address's average width lets fit; a piece that
    // still comes out wider is squeezed.
    const std::string& url = device.lastUrlShown();
    size_t perLine = url.size();
    if (const TextCache::Label* whole = text_.get(url, size, false); whole && static_cast<float>(whole->width) > textW)
        perLine = std::max<size_t>(8, static_cast<size_t>(static_cast<float>(url.size()) * textW * 0.95f /
                                                          static_cast<float>(whole->width)));
    const engine::Localization& loc = world.service<engine::LocalizationService>().localization();
    lines_.push_back(loc.get(opened ? "url_opening" : "url_no_browser"));
    for (std::string& p : pieces(url, perLine)) lines_.push_back(std::move(p));

    // The caption wraps at its spaces; the address's pieces are a line each.
    const TextCache::Label* caption = text_.get(lines_.front(), size, true, static_cast<int>(textW));
    const float captionH = caption ? std::max(lineH, static_cast<float>(caption->height) + lineH - static_cast<float>(size)) : lineH;
    const engine::Rect box{margin, margin, boxW, pad * 2 + captionH + lineH * static_cast<float>(lines_.size() - 1)};
    rect_ = box;
    const Rgba edge = opened ? Rgba{120, 190, 255, 255} : Rgba{255, 206, 60, 255};
    batch.rect(box.x, box.y, box.width, box.height, {16, 18, 24, static_cast<uint8_t>(235 * a)});
    batch.rect(box.x, box.y, box.width, std::max(2.0f, 3 * unit), fade(edge, a));
    batch.flush(renderer);
    float y = box.y + pad;
    if (caption)
        text_.draw(*caption, std::round((W - static_cast<float>(caption->width)) / 2),
                   std::round(y + (captionH - static_cast<float>(caption->height)) / 2), fade({240, 240, 240, 255}, a));
    y += captionH;
    for (size_t i = 1; i < lines_.size(); ++i, y += lineH) {
        const TextCache::Label* l = text_.get(lines_[i], size, false);
        if (!l) continue;
        const int squeeze = l->width > static_cast<int>(textW) ? static_cast<int>(textW) : 0;
        const float w = static_cast<float>(squeeze ? squeeze : l->width);
        text_.draw(*l, std::round((W - w) / 2), std::round(y + (lineH - static_cast<float>(l->height)) / 2), fade(edge, a),
                   squeeze);
    }
}

}  // namespace client
