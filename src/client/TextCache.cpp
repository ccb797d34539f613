/*
 * Renders each distinct text once and draws it from the kept result in whatever colour is asked
 * for. get() finds or makes a label, draw() puts it on the target, and endFrame() advances the
 * frame count by which unused labels are dropped. A label pointer from get() therefore holds only
 * until an endFrame() that drops its entry; adding other texts does not move it. On an offscreen
 * target the label also keeps its pixels, from which draw() makes tinted copies to blit directly.
 */
#include "client/TextCache.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "client/FrameProbe.h"
#include "client/Offscreen.h"
#include "platform/DataFolders.h"

#ifndef SL_FONT_PATH
#define SL_FONT_PATH "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif
#ifndef SL_FONT_BOLD_PATH
#define SL_FONT_BOLD_PATH "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace client {

// Remembers whether SDL_ttf was started here, so that the destructor stops only what this cache
// started. If the start fails, font() yields null and get() returns no labels.
TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer), direct_(offscreenSurfaceOf(renderer)) {
    if (!TTF_WasInit()) {
        if (TTF_Init() == 0)
            startedTtf_ = true;
        else
            std::fprintf(stderr, "skirmish-lines: text is off: SDL_ttf did not start (%s)\n", TTF_GetError());
    }
}

// A Label's copies share its pointers, so this may run once per entry, just before the entry goes.
void TextCache::release(const Label& label) {
    SDL_DestroyTexture(label.texture);
    if (label.pixels) SDL_FreeSurface(label.pixels);
    for (auto& [c, t] : label.tinted) SDL_FreeSurface(t);
}

// The renderer must still exist here, since destroying a renderer takes its textures with it.
// Fonts are closed before SDL_ttf is stopped.
TextCache::~TextCache() {
    for (auto& [key, e] : entries_) release(e.label);
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (startedTtf_) TTF_Quit();
}

TTF_Font* TextCache::font(int pixelSize, bool bold) {
    auto key = std::make_pair(pixelSize, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    // An installed game brings its fonts; a build uses the system's.
    static const std::filesystem::path installed = engine::installedDataFolder("skirmish-lines", "fonts");
    const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    std::error_code ec;
    const std::string chosen = !installed.empty() && std::filesystem::exists(installed / name, ec)
                                   ? (installed / name).string()
                                   : std::string(bold ? SL_FONT_BOLD_PATH : SL_FONT_PATH);
    const char* path = chosen.c_str();
    TTF_Font* f = TTF_WasInit() ? TTF_OpenFont(path, pixelSize) : nullptr;
    // One message per cache, whichever size or face fails first.
    if (!f && !reportedMissing_) {
        std::fprintf(stderr, "skirmish-lines: text is off: cannot open the font %s (%s)\n", path, TTF_GetError());
        reportedMissing_ = true;
    }
    // A failure is stored as null too, so a missing font is not opened again on each call.
    fonts_[key] = f;
    return f;
}

const TextCache::Label* TextCache::get(const std::string& text, int pixelSize, bool bold, int wrapWidth, int align) {
    if (text.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 4, 400);
    // Everything that changes the rendered pixels goes into the key: bold at 24 pixels, wrapped at
    // 200 with align 1, appends "24b200:1" after the separator. The size is clamped first, so
    // sizes 2 and 4 share an entry.
    std::string key = text;
    key += '\x1f';
    key += std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(wrapWidth) + ":" + std::to_string(align);
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.label;
    }
    TTF_Font* f = font(pixelSize, bold);
    if (!f) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = nullptr;
    if (wrapWidth > 0) {
        // The alignment is a setting of the shared font and outlasts this call, so it is set
        // before each wrapped rendering.
        TTF_SetFontWrappedAlign(f, align);
        s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(wrapWidth));
    } else {
        s = TTF_RenderUTF8_Blended(f, text.c_str(), white);
    }
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    Label label{t, s->w, s->h, nullptr, {}};
    // The surface is kept only in this format because draw() reads its pixels as 32-bit words with
    // the coverage in the top byte.
    if (t && direct_ && s->format->format == SDL_PIXELFORMAT_ARGB8888)
        label.pixels = s;
    else
        SDL_FreeSurface(s);
    if (!t) {
        if (label.pixels) SDL_FreeSurface(label.pixels);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // The entry takes over the texture and the surface from the local label.
    auto& e = entries_[key];
    e.label = label;
    e.lastUsed = frame_;
    return &e.label;
}

void TextCache::endFrame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A text last used in frame 0 stays while the count is at most 120 and goes when it
        // reaches 121.
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            release(it->second.label);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // The limit is applied only here, so a single frame may hold more. With 515 texts left, the
    // three least recently used go; equal ages are ordered by key.
    if (entries_.size() <= kMaxEntries) return;
    std::vector<std::pair<uint64_t, std::string>> byAge;
    for (auto& [key, e] : entries_) byAge.emplace_back(e.lastUsed, key);
    std::sort(byAge.begin(), byAge.end());
    for (size_t i = 0; i < byAge.size() && entries_.size() > kMaxEntries; ++i) {
        auto it = entries_.find(byAge[i].second);
        release(it->second.label);
        entries_.erase(it);
    }
}

void TextCache::draw(const Label& label, float x, float y, Rgba col, int squeezeTo) {
    // Placed as the renderer places a copy: corner truncated.
    const bool squeezed = squeezeTo > 0 && squeezeTo < label.width;
    SDL_Rect dst{static_cast<int>(x), static_cast<int>(y), squeezed ? squeezeTo : label.width, label.height};
    // With a probe on, the draw is only recorded, as label address, place and colour, and nothing
    // is painted.
    if (FrameProbe* probe = FrameProbe::on(renderer_)) {
        // A label stays where it is in the cache while it is drawn, frame after frame.
        probe->add(&label);
        probe->add(dst);
        probe->add(col);
        return;
    }
    SDL_Rect clip{};
    // A squeezed text goes the texture's way, which scales.
    if (!squeezed && label.pixels && drawsStraightOnto(renderer_, direct_, clip)) {
        // Red sits in the top byte and alpha in the lowest, so the same colour at another alpha
        // counts as a different copy.
        const uint32_t key = uint32_t{col.r} << 24 | uint32_t{col.g} << 16 | uint32_t{col.b} << 8 | col.a;
        SDL_Surface* tinted = nullptr;
        for (auto& [c, t] : label.tinted)
            if (c == key) tinted = t;
        // A few colours a text (a fading banner goes the texture's way past them).
        if (!tinted && label.tinted.size() < 4) {
            tinted = SDL_CreateRGBSurfaceWithFormat(0, label.width, label.height, 32, SDL_PIXELFORMAT_ARGB8888);
            if (tinted && SDL_LockSurface(label.pixels) == 0) {
                // The text is white: tinted, each pixel is the colour with its coverage times the alpha.
                const uint32_t rgb = uint32_t{col.r} << 16 | uint32_t{col.g} << 8 | col.b;
                for (int row = 0; row < label.height; ++row) {
                    // Rows are stepped by pitch, in bytes, since a row may be longer than its
                    // visible pixels.
                    const auto* from = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(label.pixels->pixels) +
                                                                          static_cast<ptrdiff_t>(row) * label.pixels->pitch);
                    auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(tinted->pixels) +
                                                           static_cast<ptrdiff_t>(row) * tinted->pitch);
                    // Coverage 128 at alpha 128 gives 128 * 128 / 255 = 64; full coverage gives
                    // the colour's own alpha.
                    for (int i = 0; i < label.width; ++i) to[i] = ((from[i] >> 24) * col.a / 255) << 24 | rgb;
                }
                SDL_UnlockSurface(label.pixels);
                SDL_SetSurfaceBlendMode(tinted, SDL_BLENDMODE_BLEND);
                // Asked for after the pixels are written, since a run-length coded surface must be
                // locked before its pixels are touched.
                SDL_SetSurfaceRLE(tinted, 1);
                label.tinted.emplace_back(key, tinted);
            } else if (tinted) {
                // Without a lock there is nothing to copy; the text then goes the texture's way
                // below.
                SDL_FreeSurface(tinted);
                tinted = nullptr;
            }
        }
        if (tinted) {
            // The blit bypasses the renderer, so the clip found above has to be set on the surface
            // itself.
            SDL_SetClipRect(direct_, &clip);
            SDL_BlitSurface(tinted, nullptr, direct_, &dst);
            return;
        }
    }
    // Colour and alpha stay set on the texture, so both are given anew before each copy.
    SDL_SetTextureColorMod(label.texture, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(label.texture, col.a);
    SDL_RenderCopy(renderer_, label.texture, nullptr, &dst);
}

// The size is clamped as in get(), so the width measured is that of the font the text is rendered
// with.
int TextCache::widestWord(const std::string& text, int pixelSize, bool bold) {
    TTF_Font* f = font(std::clamp(pixelSize, 4, 400), bold);
    if (!f) return 0;
    int widest = 0;
    for (size_t at = 0; at < text.size();) {
        // Without a further space the word runs to the end of the text. Two spaces in a row give
        // an empty word, which is skipped.
        size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) {
            int w = 0, h = 0;
            if (TTF_SizeUTF8(f, text.substr(at, end - at).c_str(), &w, &h) == 0) widest = std::max(widest, w);
        }
        at = end + 1;
    }
    return widest;
}

}  // namespace client
