// The screenshot writer: checksums against known values, and files that decode back to the
// pixels through an independent inflater (stored and fixed-Huffman blocks, which is all a
// writer without dynamic codes may produce).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/ScratchDir.h"
#include "platform/Png.h"

namespace {

// Reads four bytes, most significant first, as PNG and the zlib trailer store their numbers. Bytes
// 00 00 01 02 give 258. The caller must make sure that `at + 3` is inside the vector. Widening to
// uint32_t before the shift keeps a high top byte out of the sign bit of an int.
uint32_t be32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t{d[at]} << 24 | uint32_t{d[at + 1]} << 16 | uint32_t{d[at + 2]} << 8 | d[at + 3];
}

// Reads deflate streams made only of stored and fixed-Huffman blocks.
class Inflater {
public:
    // Keeps a reference, not a copy, so the input vector must outlive the Inflater.
    explicit Inflater(const std::vector<uint8_t>& in) : in_(in) {}
    // Each block opens with a last-block flag and a two-bit type; its body is then appended to the
    // shared output, so a later block can copy from bytes an earlier one wrote.
    std::vector<uint8_t> run() {
        for (bool last = false; !last;) {
            last = bits(1);
            uint32_t type = bits(2);
            if (type == 0) stored();
            else if (type == 1) fixed();
            else throw std::runtime_error("unexpected block type");
        }
        return out_;
    }

private:
    // Takes bits from the low end of each byte and puts the first one read in the lowest place of
    // the result. For the byte 0x05, bits(1) gives 1 and bits(2) after it gives 2. Asking for 0
    // bits returns 0 and does not move the position.
    uint32_t bits(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++pos_) {
            if (pos_ / 8 >= in_.size()) throw std::runtime_error("ran out of data");
            v |= ((in_[pos_ / 8] >> (pos_ % 8)) & 1u) << i;
        }
        return v;
    }
    void stored() {
        // Stored data starts on a byte boundary, so the rest of the current byte is skipped:
        // position 3 becomes 8, while 8 stays 8.
        pos_ = (pos_ + 7) / 8 * 8;
        uint32_t len = bits(16), nlen = bits(16);
        // The length is followed by its one's complement, which exposes a reader that has lost its
        // place in the stream.
        if ((len ^ 0xFFFF) != nlen) throw std::runtime_error("bad stored length");
        for (uint32_t i = 0; i < len; ++i) out_.push_back(static_cast<uint8_t>(bits(8)));
    }
    // Huffman codes arrive with their highest bit first, unlike other fields, so the code grows
    // one bit at a time at its low end. After 7, 8 and 9 bits it is compared with the ranges of
    // the fixed code: 0000000 is 256, the end of the block, and 00110000 (48) is the literal 0.
    uint32_t symbol() {
        uint32_t code = 0;
        for (int len = 1; len <= 9; ++len) {
            code = code << 1 | bits(1);
            if (len == 7 && code <= 23) return 256 + code;
            if (len == 8 && code >= 48 && code <= 191) return code - 48;
            if (len == 8 && code >= 192 && code <= 199) return 280 + code - 192;
            if (len == 9 && code >= 400) return 144 + code - 400;
        }
        throw std::runtime_error("bad code");
    }
    // Decodes symbols until the end-of-block symbol. Below 256 they are literal bytes; above it
    // they choose a base length, to which extra bits are added, and a distance follows in the same
    // style. Symbol 265 has index 8, so its length is 11 plus one extra bit, 11 or 12.
    void fixed() {
        static const uint16_t lbase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const uint8_t lextra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static const uint16_t dbase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                         193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const uint8_t dextra[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            uint32_t s = symbol();
            if (s < 256) {
                out_.push_back(static_cast<uint8_t>(s));
                continue;
            }
            if (s == 256) return;
            uint32_t li = s - 257;
            size_t len = lbase[li] + bits(lextra[li]);
            uint32_t dcode = 0;
            // The distance code has a fixed five bits, highest first, so it cannot be read with
            // bits(5), which would reverse it. Code 4 means 5 plus one extra bit.
            for (int i = 0; i < 5; ++i) dcode = dcode << 1 | bits(1);
            size_t dist = dbase[dcode] + bits(dextra[dcode]);
            if (dist > out_.size()) throw std::runtime_error("distance before the start");
            // Copies byte by byte because the source may overlap what is being written: distance 1
            // with length 5 repeats the last byte five times. The output grows with each push, so
            // the fixed distance moves the source along.
            for (size_t i = 0; i < len; ++i) out_.push_back(out_[out_.size() - dist]);
        }
    }
    const std::vector<uint8_t>& in_;
    // Counted in bits, not bytes.
    size_t pos_ = 0;
    std::vector<uint8_t> out_;
};

// Decodes what encodePng writes (8-bit RGBA, filter 0 rows), checking every chunk's CRC and the Adler-32.
std::vector<uint8_t> decode(const std::vector<uint8_t>& png, int& w, int& h) {
    const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || !std::equal(sig, sig + 8, png.begin())) throw std::runtime_error("no PNG signature");
    std::vector<uint8_t> idat;
    for (size_t at = 8; at < png.size();) {
        uint32_t len = be32(png, at);
        std::string type(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8);
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC. The CRC covers
        // type and data but not the length, hence the start at + 4 and the size len + 4.
        std::span<const uint8_t> body(png.data() + at + 4, len + 4);
        if (engine::crc32(body) != be32(png, at + 8 + len)) throw std::runtime_error("bad CRC in " + type);
        if (type == "IHDR") {
            w = static_cast<int>(be32(png, at + 8));
            h = static_cast<int>(be32(png, at + 12));
            if (png[at + 16] != 8 || png[at + 17] != 6) throw std::runtime_error("not 8-bit RGBA");
        }
        // The compressed stream may be split over several IDAT chunks, so their data is joined
        // before anything is inflated.
        if (type == "IDAT") idat.insert(idat.end(), png.begin() + static_cast<long>(at) + 8, png.begin() + static_cast<long>(at + 8 + len));
        // Length, type and CRC take 12 bytes on top of the data.
        at += 12 + len;
    }
    // Six bytes are the 2-byte header and the 4-byte checksum, which the slicing below relies on.
    // The header read as a big-endian number must divide by 31: 0x78 0x01 is 30721 = 31 * 991.
    if (idat.size() < 6 || idat[0] != 0x78 || (idat[0] * 256 + idat[1]) % 31 != 0) throw std::runtime_error("bad zlib header");
    std::vector<uint8_t> deflated(idat.begin() + 2, idat.end() - 4);
    std::vector<uint8_t> raw = Inflater(deflated).run();
    // The Adler-32 covers the inflated bytes, row filter bytes included.
    if (engine::adler32(raw) != be32(idat, idat.size() - 4)) throw std::runtime_error("bad Adler-32");
    std::vector<uint8_t> rgba;
    const size_t row = static_cast<size_t>(w) * 4;
    // Every row carries one filter byte before its pixels, so a 1 x 1 image inflates to 5 bytes.
    if (raw.size() != (row + 1) * static_cast<size_t>(h)) throw std::runtime_error("wrong image data length");
    for (size_t y = 0; y < static_cast<size_t>(h); ++y) {
        if (raw[y * (row + 1)] != 0) throw std::runtime_error("unexpected row filter");
        rgba.insert(rgba.end(), raw.begin() + static_cast<long>(y * (row + 1) + 1), raw.begin() + static_cast<long>((y + 1) * (row + 1)));
    }
    return rgba;
}

}  // namespace

TEST(PngTest, ChecksumsMatchTheirReferenceValues) {
    const std::string text = "123456789";
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    EXPECT_EQ(engine::crc32(bytes), 0xCBF43926u);
    EXPECT_EQ(engine::adler32(bytes), 0x091E01DEu);
    // Empty input yields the starting values: 0 for the CRC, and 1 for Adler-32, whose first sum
    // begins at 1.
    EXPECT_EQ(engine::crc32({}), 0u);
    EXPECT_EQ(engine::adler32({}), 1u);
}

TEST(PngTest, ImagesDecodeBackToTheirPixels) {
    struct Case {
        const char* what;
        int w, h;
    };
    for (const Case& c : {Case{"one pixel", 1, 1}, Case{"flat with a gradient band", 97, 61}, Case{"wide rows", 1200, 3},
                          Case{"tall", 2, 700}}) {
        std::vector<uint8_t> px(static_cast<size_t>(c.w) * static_cast<size_t>(c.h) * 4);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(c.w) + static_cast<size_t>(x)) * 4];
                // Rows 0 to 4 of every 17 vary in red and green; in the others those are constant,
                // and blue and alpha repeat every six pixels.
                bool band = y % 17 < 5;  // runs, repeats from the row above and noise in one image
                p[0] = band ? static_cast<uint8_t>(x * 7 + y) : 40;
                p[1] = band ? static_cast<uint8_t>((x * 31) ^ (y * 13)) : 120;
                p[2] = static_cast<uint8_t>(x % 3 == 0 ? 200 : 10);
                p[3] = static_cast<uint8_t>(255 - (x + y) % 2);
            }
        std::vector<uint8_t> png = engine::encodePng(c.w, c.h, px);
        int w = 0, h = 0;
        std::vector<uint8_t> back;
        ASSERT_NO_THROW(back = decode(png, w, h)) << c.what;
        EXPECT_EQ(w, c.w) << c.what;
        EXPECT_EQ(h, c.h) << c.what;
        EXPECT_EQ(back, px) << c.what;
    }
}

TEST(PngTest, AFlatFrameShrinksAndBadInputIsRefusedByName) {
    std::vector<uint8_t> flat(540u * 960u * 4u, 0x80);
    // The frame is 2,073,600 bytes, so the PNG must stay under 41,472.
    EXPECT_LT(engine::encodePng(540, 960, flat).size(), flat.size() / 50);

    EXPECT_THROW(engine::encodePng(0, 4, {}), std::invalid_argument);
    std::vector<uint8_t> small(10);
    try {
        // A 2 x 2 image needs 2 * 2 * 4 = 16 bytes and gets 10; the message must state the size
        // that was needed.
        engine::encodePng(2, 2, small);
        ADD_FAILURE() << "a short buffer was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("16 bytes"), std::string::npos) << e.what();
    }
    try {
        engine::writePng("/nonexistent-folder/shot.png", 1, 1, std::vector<uint8_t>(4));
        ADD_FAILURE() << "an unwritable path was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/shot.png"), std::string::npos) << e.what();
    }
    // `auto` drops the reference that += returns, so path is a copy that outlives the temporary.
    auto path = testctx::scratchPath("sl_png_test") += ".png";
    engine::writePng(path, 3, 2, std::vector<uint8_t>(24, 7));
    std::ifstream f(path, std::ios::binary);
    // Stream buffer iterators deliver every byte, whitespace included. The parentheses around the
    // first argument keep this from being parsed as a function declaration.
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Ties the file to the encoder, whose output the tests above decode; it also needs equal
    // pixels to encode to equal bytes.
    EXPECT_EQ(file, engine::encodePng(3, 2, std::vector<uint8_t>(24, 7)));
    std::filesystem::remove(path);
}
