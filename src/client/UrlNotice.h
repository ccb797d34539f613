#pragma once
// The web address the game last asked the device to show, as text over the top of the screen: a
// short note while the browser comes up, and for longer where nothing could open it, so that the
// player can read the address and type it elsewhere. A new address replaces the one shown.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/Geometry.h"
#include "client/TextCache.h"
#include "platform/World.h"
#include "platform/ui/RectTransform.h"

namespace client {

class UrlNotice {
public:
    /// Seconds of real time the note stays, for an address the opener took and for one it could not.
    static constexpr float kOpenedSeconds = 4, kUnopenedSeconds = 30;

    /// Draws texts through `text` (not owned; it must outlive this).
    explicit UrlNotice(TextCache& text) : text_(text) {}

    /// Draws the note of `world`'s last address while its time lasts; `realTime` in seconds.
    void draw(engine::World& world, SDL_Renderer* renderer, TriangleBatch& batch, float realTime);

    /// The lines the last draw showed (empty when it showed none): the caption, then the address
    /// in pieces that fit the screen's width.
    const std::vector<std::string>& lines() const { return lines_; }
    const std::optional<engine::Rect>& rect() const { return rect_; }

private:
    TextCache& text_;
    const engine::World* world_ = nullptr;
    uint64_t seen_ = 0;
    float since_ = 0;
    std::vector<std::string> lines_;
    std::optional<engine::Rect> rect_;
};

}  // namespace client
