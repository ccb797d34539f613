#pragma once
// PNG pictures through libpng: 8-bit RGBA, no interlacing, zlib's best compression with the
// filter chosen row by row. Files are made in memory and written through the one writer
// (replaceFileAtomically). The web build has no libpng: there it makes and reads no PNG, and
// says so (pngSupported()).

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace engine {

/// Whether this build makes and reads PNG files (false in the web build, which has no libpng).
bool pngSupported();

/// The PNG file for a `width` x `height` image of RGBA bytes, rows top to bottom (width * height
/// * 4 bytes). Throws std::invalid_argument for a size below 1 or a buffer of the wrong length,
/// std::runtime_error when libpng fails or the build has none.
std::vector<uint8_t> encodePng(int width, int height, std::span<const uint8_t> rgba);

/// A picture read from a PNG file: RGBA bytes, rows top to bottom.
struct PngImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

/// Reads a PNG file of any colour type or depth as 8-bit RGBA. Throws std::runtime_error naming
/// libpng's reason for bytes that are no PNG or a damaged one.
PngImage decodePng(std::span<const uint8_t> file);

/// Writes encodePng's result to `path` through replaceFileAtomically (so a FIFO, device or folder
/// there is refused, never opened). Throws std::runtime_error naming the path when the file
/// cannot be written.
void writePng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> rgba);

}  // namespace engine
