#include "client/TextCache.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/DataFolders.h"

#ifndef SL_FONT_PATH
#define SL_FONT_PATH "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif
#ifndef SL_FONT_BOLD_PATH
#define SL_FONT_BOLD_PATH "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace client {

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {
    if (!TTF_WasInit()) {
        if (TTF_Init() == 0)
            startedTtf_ = true;
        else
            std::fprintf(stderr, "skirmish-lines: text is off: SDL_ttf did not start (%s)\n", TTF_GetError());
    }
}

TextCache::~TextCache() {
    for (auto& [key, e] : entries_) SDL_DestroyTexture(e.label.texture);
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
    if (!f && !reportedMissing_) {
        std::fprintf(stderr, "skirmish-lines: text is off: cannot open the font %s (%s)\n", path, TTF_GetError());
        reportedMissing_ = true;
    }
    fonts_[key] = f;
    return f;
}

const TextCache::Label* TextCache::get(const std::string& text, int pixelSize, bool bold, int wrapWidth, int align) {
    if (text.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 4, 400);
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
        TTF_SetFontWrappedAlign(f, align);
        s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(wrapWidth));
    } else {
        s = TTF_RenderUTF8_Blended(f, text.c_str(), white);
    }
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    Label label{t, s->w, s->h};
    SDL_FreeSurface(s);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    auto& e = entries_[key];
    e.label = label;
    e.lastUsed = frame_;
    return &e.label;
}

void TextCache::endFrame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            SDL_DestroyTexture(it->second.label.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    if (entries_.size() <= kMaxEntries) return;
    std::vector<std::pair<uint64_t, std::string>> byAge;
    for (auto& [key, e] : entries_) byAge.emplace_back(e.lastUsed, key);
    std::sort(byAge.begin(), byAge.end());
    for (size_t i = 0; i < byAge.size() && entries_.size() > kMaxEntries; ++i) {
        auto it = entries_.find(byAge[i].second);
        SDL_DestroyTexture(it->second.label.texture);
        entries_.erase(it);
    }
}

int TextCache::widestWord(const std::string& text, int pixelSize, bool bold) {
    TTF_Font* f = font(std::clamp(pixelSize, 4, 400), bold);
    if (!f) return 0;
    int widest = 0;
    for (size_t at = 0; at < text.size();) {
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
