#include "platform/Png.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "platform/FileOutput.h"

namespace engine {

namespace {

std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}

// Deflate's bit order: values go in least significant bit first, Huffman codes most significant first.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void bits(uint32_t value, int count) {
        acc_ |= static_cast<uint64_t>(value) << used_;
        used_ += count;
        while (used_ >= 8) {
            out_.push_back(static_cast<uint8_t>(acc_ & 0xFF));
            acc_ >>= 8;
            used_ -= 8;
        }
    }
    void code(uint32_t c, int length) {
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= ((c >> i) & 1u) << (length - 1 - i);
        bits(reversed, length);
    }
    void finish() {
        if (used_ > 0) out_.push_back(static_cast<uint8_t>(acc_ & 0xFF));
        acc_ = 0;
        used_ = 0;
    }

private:
    std::vector<uint8_t>& out_;
    uint64_t acc_ = 0;
    int used_ = 0;
};

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr size_t kMaxMatch = 258;
constexpr size_t kWindow = 32768;

// A literal byte or a length symbol (257-285) in the fixed Huffman code.
void symbol(BitWriter& w, uint32_t s) {
    if (s < 144) w.code(0x30 + s, 8);
    else if (s < 256) w.code(0x190 + s - 144, 9);
    else if (s < 280) w.code(s - 256, 7);
    else w.code(0xC0 + s - 280, 8);
}

void match(BitWriter& w, size_t length, size_t distance) {
    int li = 28;
    while (kLengthBase[li] > length) --li;
    symbol(w, 257 + static_cast<uint32_t>(li));
    w.bits(static_cast<uint32_t>(length - kLengthBase[li]), kLengthExtra[li]);
    int di = 29;
    while (kDistBase[di] > distance) --di;
    w.code(static_cast<uint32_t>(di), 5);
    w.bits(static_cast<uint32_t>(distance - kDistBase[di]), kDistExtra[di]);
}

size_t matchLength(const std::vector<uint8_t>& d, size_t at, size_t distance) {
    if (distance == 0 || distance > at || distance > kWindow) return 0;
    size_t n = 0, limit = std::min(kMaxMatch, d.size() - at);
    while (n < limit && d[at + n] == d[at + n - distance]) ++n;
    return n;
}

// One final block with the fixed codes; each position tries the previous pixel and the row above.
std::vector<uint8_t> deflate(const std::vector<uint8_t>& data, size_t pixelBytes, size_t rowBytes) {
    std::vector<uint8_t> out;
    BitWriter w(out);
    w.bits(1, 1);  // final block
    w.bits(1, 2);  // fixed Huffman codes
    for (size_t i = 0; i < data.size();) {
        size_t left = matchLength(data, i, pixelBytes), up = matchLength(data, i, rowBytes);
        size_t best = std::max(left, up);
        if (best >= 3) {
            match(w, best, up >= left ? rowBytes : pixelBytes);
            i += best;
        } else {
            symbol(w, data[i++]);
        }
    }
    symbol(w, 256);  // end of block
    w.finish();
    return out;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    put32(png, static_cast<uint32_t>(data.size()));
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(png, crc32(std::span<const uint8_t>(png.data() + start, png.size() - start)));
}

}  // namespace

uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc) {
    static const std::array<uint32_t, 256> table = makeCrcTable();
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t adler32(std::span<const uint8_t> bytes) {
    uint32_t a = 1, b = 0;
    for (uint8_t v : bytes) {
        a = (a + v) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

std::vector<uint8_t> encodePng(int width, int height, std::span<const uint8_t> rgba) {
    if (width < 1 || height < 1)
        throw std::invalid_argument("encodePng: size must be at least 1 x 1, got " + std::to_string(width) + " x " +
                                    std::to_string(height));
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height), row = w * 4;
    if (rgba.size() != row * h)
        throw std::invalid_argument("encodePng: " + std::to_string(width) + " x " + std::to_string(height) +
                                    " RGBA needs " + std::to_string(row * h) + " bytes, got " +
                                    std::to_string(rgba.size()));
    std::vector<uint8_t> raw;  // each row: filter type 0, then its pixels
    raw.reserve((row + 1) * h);
    for (size_t y = 0; y < h; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                   rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    std::vector<uint8_t> body = deflate(raw, 4, row + 1);
    z.insert(z.end(), body.begin(), body.end());
    put32(z, adler32(raw));

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(width));
    put32(ihdr, static_cast<uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter choice, no interlace
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

void writePng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> rgba) {
    const std::vector<uint8_t> png = encodePng(width, height, rgba);
    if (auto failure = replaceFileAtomically(path, {reinterpret_cast<const char*>(png.data()), png.size()}))
        throw std::runtime_error(failure->refused ? failure->message : "cannot write " + path.string() + ": " + failure->message);
}

}  // namespace engine
