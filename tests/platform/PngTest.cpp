// The picture writer: files that read back to the same pixels, the shrinking that zlib's best
// compression with filters chosen row by row gives a flat-shaded frame, and bad input refused by name.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/ScratchDir.h"
#include "platform/Png.h"

namespace {

// Generated pictures go through encodePng and writePng and are then judged by decoding them, by
// their size or by the error thrown. image derives each byte from the coordinates alone, so a
// round trip can be compared byte for byte, and a file encoded from it and cut in half serves as
// damaged input. The refusal checks look into the exception text, so the wording of those messages
// is part of what is tested.
std::vector<uint8_t> image(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            bool band = y % 17 < 5;  // runs, repeats from the row above and noise in one image
            // The cast keeps the low byte, so the ramp wraps: at x = 40, y = 0 the value 280 is
            // stored as 24.
            p[0] = band ? static_cast<uint8_t>(x * 7 + y) : 40;
            p[1] = band ? static_cast<uint8_t>((x * 31) ^ (y * 13)) : 120;
            p[2] = static_cast<uint8_t>(x % 3 == 0 ? 200 : 10);
            // Alpha alternates like a chessboard: 255 where x + y is even, 55 where it is odd.
            p[3] = static_cast<uint8_t>(255 - (x + y) % 2 * 200);  // translucent pixels keep their alpha
        }
    return px;
}

}  // namespace

TEST(PngTest, ImagesReadBackToTheirPixels) {
    struct Case {
        const char* what;
        int w, h;
    };
    for (const Case& c : {Case{"one pixel", 1, 1}, Case{"flat with a gradient band", 97, 61}, Case{"wide rows", 1200, 3},
                          Case{"tall", 2, 700}}) {
        const std::vector<uint8_t> px = image(c.w, c.h);
        const std::vector<uint8_t> png = engine::encodePng(c.w, c.h, px);
        engine::PngImage back;
        ASSERT_NO_THROW(back = engine::decodePng(png)) << c.what;
        EXPECT_EQ(back.width, c.w) << c.what;
        EXPECT_EQ(back.height, c.h) << c.what;
        EXPECT_TRUE(back.rgba == px) << c.what;
    }
}

TEST(PngTest, AFlatFrameShrinksAndBadInputIsRefusedByName) {
    std::vector<uint8_t> flat(540u * 960u * 4u, 0x80);
    // The frame has 2,073,600 bytes, so the file must stay below 4,147.
    EXPECT_LT(engine::encodePng(540, 960, flat).size(), flat.size() / 500);

    EXPECT_THROW(engine::encodePng(0, 4, {}), std::invalid_argument);
    std::vector<uint8_t> small(10);
    try {
        // Four pixels of four bytes need 16, the number the message has to name.
        engine::encodePng(2, 2, small);
        ADD_FAILURE() << "a short buffer was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("16 bytes"), std::string::npos) << e.what();
    }
    // Bytes that are no PNG, and a PNG cut short, are refused with libpng's reason.
    std::vector<uint8_t> cut = engine::encodePng(97, 61, image(97, 61));
    // The front half still starts as a PNG, so the refusal must come from the missing data.
    cut.resize(cut.size() / 2);
    for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0}, cut}) {
        try {
            engine::decodePng(bad);
            ADD_FAILURE() << "a file of " << bad.size() << " bytes was read";
        } catch (const std::runtime_error& e) {
            // Searching backwards from position 0 can match only at the start, so this tests a
            // prefix.
            EXPECT_EQ(std::string(e.what()).rfind("PNG ", 0), 0u) << e.what();
            EXPECT_GT(std::string(e.what()).size(), 20u) << "with a reason: " << e.what();
        }
    }
    try {
        engine::writePng("/nonexistent-folder/shot.png", 1, 1, std::vector<uint8_t>(4));
        ADD_FAILURE() << "an unwritable path was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/shot.png"), std::string::npos) << e.what();
    }
    auto path = testctx::scratchPath("sl_png_test") += ".png";
    engine::writePng(path, 3, 2, std::vector<uint8_t>(24, 7));
    std::ifstream f(path, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file, engine::encodePng(3, 2, std::vector<uint8_t>(24, 7)));
    std::filesystem::remove(path);
}
