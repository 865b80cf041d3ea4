/*
 * Checks platform::ScaledFrame, which enlarges a frame of 32-bit pixels by a percentage, against
 * results worked out here. Update takes the frame, its changed rectangles and the percentage, and
 * returns the device rectangles that changed; Picture then gives the scaled pixels. Random frames
 * are compared with plain pixel repetition at whole factors and with AreaAverage at fractional
 * ones, and a picture built up by partial updates is compared with one scaled afresh.
 */
#include "platform/ScaledFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace platform {
namespace {

// Owns the pixels that View lends out: the view points into the vector, so the frame must outlive
// it and the vector must not be resized meanwhile. Rows are packed, so the pitch equals the width.
struct Frame {
    int width, height;
    std::vector<std::uint32_t> pixels;
    SurfaceView View() const { return SurfaceView{pixels.data(), width, height, width}; }
};

// Each mt19937 draw fills all 32 bits, so the four channels, the top one included, take random
// values.
Frame RandomFrame(std::mt19937& random, int width, int height)
{
    Frame frame{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (auto& p : frame.pixels)
        p = random();
    return frame;
}

// The value a device pixel should have: each logical pixel under it weighted
// by the share of the device pixel it covers, worked out apart from the code.
std::uint32_t AreaAverage(const Frame& frame, int x, int y, double factor)
{
    // The device pixel's square in logical coordinates: at factor 1.5, x = 1 covers 0.667 to
    // 1.333, so logical columns 0 and 1 weigh one half each.
    const double x0 = x / factor, x1 = (x + 1) / factor, y0 = y / factor, y1 = (y + 1) / factor;
    double sum[4] = {}, total = 0;
    for (int ly = static_cast<int>(y0); ly < frame.height && ly < y1; ++ly) {
        for (int lx = static_cast<int>(x0); lx < frame.width && lx < x1; ++lx) {
            const double w = (std::min<double>(lx + 1, x1) - std::max<double>(lx, x0)) *
                             (std::min<double>(ly + 1, y1) - std::max<double>(ly, y0));
            const std::uint32_t p = frame.pixels[static_cast<std::size_t>(ly) * frame.width + lx];
            for (int c = 0; c < 4; ++c)
                sum[c] += w * ((p >> (8 * c)) & 0xFF);
            // Only the area inside the frame is counted, so the average stays right at the edge:
            // 31 columns at 125 % end with device column 38, which covers 30.4 to 31.2 but has
            // pixels only up to 31.
            total += w;
        }
    }
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
        out |= static_cast<std::uint32_t>(std::lround(sum[c] / total)) << (8 * c);
    return out;
}

// Takes the largest difference of the four channels, so one wrong channel can't hide behind three
// good ones. The casts to int keep a negative difference from wrapping.
int ChannelGap(std::uint32_t a, std::uint32_t b)
{
    int gap = 0;
    for (int c = 0; c < 4; ++c)
        gap = std::max(gap, std::abs(static_cast<int>((a >> (8 * c)) & 0xFF) - static_cast<int>((b >> (8 * c)) & 0xFF)));
    return gap;
}

TEST(ScaledFrame, WholeFactorsMakeSquaresOfEachPixel)
{
    std::mt19937 random(7);
    const Frame frame = RandomFrame(random, 37, 23);
    for (int n : {1, 2, 3, 4}) {
        ScaledFrame scaled;
        // No changed rectangle is named, yet the whole frame must be scaled, because a new
        // ScaledFrame has no picture to keep.
        scaled.Update(frame.View(), {}, n * 100);
        const SurfaceView picture = scaled.Picture();
        ASSERT_EQ(picture.width, 37 * n);
        ASSERT_EQ(picture.height, 23 * n);
        // Integer division maps a device pixel back to its source: at n = 3, device columns 3, 4
        // and 5 all show logical column 1.
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                ASSERT_EQ(picture.pixels[static_cast<std::size_t>(y) * picture.pitch + x],
                          frame.pixels[static_cast<std::size_t>(y / n) * 37 + x / n])
                    << "factor " << n << " at " << x << "," << y;
    }
}

TEST(ScaledFrame, FractionalFactorsAverageTheCoveredArea)
{
    std::mt19937 random(11);
    const Frame frame = RandomFrame(random, 31, 17);
    for (int percent : {125, 150, 175, 180, 250, 333}) {
        ScaledFrame scaled;
        scaled.Update(frame.View(), {}, percent);
        const SurfaceView picture = scaled.Picture();
        // The width rounds up so that a partly covered last column is kept: 31 at 125 % is 38.75,
        // which gives 39.
        ASSERT_EQ(picture.width, (31 * percent + 99) / 100);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                // The last device row or column may reach past the frame by
                // rounding; it takes the frame's edge.
                const std::uint32_t expected = AreaAverage(frame, x, y, percent / 100.0);
                // Two roundings (across, then down) may each be half a step off.
                ASSERT_LE(ChannelGap(picture.pixels[static_cast<std::size_t>(y) * picture.pitch + x], expected), 2)
                    << percent << " % at " << x << "," << y;
            }
    }
}

TEST(ScaledFrame, AOnePixelLineStaysOneSharpLineAt150)
{
    // Black text strokes on white: a device pixel is either wholly the
    // stroke's, or shared between it and one neighbour.
    Frame frame{12, 4, std::vector<std::uint32_t>(48, 0xFFFFFFFFu)};
    // At 150 % column 5 spans 7.5 to 9 device pixels, so device column 7 is half black and half
    // white, and column 8 is wholly black.
    for (int y = 0; y < 4; ++y)
        frame.pixels[static_cast<std::size_t>(y) * 12 + 5] = 0xFF000000u;
    ScaledFrame scaled;
    scaled.Update(frame.View(), {}, 150);
    const SurfaceView picture = scaled.Picture();
    int black = 0, grey = 0;
    // The first device row is enough, as the four logical rows are alike.
    for (int x = 0; x < picture.width; ++x) {
        const std::uint32_t p = picture.pixels[x];
        black += p == 0xFF000000u;
        grey += p != 0xFF000000u && p != 0xFFFFFFFFu;
    }
    EXPECT_EQ(black + grey, 2); // 1.5 device pixels wide
    EXPECT_GE(black, 1);
}

TEST(ScaledFrame, ScaledPartialFramesEqualTheWholeFrameScaled)
{
    // The seed differs from run to run; it is printed, and repeated in a mismatch message, so that
    // a failing run can be repeated by setting it here.
    const unsigned firstSeed = std::random_device{}();
    std::printf("first seed %u\n", firstSeed);
    for (unsigned seed = firstSeed; seed < firstSeed + 200; ++seed) {
        std::mt19937 random(seed);
        const int percents[] = {100, 125, 150, 175, 200, 250, 300,
                                std::uniform_int_distribution<int>(100, 400)(random)};
        const int percent = percents[random() % std::size(percents)];
        Frame frame = RandomFrame(random, 1 + static_cast<int>(random() % 90), 1 + static_cast<int>(random() % 70));
        // Kept through all six steps, so each update builds on the picture the last one left and
        // an error in one step can still show in a later one.
        ScaledFrame partial;
        partial.Update(frame.View(), {}, percent);
        for (int step = 0; step < 6; ++step) {
            // Some rectangles change; a few reach past the frame's edges.
            std::vector<RECT> dirty(random() % 5);
            for (RECT& r : dirty) {
                // Left runs from -2 to the width plus 1, so a rectangle may be cut by the frame's
                // edge or lie wholly outside it. The loops below change only the pixels inside.
                const int left = static_cast<int>(random() % (frame.width + 4)) - 2;
                const int top = static_cast<int>(random() % (frame.height + 4)) - 2;
                r = RECT{left, top, left + 1 + static_cast<int>(random() % 20), top + 1 + static_cast<int>(random() % 20)};
                for (int y = std::max(0, top); y < std::min<int>(r.bottom, frame.height); ++y)
                    for (int x = std::max(0, left); x < std::min<int>(r.right, frame.width); ++x)
                        frame.pixels[static_cast<std::size_t>(y) * frame.width + x] = random();
            }
            const std::span<const RECT> changed = partial.Update(frame.View(), dirty, percent);
            ScaledFrame whole;
            whole.Update(frame.View(), {}, percent);
            const SurfaceView a = partial.Picture(), b = whole.Picture();
            ASSERT_EQ(a.width, b.width);
            ASSERT_EQ(a.height, b.height);
            // The match must be exact, without the tolerance of the averaging test: a partial
            // update that rounded differently would leave a seam around the changed rectangle.
            for (int i = 0; i < a.width * a.height; ++i)
                ASSERT_EQ(a.pixels[i], b.pixels[i]) << "seed " << seed << ", " << percent << " %, step " << step
                                                   << ", at " << i % a.width << "," << i / a.width;
            // What changed is reported, inside the picture.
            for (const RECT& r : changed) {
                ASSERT_GE(r.left, 0);
                ASSERT_GE(r.top, 0);
                ASSERT_LE(r.right, a.width);
                ASSERT_LE(r.bottom, a.height);
            }
        }
    }
}

TEST(ScaledFrame, ReportsTheDeviceRectanglesAChangeReaches)
{
    std::mt19937 random(3);
    Frame frame = RandomFrame(random, 40, 30);
    ScaledFrame scaled;
    scaled.Update(frame.View(), {}, 150);
    const RECT dirty{3, 5, 4, 6}; // one logical pixel: 4.5 .. 6 across, 7.5 .. 9 down
    const std::span<const RECT> changed = scaled.Update(frame.View(), {&dirty, 1}, 150);
    ASSERT_EQ(changed.size(), 1u);
    // Left and top round down, from 4.5 to 4 and from 7.5 to 7: device column 4 is shared by
    // logical columns 2 and 3, so it changes with either.
    EXPECT_EQ(changed[0], (RECT{4, 7, 6, 9}));
    const RECT atTwo{3, 5, 4, 6};
    const std::span<const RECT> exact = scaled.Update(frame.View(), {&atTwo, 1}, 200);
    // A new factor scales the whole frame.
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact[0], (RECT{0, 0, 80, 60}));
    EXPECT_EQ(ScaledFrame::DeviceRect(atTwo, 200), (RECT{6, 10, 8, 12}));
}

} // namespace
} // namespace platform
