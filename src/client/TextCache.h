#pragma once
// Text drawn through SDL_ttf with DejaVu, kept as textures: a label is rendered once and then
// only copied, so a frame with the same texts costs a few blits. Textures are white; the colour
// is applied when copying, so one texture serves every colour of a text.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/Geometry.h"

namespace client {

class TextCache {
public:
    /// Texts not drawn for this many frames are dropped.
    static constexpr uint64_t kKeepFrames = 120;
    /// The most textures kept; beyond it the oldest go first.
    static constexpr size_t kMaxEntries = 512;

    /// Uses `renderer` for its textures; fonts are opened on first use. Starts SDL_ttf if it is not running.
    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// A rendered text.
    struct Label {
        SDL_Texture* texture = nullptr;  ///< white text on transparent; owned by the cache
        int width = 0, height = 0;       ///< pixels
        SDL_Surface* pixels = nullptr;   ///< the same on an offscreen target (owned by the cache)
        /// Run-length coded copies of `pixels` in the colours drawn so far (owned by the cache).
        mutable std::vector<std::pair<uint32_t, SDL_Surface*>> tinted;
    };
    /// `text` (UTF-8) at `pixelSize` (held within 4..400), bold or regular, wrapped at `wrapWidth`
    /// pixels when above 0 with lines aligned by `align` (TTF_WRAPPED_ALIGN_*). Null for empty text,
    /// or when the font cannot be opened (reported once on stderr, naming the file).
    const Label* get(const std::string& text, int pixelSize, bool bold, int wrapWidth = 0,
                     int align = TTF_WRAPPED_ALIGN_CENTER);
    /// The width in pixels of the widest space-separated word of `text` (0 without a font).
    int widestWord(const std::string& text, int pixelSize, bool bold);
    /// Draws `label` with its top left corner at `x`, `y` (pixels) in `col`. On an offscreen target
    /// the text is blitted from a copy in that colour, which skips its clear pixels; the software
    /// renderer's tinted copy of a texture works out every pixel.
    /// With `squeezeTo` between 0 and the label's width, the text is drawn that many pixels wide
    /// (narrower letters, same height).
    void draw(const Label& label, float x, float y, Rgba col, int squeezeTo = 0);
    /// Ends a frame: drops texts unused for kKeepFrames frames.
    void endFrame();
    /// Textures held now.
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        Label label;
        uint64_t lastUsed = 0;
    };
    TTF_Font* font(int pixelSize, bool bold);
    static void release(const Label& label);

    SDL_Renderer* renderer_;
    SDL_Surface* direct_ = nullptr;  // an offscreen target's surface
    bool startedTtf_ = false;
    bool reportedMissing_ = false;
    uint64_t frame_ = 0;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace client
