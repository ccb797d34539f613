// The shape batch's fast paths give the pixels of the renderer's own drawing: rectangles written
// straight into an offscreen target, shapes under a full-screen opaque rectangle left out, and a
// static layer copied from the picture it painted once.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "client/Geometry.h"
#include "client/Offscreen.h"
#include "client/StaticLayer.h"

using client::Rgba;
using client::TriangleBatch;

namespace {

constexpr int kW = 1100, kH = 90;  // wide enough for a row that SDL fills itself

// A background of every shade, then `draw`'s shapes, through a batch that writes rectangles into
// the pixels (`direct`) or leaves every fill to the renderer.
template <class Draw>
std::vector<uint8_t> render(bool direct, Draw&& draw) {
    client::OffscreenTarget target(kW, kH);
    TriangleBatch batch;
    if (direct) batch.setDirectSurface(client::offscreenSurfaceOf(target.renderer()));
    for (int x = 0; x < kW; x += 10)
        for (int y = 0; y < kH; y += 10)
            batch.rect(static_cast<float>(x), static_cast<float>(y), 10, 10,
                       {static_cast<uint8_t>(x * 255 / kW), static_cast<uint8_t>(y * 255 / kH),
                        static_cast<uint8_t>((x + y) % 256), 255});
    batch.flush(target.renderer());
    draw(target.renderer(), batch);
    batch.flush(target.renderer());
    return target.pixels();
}

}  // namespace

TEST(TriangleBatchTest, RectanglesWrittenIntoThePixelsMatchTheRenderersFill) {
    struct Case {
        const char* what;
        float x, y, w, h;
        Rgba col;
        bool clip;
    };
    const Case cases[] = {
        {"opaque", 13.5f, 7.7f, 120.3f, 40.9f, {200, 30, 90, 255}, false},
        {"translucent, small", 20.2f, 20.6f, 30.0f, 20.0f, {255, 255, 255, 77}, false},
        {"translucent, large (table path)", 0, 0, 900, 90, {0, 0, 0, 153}, false},
        {"nearly clear", 5, 5, 200, 60, {10, 200, 30, 3}, false},
        {"thinner than a pixel is one pixel", 40.4f, 10.2f, 0.3f, 0.6f, {255, 0, 0, 255}, false},
        {"off the edges", -30.7f, -12.2f, 90, 50, {90, 90, 255, 200}, false},
        {"past the far edges", 1050, 70, 200, 60, {60, 200, 60, 128}, false},
        {"a row SDL fills itself", 0, 30, 1100, 20, {5, 6, 7, 255}, false},
        {"inside a clip", 0, 0, 1100, 90, {250, 220, 10, 140}, true},
    };
    for (const Case& c : cases) {
        auto draw = [&](SDL_Renderer* r, TriangleBatch& b) {
            if (c.clip) {
                const SDL_Rect window{100, 20, 333, 41};
                SDL_RenderSetClipRect(r, &window);
            }
            b.triangle({0, 0}, {300, 0}, {0, 80}, {40, 200, 250, 160});  // queued before: drawn first
            b.rect(c.x, c.y, c.w, c.h, c.col);
            b.triangle({50, 80}, {350, 10}, {350, 80}, {250, 120, 20, 255});  // after: drawn over
            b.flush(r);
            SDL_RenderSetClipRect(r, nullptr);
        };
        EXPECT_EQ(render(true, draw), render(false, draw)) << c.what;
    }
}

TEST(TriangleBatchTest, ShapesUnderAFullScreenOpaqueRectangleAreLeftOutAndNothingElse) {
    client::OffscreenTarget target(64, 48);
    SDL_Renderer* r = target.renderer();
    TriangleBatch batch;
    // No cover: the triangles queued before the first rectangle are drawn.
    batch.triangle({0, 0}, {64, 0}, {0, 48}, {255, 0, 0, 255});
    batch.rect(40, 30, 10, 10, {0, 255, 0, 255});
    batch.flush(r);
    EXPECT_EQ(target.pixel(5, 5), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(target.pixel(45, 35), (Rgba{0, 255, 0, 255}));
    // A translucent full-screen rectangle hides nothing; an opaque one covers what came before it.
    batch.rect(0, 0, 64, 48, {0, 0, 255, 255});
    batch.triangle({0, 0}, {64, 0}, {0, 48}, {255, 0, 0, 255});
    batch.rect(0, 0, 64, 48, {0, 0, 0, 128});
    batch.flush(r);
    EXPECT_EQ(target.pixel(5, 5), (Rgba{127, 0, 0, 255}));
    EXPECT_EQ(target.pixel(60, 44), (Rgba{0, 0, 127, 255}));
    batch.triangle({0, 0}, {64, 0}, {0, 48}, {255, 0, 0, 255});
    batch.rect(-0.5f, 0, 64.9f, 48, {10, 20, 30, 255});
    batch.triangle({40, 40}, {60, 40}, {60, 46}, {255, 255, 0, 255});
    batch.flush(r);
    EXPECT_EQ(target.pixel(5, 5), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(target.pixel(58, 43), (Rgba{255, 255, 0, 255}));
}

TEST(StaticLayerTest, APictureIsPaintedOncePerKeyAndCopiedLikeThePaintingItself) {
    client::OffscreenTarget layered(120, 80), plain(120, 80);
    client::StaticLayer layer;
    TriangleBatch batch, direct;
    int painted = 0;
    Rgba ground{90, 160, 70, 255};
    auto paint = [&](TriangleBatch& b) {
        ++painted;
        b.rect(0, 0, 120, 80, ground);
        b.triangle({10, 10}, {100, 20}, {30, 70}, {250, 240, 120, 255});
        b.ellipse({60, 40}, 20, 12, {255, 255, 255, 255}, 14);
    };
    for (int frame = 0; frame < 3; ++frame) {
        batch.rect(0, 0, 120, 80, {255, 0, 0, 255});  // queued before the layer: covered
        ASSERT_TRUE(layer.draw(layered.renderer(), batch, 7, paint));
        batch.rect(50, 30, 10, 10, {0, 0, 0, 120});  // drawn over the layer
        batch.flush(layered.renderer());
    }
    EXPECT_EQ(painted, 1);
    paint(direct);
    direct.rect(50, 30, 10, 10, {0, 0, 0, 120});
    direct.flush(plain.renderer());
    EXPECT_EQ(layered.pixels(), plain.pixels());
    ground = {200, 200, 210, 255};
    ASSERT_TRUE(layer.draw(layered.renderer(), batch, 8, paint));
    EXPECT_EQ(painted, 3);
    EXPECT_EQ(layered.pixel(2, 2), ground) << "a new key paints the picture again";
}
