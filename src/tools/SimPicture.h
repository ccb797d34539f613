#pragma once
// A plain RGBA picture for the simulator's charts: filled rectangles, lines, and text in a small
// built-in 5 x 7 bitmap font (printable ASCII), scaled by whole pixels. Written as PNG.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace game::sim {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    /// Linear mix: t = 0 gives a, t = 1 gives b.
    static Rgb mix(Rgb a, Rgb b, double t);
};

class Picture {
public:
    /// A width x height picture filled with `background` (std::invalid_argument below 1 x 1).
    Picture(int width, int height, Rgb background);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb at(int x, int y) const;

    /// Fills the rectangle, clipped to the picture.
    void fill(int x, int y, int w, int h, Rgb c);
    /// A straight line `thickness` pixels wide between two points.
    void line(double x0, double y0, double x1, double y1, Rgb c, int thickness = 1);
    /// Draws `text` with its top-left corner at (x, y); each font pixel becomes scale x scale.
    /// Characters outside printable ASCII are drawn as '?'. Returns the x after the text.
    int text(int x, int y, std::string_view text, Rgb c, int scale = 1);
    /// The same text turned a quarter left (reading upwards); (x, y) is its bottom-left corner.
    void textUp(int x, int y, std::string_view text, Rgb c, int scale = 1);

    /// Width and height in pixels of `text` at `scale` (no trailing gap; one line).
    static int textWidth(std::string_view text, int scale = 1);
    static int textHeight(int scale = 1);

    /// Writes the picture as PNG (std::runtime_error naming the path when that fails).
    void save(const std::filesystem::path& path) const;
    const std::vector<uint8_t>& rgba() const { return rgba_; }

private:
    void dot(int x, int y, Rgb c);
    int width_, height_;
    std::vector<uint8_t> rgba_;
};

}  // namespace game::sim
