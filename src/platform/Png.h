#pragma once
// A small PNG writer for screenshots: 8-bit RGBA, no interlacing, one zlib stream. The deflate
// data uses the fixed Huffman codes with matches against the previous pixel and the pixel above,
// which is all a frame of flat-shaded shapes needs to shrink well; no zlib is linked.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace engine {

/// CRC-32 (the PNG and zip polynomial) of `bytes`, continuing from `crc` (0 to start).
uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);
/// Adler-32 (zlib's checksum) of `bytes`.
uint32_t adler32(std::span<const uint8_t> bytes);

/// The PNG file for a `width` x `height` image of RGBA bytes, rows top to bottom (width * height
/// * 4 bytes). Throws std::invalid_argument for a size below 1 or a buffer of the wrong length.
std::vector<uint8_t> encodePng(int width, int height, std::span<const uint8_t> rgba);

/// Writes encodePng's result to `path` through replaceFileAtomically (so a FIFO, device or folder
/// there is refused, never opened). Throws std::runtime_error naming the path when the file
/// cannot be written.
void writePng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> rgba);

}  // namespace engine
