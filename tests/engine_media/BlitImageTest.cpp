// The blitter against pixels worked out by hand from its fixed-point rules.
// Pixels are written as words 0xAARRGGBB.
#include "engine/media/BlitImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/media/BlitVariants.h"

namespace {

constexpr uint32_t kKeyed = IMAGE_FLAG_KEYED;
constexpr uint32_t kAlpha = IMAGE_FLAG_ALPHA;
constexpr uint32_t kPalette = IMAGE_FLAG_OWNS_PALETTE;

struct Surface {
    Surface(int w, int h, uint32_t fill = 0) : pixels(static_cast<size_t>(w) * h, fill), w(w), h(h) {}
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * w + x]; }
    BlitSurface View() { return BlitSurface{pixels.data(), w, h, 4, 0xFF00FF}; }
    // How many pixels differ from `fill`.
    int Changed(uint32_t fill = 0) const {
        int n = 0;
        for (uint32_t p : pixels) n += p != fill;
        return n;
    }
    std::vector<uint32_t> pixels;
    int w, h;
};

// A record over pixel data held by the test (the record does not own it).
struct TestImage {
    TestImage(int w, int h, std::vector<uint32_t> words, uint32_t flags, int frames = 1)
        : bytes(words.size() * 4) {
        std::memcpy(bytes.data(), words.data(), bytes.size());
        Fill(w, h, flags, frames);
        record.colourKey = 0xFF00FF;
    }
    TestImage(int w, int h, std::vector<uint8_t> indices, std::vector<uint8_t> rgb, uint32_t flags,
              uint32_t key = 256)
        : bytes(std::move(indices)), palette(std::move(rgb)) {
        Fill(w, h, flags | kPalette, 1);
        record.palette = palette.data();
        record.paletteCount = static_cast<uint16_t>(palette.size() / 3);
        record.colourKey = key;
    }
    void Fill(int w, int h, uint32_t flags, int frames) {
        record.width = static_cast<uint16_t>(w);
        record.height = static_cast<uint16_t>(h);
        record.frameCount = static_cast<uint16_t>(frames);
        record.flags = flags;
        record.pixels = bytes.data();
        record.pixelBytes = static_cast<uint32_t>(bytes.size());
    }
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> palette;
    ImageRecord record;
};

BlitParams Params(int cx, int cy, int w, int h, double angle = 0, uint32_t flags = 0) {
    BlitParams p;
    p.angle = angle;
    p.centreX = p.worldX = cx;
    p.centreY = p.worldY = cy;
    p.width = w;
    p.height = h;
    p.flags = flags;
    return p;
}

void Blit(Surface& s, BlitParams p, const TestImage& image, double alpha = 1.0,
          uint32_t matte = BLIT_NO_MATTE) {
    BlitSurface view = s.View();
    BlitImage(&view, &p, image.record, 0, 0, image.record.width,
              image.record.height * std::max<int>(1, image.record.frameCount), alpha, matte);
}

// 3 x 3 pixels numbered 1..9 row by row, opaque.
std::vector<uint32_t> Numbered3x3() {
    std::vector<uint32_t> v;
    for (uint32_t i = 1; i <= 9; ++i) v.push_back(0xFF000000u | i);
    return v;
}
uint32_t N(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(y * 3 + x + 1); }

TEST(BlitImageTest, OpaqueCopyPlacesBoxAtCentreAndKeepsAlphaByte) {
    Surface s(6, 6);
    TestImage image(2, 2, {0x12345678, 2, 3, 4}, 0);
    Blit(s, Params(3, 3, 2, 2), image);
    // left = 3 - (2 + 1) / 2 = 2
    EXPECT_EQ(s.At(2, 2), 0x12345678u);
    EXPECT_EQ(s.At(3, 2), 2u);
    EXPECT_EQ(s.At(2, 3), 3u);
    EXPECT_EQ(s.At(3, 3), 4u);
    EXPECT_EQ(s.Changed(), 4);

    Surface odd(8, 3);
    TestImage row(3, 1, {0xFF000001, 0xFF000002, 0xFF000003}, 0);
    Blit(odd, Params(5, 1, 3, 1), row);
    EXPECT_EQ(odd.At(3, 0), 0xFF000001u);  // 5 - (3 + 1) / 2 = 3
    EXPECT_EQ(odd.At(5, 0), 0xFF000003u);
}

TEST(BlitImageTest, ClipsToSurfaceAndClipRectangle) {
    TestImage row(4, 1, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004}, 0);
    Surface left(6, 1);
    Blit(left, Params(0, 1, 4, 1), row);  // left edge at -2
    EXPECT_EQ(left.At(0, 0), 0xFF000003u);
    EXPECT_EQ(left.At(1, 0), 0xFF000004u);
    EXPECT_EQ(left.Changed(), 2);

    Surface right(6, 1);
    Blit(right, Params(6, 1, 4, 1), row);  // left edge at 4
    EXPECT_EQ(right.At(4, 0), 0xFF000001u);
    EXPECT_EQ(right.At(5, 0), 0xFF000002u);
    EXPECT_EQ(right.Changed(), 2);

    Surface clipped(6, 1);
    BlitParams p = Params(3, 1, 4, 1, 0, BLIT_FLAG_CLIP);
    p.clip = MakeRect(2, -5, 4, 5);
    Blit(clipped, p, row);  // box 1..4, clip 2..3
    EXPECT_EQ(clipped.At(2, 0), 0xFF000002u);
    EXPECT_EQ(clipped.At(3, 0), 0xFF000003u);
    EXPECT_EQ(clipped.Changed(), 2);
}

TEST(BlitImageTest, ClipRectangleFollowsWorldOffsetAndStaysInSurface) {
    Surface s(10, 10);
    BlitSurface view = s.View();
    BlitParams p = Params(5, 5, 2, 2);
    p.worldX = 7;
    p.worldY = 4;
    p.clip = MakeRect(-4, 1, 20, 3);
    EXPECT_EQ(MakeClipRect(&view, &p), MakeRect(0, 0, 10, 2));
    p.clip = MakeRect(50, 50, 60, 60);
    EXPECT_EQ(MakeClipRect(&view, &p), MakeRect(0, 0, 0, 0));
}

TEST(BlitImageTest, FrameStripRowsAndClampedRectangle) {
    // Three frames of 1 x 2 stacked: rows 0..5 hold 1..6.
    TestImage strip(1, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006},
                    kKeyed, 3);
    Surface s(1, 4);
    BlitSurface view = s.View();
    BlitParams p = Params(1, 1, 1, 2);  // top = 1 - 1 = 0
    BlitImage(&view, &p, strip.record, 0, 4, 1, 2, 1.0, BLIT_NO_MATTE);
    EXPECT_EQ(s.At(0, 0), 0xFF000005u);
    EXPECT_EQ(s.At(0, 1), 0xFF000006u);

    Surface rest(1, 4);
    view = rest.View();
    p = Params(1, 1, 1, 2);
    BlitImage(&view, &p, strip.record, 0, 5, 1, 2, 1.0, BLIT_NO_MATTE);
    EXPECT_EQ(rest.At(0, 0), 0xFF000006u);  // the one row that remains
    EXPECT_EQ(rest.Changed(), 1);
}

TEST(BlitImageTest, DamagedRecordsAndRectanglesDrawNothing) {
    Surface s(4, 4);
    BlitSurface view = s.View();
    TestImage image(2, 2, {1, 2, 3, 4}, 0);
    ImageRecord shortBuffer = image.record;
    shortBuffer.pixelBytes = 12;  // one pixel missing
    BlitParams p = Params(2, 2, 2, 2);
    BlitImage(&view, &p, shortBuffer, 0, 0, 2, 2, 1.0, BLIT_NO_MATTE);
    BlitImage(&view, &p, image.record, -1, 0, 2, 2, 1.0, BLIT_NO_MATTE);
    BlitImage(&view, &p, image.record, 3, 0, 2, 2, 1.0, BLIT_NO_MATTE);
    ImageRecord noPalette = image.record;
    noPalette.flags = kPalette;
    BlitImage(&view, &p, noPalette, 0, 0, 2, 2, 1.0, BLIT_NO_MATTE);
    EXPECT_EQ(s.Changed(), 0);
    // A rectangle reaching past the image is cut to it.
    p = Params(27, 27, 50, 50);
    BlitImage(&view, &p, image.record, 1, 1, 50, 50, 1.0, BLIT_NO_MATTE);
    EXPECT_EQ(s.At(2, 2), 4u);
    EXPECT_EQ(s.Changed(), 1);
}

TEST(BlitImageTest, KeyedCopyAndConstantAlpha) {
    TestImage image(2, 1, {0x00FF00FF, 0xFFC86432}, kKeyed);
    Surface copy(2, 1, 0xFF000000);
    Blit(copy, Params(1, 1, 2, 1), image);
    EXPECT_EQ(copy.At(0, 0), 0xFF000000u);  // keyed pixel (alpha 0) skipped
    EXPECT_EQ(copy.At(1, 0), 0xFFC86432u);

    // A = 127: blue (50 x 127) >> 8 = 24, green 49, red 99 over black.
    Surface half(2, 1, 0xFF000000);
    Blit(half, Params(1, 1, 2, 1), image, 0.5);
    EXPECT_EQ(half.At(1, 0), 0xFF633118u);
    EXPECT_EQ(half.At(0, 0), 0xFF000000u);

    // Matte white with threshold 0x80: (s x 127 + 255 x 129) >> 8: blue
    // (6350 + 32895) >> 8 = 153, green (12700 + 32895) >> 8 = 178, red
    // (25400 + 32895) >> 8 = 227.
    Surface matte(2, 1, 0xFF000000);
    Blit(matte, Params(1, 1, 2, 1), image, 0.5, 0x80FFFFFF);
    EXPECT_EQ(matte.At(1, 0), 0xFFE3B299u);
    Surface zero(2, 1, 0xFF000000);
    Blit(zero, Params(1, 1, 2, 1), image, 0.0);
    EXPECT_EQ(zero.Changed(0xFF000000), 0);
}

TEST(BlitImageTest, PerPixelAlphaRules) {
    TestImage image(4, 1, {0x80102030, 0x80FF0000, 0x00FFFFFF, 0xFFFF0000}, kAlpha);
    Surface s(4, 1);
    s.At(1, 0) = 0xFF0000FF;  // opaque blue
    s.At(2, 0) = 0xFF0000FF;
    s.At(3, 0) = 0x400000FF;  // alpha 64
    Blit(s, Params(2, 1, 4, 1), image);
    EXPECT_EQ(s.At(0, 0), 0x80102030u);  // over alpha 0: copied
    // a = 128 weighs 129: red 255 x 129 >> 8 = 128, blue 255 x 127 >> 8 = 126, alpha max(128, 255)
    EXPECT_EQ(s.At(1, 0), 0xFF80007Eu);
    EXPECT_EQ(s.At(2, 0), 0xFF0000FFu);  // source alpha 0 skipped
    EXPECT_EQ(s.At(3, 0), 0xFFFF0000u);  // a = 255 weighs 256: the source exactly, alpha 255

    // Alpha 0.5 (A = 127): an opaque pixel over alpha 0 stores (255 x 127) >> 8 = 126.
    Surface partial(4, 1);
    partial.At(3, 0) = 0x400000FF;
    Blit(partial, Params(2, 1, 4, 1), image, 0.5);
    EXPECT_EQ(partial.At(3, 0) >> 24, 0xFFu);            // max(255, 64) from the stored a
    EXPECT_EQ(partial.At(3, 0) & 0xFFFFFF, 0x7D0081u);  // red 255 x 126 >> 8, blue 255 x 130 >> 8
    EXPECT_EQ(partial.At(0, 0), 0x3F102030u);           // (128 x 127) >> 8 = 63

    Surface none(4, 1);
    Blit(none, Params(2, 1, 4, 1), image, 0.0);
    EXPECT_EQ(none.Changed(), 0);
}

TEST(BlitImageTest, MatteThresholdDiffersBetweenFormats) {
    TestImage rgba(2, 1, {0xC8000000, 0xC9000000}, kAlpha);  // alpha 200 and 201, black
    Surface s(2, 1, 0x11223344);
    Blit(s, Params(1, 1, 2, 1), rgba, 1.0, 0xC8FFFFFF);
    EXPECT_EQ(s.At(0, 0), 0x11223344u);  // 200 is not above 200
    EXPECT_EQ(s.At(1, 0), 0xFF353535u);  // 255 x 54 >> 8 = 53, over white, opaque

    TestImage indexed(1, 1, {0, 200}, {0, 0, 0}, kAlpha);
    Surface p(1, 1, 0x11223344);
    Blit(p, Params(1, 1, 1, 1), indexed, 1.0, 0xC8FFFFFF);
    EXPECT_EQ(p.At(0, 0), 0xFF363636u);  // 200 >= 200: 255 x 55 >> 8 = 54

    // Alpha exactly 0 with a matte still draws the matte blend.
    Surface zero(2, 1);
    Blit(zero, Params(1, 1, 2, 1), rgba, 0.0, 0xC8FFFFFF);
    EXPECT_EQ(zero.At(1, 0), 0xFF353535u);
}

TEST(BlitImageTest, OnOpaqueWritesOnlyOpaquePixels) {
    TestImage image(3, 1, {0x80FF0000, 0x80FF0000, 0x80FF0000}, kAlpha);
    Surface s(3, 1);
    s.At(0, 0) = 0xFF0000FF;
    s.At(1, 0) = 0xFE0000FF;
    Blit(s, Params(2, 1, 3, 1, 0, BLIT_FLAG_ON_OPAQUE), image);
    EXPECT_EQ(s.At(0, 0), 0xFF80007Eu);  // weight 129: red 32895 >> 8, blue 32385 >> 8
    EXPECT_EQ(s.At(1, 0), 0xFE0000FFu);
    EXPECT_EQ(s.At(2, 0), 0u);
}

TEST(BlitImageTest, NearestRotationAtRightAngles) {
    TestImage image(3, 3, Numbered3x3(), kKeyed);
    // R = 2, square at (cx - 2, cy - 2) = (0, 0); pivot at source (2, 2).
    Surface r90(4, 4);
    Blit(r90, Params(2, 2, 3, 3, 90), image);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(r90.At(j, 2), N(2, j)) << j;  // source column 2 on row 2
        EXPECT_EQ(r90.At(j, 3), N(1, j)) << j;  // source column 1 on row 3
    }
    EXPECT_EQ(r90.Changed(), 6);

    Surface r180(4, 4);
    Blit(r180, Params(2, 2, 3, 3, 180), image);
    EXPECT_EQ(r180.At(2, 2), N(2, 2));
    EXPECT_EQ(r180.At(3, 2), N(1, 2));
    EXPECT_EQ(r180.At(2, 3), N(2, 1));
    EXPECT_EQ(r180.At(3, 3), N(1, 1));
    EXPECT_EQ(r180.Changed(), 4);

    // Below one degree a keyed image is drawn unrotated at centre - radius;
    // an image with per-pixel alpha is turned.
    Surface small(6, 6);
    Blit(small, Params(3, 3, 3, 3, 0.5), image);
    EXPECT_EQ(small.At(1, 1), N(0, 0));
    EXPECT_EQ(small.At(3, 3), N(2, 2));
    TestImage alphaImage(3, 3, Numbered3x3(), kAlpha);
    Surface turned(6, 6);
    Blit(turned, Params(3, 3, 3, 3, 0.5), alphaImage);
    EXPECT_EQ(turned.At(1, 1), N(0, 0));
    EXPECT_EQ(turned.At(1, 3), N(0, 2));  // cos 1023, sin 8: row 3 samples source row 2
}

TEST(BlitImageTest, RotatedAlphaBlendsAndClips) {
    TestImage image(3, 3, Numbered3x3(), kAlpha);
    Surface s(3, 4);
    BlitParams p = Params(2, 2, 3, 3, 90, BLIT_FLAG_CLIP);
    p.clip = MakeRect(1, 0, 10, 3);
    Blit(s, p, image);
    EXPECT_EQ(s.At(0, 2), 0u);
    EXPECT_EQ(s.At(1, 2), N(2, 1));
    EXPECT_EQ(s.At(2, 2), N(2, 2));
    EXPECT_EQ(s.At(1, 3), 0u);  // row 3 is outside the clip
    EXPECT_EQ(s.Changed(), 2);
}

TEST(BlitImageTest, SmoothRotationUsesBlendPixel) {
    std::vector<uint32_t> white(9, 0xFFFFFFFF);
    TestImage image(3, 3, white, kAlpha);
    Surface s(4, 4, 0xFF000000);
    s.At(2, 2) = 0;  // alpha 0 destination takes the colour unblended
    Blit(s, Params(2, 2, 3, 3, 180, BLIT_FLAG_SMOOTH_ROTATE), image);
    // a = (255 x 256) >> 8 = 255, which weighs 256: white exactly, alpha max(255, 0).
    EXPECT_EQ(s.At(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(s.At(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(s.At(1, 1), 0xFF000000u);
}

TEST(BlitImageTest, NearestScaling) {
    TestImage pair(2, 1, {0xFF00000A, 0xFF00000B}, 0);
    Surface twice(4, 1);
    Blit(twice, Params(2, 1, 4, 1), pair);  // step 341: 0, 0, 1, 1
    EXPECT_EQ(twice.pixels, (std::vector<uint32_t>{0xFF00000A, 0xFF00000A, 0xFF00000B, 0xFF00000B}));

    TestImage four(4, 1, {0xFF00000A, 0xFF00000B, 0xFF00000C, 0xFF00000D}, 0);
    Surface halfSize(2, 1);
    Blit(halfSize, Params(1, 1, 2, 1), four);  // step 3072: 0, 3
    EXPECT_EQ(halfSize.pixels, (std::vector<uint32_t>{0xFF00000A, 0xFF00000D}));

    // Scaling starts at the source rectangle, also when the clamped size already fits.
    Surface offset(4, 1);
    BlitSurface view = offset.View();
    BlitParams p = Params(2, 1, 4, 1);
    BlitImage(&view, &p, four.record, 2, 0, 2, 1, 1.0, BLIT_NO_MATTE);
    EXPECT_EQ(offset.pixels, (std::vector<uint32_t>{0xFF00000C, 0xFF00000C, 0xFF00000D, 0xFF00000D}));
    Surface straight(2, 1);
    view = straight.View();
    p = Params(1, 1, 2, 1);
    BlitImage(&view, &p, four.record, 2, 0, 3, 1, 1.0, BLIT_NO_MATTE);
    EXPECT_EQ(straight.pixels, (std::vector<uint32_t>{0xFF00000C, 0xFF00000D}));

    Surface none(2, 1);
    Blit(none, Params(1, 1, 0, 1), four);
    EXPECT_EQ(none.Changed(), 0);
}

TEST(BlitImageTest, SmoothScalingInterpolatesInside) {
    std::vector<uint32_t> pixels(9, 0xFF000000);
    pixels[1 * 3 + 2] = 0xFFFFFFFF;  // (2, 1) white, (1, 1) black
    TestImage image(3, 3, pixels, 0);
    Surface s(5, 5);
    Blit(s, Params(3, 3, 5, 5, 0, BLIT_FLAG_SMOOTH_SCALE), image);  // step 32768
    EXPECT_EQ(s.At(2, 2), 0xFF000000u);  // (1, 1) exactly
    EXPECT_EQ(s.At(3, 2), 0xFF7F7F7Fu);  // halfway to white
    EXPECT_EQ(s.At(4, 2), 0xFFFFFFFFu);  // last column: clamped sample
}

TEST(BlitImageTest, PaletteIndexImages) {
    // Entries red, green, blue (stored r, g, b); index 1 is transparent.
    const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    TestImage image(3, 1, {0, 1, 2}, rgb, kKeyed, 1);
    Surface s(3, 1, 0xFF000000);
    Blit(s, Params(2, 1, 3, 1), image);
    EXPECT_EQ(s.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(s.At(1, 0), 0xFF000000u);
    EXPECT_EQ(s.At(2, 0), 0xFF0000FFu);

    Surface half(3, 1, 0xFF000000);
    Blit(half, Params(2, 1, 3, 1), image, 0.5);
    EXPECT_EQ(half.At(0, 0), 0xFF7E0000u);  // 255 x 127 >> 8
    // With a matte every index but the transparent one is blended over it.
    Surface matte(3, 1);
    Blit(matte, Params(2, 1, 3, 1), image, 0.5, 0xFF0000FF);
    EXPECT_EQ(matte.At(0, 0), 0xFFFF0000u);  // red over red: (255 x 127 + 255 x 129) >> 8
    EXPECT_EQ(matte.At(2, 0), 0xFF80007Eu);  // blue 255 x 127 >> 8, red 255 x 129 >> 8
    EXPECT_EQ(matte.At(1, 0), 0u);

    // An index past the palette reads black instead of past the palette.
    TestImage shortPalette(1, 1, {7}, {1, 2, 3}, 0);
    Surface past(1, 1, 0x11111111);
    Blit(past, Params(1, 1, 1, 1), shortPalette);
    EXPECT_EQ(past.At(0, 0), 0xFF000000u);
}

TEST(BlitImageTest, PaletteIndexAlphaImages) {
    const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0};
    TestImage image(3, 1, {0, 255, 1, 128, 0, 0}, rgb, kAlpha, 256);
    Surface s(3, 1);
    s.At(1, 0) = 0xFF0000FF;
    Blit(s, Params(2, 1, 3, 1), image);
    EXPECT_EQ(s.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(s.At(1, 0), 0xFF00807Eu);  // green 255 x 129 >> 8 over blue 255 x 127 >> 8
    EXPECT_EQ(s.At(2, 0), 0u);           // alpha 0 skipped

    // Scaled 2x: indices 0 0 1 1 (step 512).
    Surface wide(6, 1);
    Blit(wide, Params(3, 1, 6, 1), image);
    EXPECT_EQ(wide.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(wide.At(1, 0), 0xFFFF0000u);
    EXPECT_EQ(wide.At(2, 0), 0x8000FF00u);
    EXPECT_EQ(wide.At(3, 0), 0x8000FF00u);
    EXPECT_EQ(wide.Changed(), 4);
}

TEST(BlitImageTest, PaletteRotations) {
    std::vector<uint8_t> indices = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> rgb;
    for (uint8_t i = 0; i < 9; ++i) rgb.insert(rgb.end(), {0, 0, static_cast<uint8_t>(i + 1)});
    TestImage image(3, 3, indices, rgb, 0);
    Surface s(4, 4);
    Blit(s, Params(2, 2, 3, 3, 180), image);
    EXPECT_EQ(s.At(2, 2), N(2, 2));
    EXPECT_EQ(s.At(3, 3), N(1, 1));
    EXPECT_EQ(s.Changed(), 4);

    // Smooth: index-only pixels count as opaque; BlendPixel over alpha 0 keeps a = 255.
    Surface smooth(4, 4);
    Blit(smooth, Params(2, 2, 3, 3, 180, BLIT_FLAG_SMOOTH_ROTATE), image);
    EXPECT_EQ(smooth.At(3, 3), 0xFF000005u);
}

TEST(BlitImageTest, InvertUnderKeyedMasks) {
    TestImage rgba(3, 3, {0, 0xFF000001, 0, 0, 0, 0, 0, 0, 0}, kKeyed);
    Surface s(4, 4, 0x20102030);
    Blit(s, Params(2, 2, 3, 3, 0, BLIT_FLAG_INVERT), rgba);
    EXPECT_EQ(s.At(1, 0), 0xFFEFDFCFu);
    EXPECT_EQ(s.Changed(0x20102030), 1);
    Surface zero(4, 4, 0x20102030);
    Blit(zero, Params(2, 2, 3, 3, 0, BLIT_FLAG_INVERT), rgba, 0.0);
    EXPECT_EQ(zero.Changed(0x20102030), 0);

    // Index + alpha mask: transparent index and alpha 0 are outside it.
    TestImage pairs(3, 1, {2, 0, 0, 255, 1, 255}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, kKeyed | kAlpha, 1);
    Surface p(4, 4);
    Blit(p, Params(2, 2, 3, 1, 0, BLIT_FLAG_INVERT), pairs);
    EXPECT_EQ(p.Changed(), 1);
    // Index-only images are read one byte a pixel.
    TestImage single(3, 1, {2, 0, 2}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, kKeyed, 1);
    Surface q(4, 4);
    Blit(q, Params(2, 2, 3, 1, 0, BLIT_FLAG_INVERT), single);
    EXPECT_EQ(q.Changed(), 2);
}

TEST(BlitImageTest, DestBoundsAndRadius) {
    BlitParams p = Params(10, 10, 5, 4);
    EXPECT_EQ(DestBounds(&p), MakeRect(7, 8, 12, 12));
    p.angle = 30;
    EXPECT_EQ(DestBounds(&p), MakeRect(7, 7, 13, 13));  // sqrt(2.5^2 + 2^2) = 3.2
    EXPECT_EQ(p.radius, 3);
}

TEST(BlitImageTest, SamplersAndBlendPixel) {
    const uint32_t pixels[4] = {0xFF000000, 0xFFFFFFFF, 0x00000000, 0x80FF00FF};
    SampleImage image{pixels, 2, 2};
    EXPECT_EQ(SampleBilinear16(image, 0, 0), 0xFF000000u);
    // Fractions (128, 128): each neighbour weighs 64.
    const uint32_t a = (0xFF + 0xFF + 0 + 0x80) * 64;
    const uint32_t mixed = SampleBilinear16(image, 128 << 8, 128 << 8);
    EXPECT_EQ(mixed >> 24, (a >> 8) & 0xFF);
    EXPECT_EQ((mixed >> 16) & 0xFF, ((0xFF + 0xFF) * 64) >> 8);
    EXPECT_EQ(SampleClamped16(image, 1 << 16, 1 << 16), 0x80FF00FFu);
    EXPECT_EQ(SampleClamped16(image, 5 << 16, 0), 0x00FFFFFFu);  // moved: alpha cleared
    EXPECT_EQ(SamplePixelClamped(image, -1, 0), 0x00000000u);

    uint32_t d = 0xFF000000;
    const uint32_t s = 0xFFFFFFFF;
    BlendPixel(&d, &s, 255);
    EXPECT_EQ(d, 0xFFFFFFFFu);  // a = 255 takes the source exactly
    d = 0xFF000000;
    BlendPixel(&d, &s, 128);
    EXPECT_EQ(d, 0x80808080u);  // a = (255 x 129) >> 8 = 128 weighs 129: 255 x 129 >> 8 = 128, alpha max(128, 127)
}

TEST(BlitImageTest, ScalePixels32ForCanvasResizing) {
    const uint32_t pixels[4] = {1, 2, 3, 4};
    EXPECT_EQ(ScalePixels32(pixels, 2, 2, 0, 0, 2, 2, 4, 2),
              (std::vector<uint32_t>{1, 1, 2, 2, 3, 3, 4, 4}));
    EXPECT_TRUE(ScalePixels32(pixels, 2, 2, 0, 0, 2, 2, 0, 2).empty());
}

}  // namespace

namespace {

TEST(BlitImageTest, IndexAlphaTurnedAndOnOpaque) {
    // 3 x 3 index + alpha: index i + 1 at alpha 255; palette entry k is blue k.
    std::vector<uint8_t> pairs;
    for (uint8_t i = 0; i < 9; ++i) pairs.insert(pairs.end(), {i, 255});
    std::vector<uint8_t> rgb;
    for (uint8_t i = 0; i < 9; ++i) rgb.insert(rgb.end(), {0, 0, static_cast<uint8_t>(i + 1)});
    TestImage image(3, 3, pairs, rgb, kAlpha);

    Surface nearest(4, 4);
    Blit(nearest, Params(2, 2, 3, 3, 180), image);
    EXPECT_EQ(nearest.At(3, 2), N(1, 2));
    EXPECT_EQ(nearest.Changed(), 4);

    Surface smooth(4, 4, 0xFF000000);
    Blit(smooth, Params(2, 2, 3, 3, 180, BLIT_FLAG_SMOOTH_ROTATE), image);
    // Over opaque black: a = 255 weighs 256, blue 5 exactly, alpha max(255, 0).
    EXPECT_EQ(smooth.At(3, 3), 0xFF000005u);

    Surface opaque(3, 3);
    opaque.At(0, 0) = 0xFF00FF00;
    Blit(opaque, Params(2, 2, 3, 3, 0, BLIT_FLAG_ON_OPAQUE), image);
    // Full weight 255 (wide 256) over opaque green: blue 1 and green 0 exactly.
    EXPECT_EQ(opaque.At(0, 0), 0xFF000001u);
    EXPECT_EQ(opaque.Changed(), 1);
}

}  // namespace
