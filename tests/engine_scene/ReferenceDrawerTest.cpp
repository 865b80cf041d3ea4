// The plain painter that the random scene compares the engine with, on
// frames small enough to work out by hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/ReferenceDrawer.h"

namespace {

using testsupport::ReferenceFrame;
using testsupport::ReferenceItem;

constexpr int kSize = 8;

// A picture of w x h pixels of one word, drawn at its own size.
struct Picture {
  Picture(int w, int h, uint32_t word, bool ownAlpha = false, bool keyed = false)
      : pixels(static_cast<size_t>(w) * h, word) {
    item.picture = {pixels.data(), w, h, ownAlpha, keyed};
    item.sourceWidth = w;
    item.sourceHeight = h;
    item.width = w;
    item.height = h;
  }
  ReferenceItem At(double x, double y) {
    ReferenceItem placed = item;
    placed.picture.pixels = pixels.data();
    placed.x = x;
    placed.y = y;
    return placed;
  }
  std::vector<uint32_t> pixels;
  ReferenceItem item;
};

// A frame of transparent black with the given words at the given places.
std::vector<uint32_t> Frame(std::initializer_list<std::pair<int, uint32_t>> words) {
  std::vector<uint32_t> frame(kSize * kSize, 0);
  for (const auto& [at, word] : words) frame[at] = word;
  return frame;
}
int At(int x, int y) { return y * kSize + x; }

size_t Differing(std::vector<ReferenceItem> items, const std::vector<uint32_t>& shown) {
  ReferenceFrame frame(kSize, kSize);
  frame.DrawAll(std::move(items));
  return frame.Differing(shown);
}

TEST(ReferenceDrawer, CentresAnUprightPictureOnThePixelItsCentreFallsIn) {
  Picture red(2, 2, 0xFFFF0000);
  // 2.9999999999999982 falls in pixel 2: the box is columns and rows 1 and 2.
  const auto shown = Frame({{At(1, 1), 0xFFFF0000}, {At(2, 1), 0xFFFF0000}, {At(1, 2), 0xFFFF0000},
                            {At(2, 2), 0xFFFF0000}});
  EXPECT_EQ(Differing({red.At(2.9999999999999982, 2.5)}, shown), 0u);
  // At 3 it is drawn a pixel lower and further right: three pixels missing,
  // three more.
  EXPECT_EQ(Differing({red.At(3, 3)}, shown), 6u);
}

TEST(ReferenceDrawer, LeavesKeyPixelsOutAndClips) {
  Picture keyed(2, 1, 0xFF00FF00, false, true);
  keyed.pixels[1] = 0x00FF00FF;
  // A picture w x h centred on pixel (x, y) starts at x - (w + 1) / 2.
  EXPECT_EQ(Differing({keyed.At(1, 1)}, Frame({{At(0, 0), 0xFF00FF00}})), 0u);
  Picture blue(3, 1, 0xFF0000FF);
  ReferenceItem inside = blue.At(2, 1);
  inside.clipped = true;
  inside.clipLeft = 1, inside.clipTop = 0, inside.clipRight = 2, inside.clipBottom = 1;
  EXPECT_EQ(Differing({inside}, Frame({{At(1, 0), 0xFF0000FF}})), 0u);
}

TEST(ReferenceDrawer, DrawsByLayerThenDepthThenId) {
  Picture red(1, 1, 0xFFFF0000), green(1, 1, 0xFF00FF00);
  ReferenceItem low = red.At(1, 1), high = green.At(1, 1);
  low.layer = 1, low.z = 50;
  high.layer = 2, high.z = 0;
  EXPECT_EQ(Differing({high, low}, Frame({{At(0, 0), 0xFF00FF00}})), 0u);
  low.layer = high.layer;
  EXPECT_EQ(Differing({high, low}, Frame({{At(0, 0), 0xFFFF0000}})), 0u);
}

TEST(ReferenceDrawer, BlendsWithinTheRoundingOfEightBitMixes) {
  Picture white(1, 1, 0xFFFFFFFF), black(1, 1, 0xFF000000);
  ReferenceItem over = white.At(1, 1);
  over.alpha = 0.5;  // 127/255 of white over black: 127.0 each channel
  over.id = 2;
  ReferenceItem under = black.At(1, 1);
  under.id = 1;
  // One level for the mix and 1/255 of the 255 levels apart for the weight:
  // 125 to 129 pass, 124 and 130 do not.
  for (const auto& [level, differing] : {std::pair{125u, 0u}, {129u, 0u}, {124u, 1u}, {130u, 1u}}) {
    const uint32_t word = 0xFF000000u | level * 0x010101u;
    EXPECT_EQ(Differing({over, under}, Frame({{At(0, 0), word}})), differing) << level;
  }
  // Onto a transparent pixel the colour is taken whole, the weight as alpha.
  Picture glass(1, 1, 0xFF204060, true);
  ReferenceItem faded = glass.At(1, 1);
  faded.alpha = 0.5;
  EXPECT_EQ(Differing({faded}, Frame({{At(0, 0), 0x7F204060}})), 0u);
  EXPECT_EQ(Differing({faded}, Frame({{At(0, 0), 0xFF204060}})), 1u);
}

TEST(ReferenceDrawer, TurnsAQuarterExactly) {
  // A bar of 5 x 1 turned 90 degrees, centred on pixel (3, 3): the square
  // of reach 2 from (1, 1) is turned back about its centre, u = column - 2
  // and v = 2 - row, onto the bar's pixel (3 + v, 1 + u). Only column 1
  // (u = -1) meets the bar's row, and rows 1 to 3 (v = 1 to -1) its pixels
  // 4 to 2: the square, as wide as the bar's reach, cuts pixels 0 and 1.
  Picture bar(5, 1, 0xFFFFFF00);
  ReferenceItem turned = bar.At(3, 3);
  turned.angle = 90;
  const auto column = Frame({{At(2, 2), 0xFFFFFF00}, {At(2, 3), 0xFFFFFF00}, {At(2, 4), 0xFFFFFF00}});
  EXPECT_EQ(Differing({turned}, column), 0u);
  // Turned the other way, onto the bar's pixel (3 - v, 1 - u): column 3
  // (u = 1) and every row, pixels 1 to 4 from the top down.
  turned.angle = 270;
  EXPECT_EQ(Differing({turned}, Frame({{At(4, 1), 0xFFFFFF00},
                                       {At(4, 2), 0xFFFFFF00},
                                       {At(4, 3), 0xFFFFFF00},
                                       {At(4, 4), 0xFFFFFF00}})),
            0u);
}

TEST(ReferenceDrawer, AllowsEitherSourcePixelOnlyNearAnEdgeOfATurnedPicture) {
  // A picture of 16 x 16, blue on the left and red on the right, turned by
  // a degree and a half over the whole frame: the pixel on its centre lies
  // exactly on the seam and may take either colour; the seam leans by
  // 0.026 a row, far more than the 10-bit rounding, so few others may.
  Picture halves(16, 16, 0xFF0000FF);
  for (int y = 0; y < 16; ++y) {
    for (int x = 8; x < 16; ++x) halves.pixels[static_cast<size_t>(y) * 16 + x] = 0xFFFF0000;
  }
  ReferenceItem turned = halves.At(4, 4);
  turned.angle = 1.5;
  ReferenceFrame frame(kSize, kSize);
  frame.DrawAll({turned});
  const std::vector<uint32_t> allBlue(kSize * kSize, 0xFF0000FF), allRed(kSize * kSize, 0xFFFF0000);
  // Each pixel is blue or red; one that may be both counts in neither.
  const size_t either = kSize * kSize - (frame.Differing(allBlue) + frame.Differing(allRed));
  EXPECT_GE(either, 1u);
  EXPECT_LE(either, 2u);
  std::vector<uint32_t> redCentre = allBlue;
  redCentre[At(4, 4)] = 0xFFFF0000;
  EXPECT_EQ(frame.Differing(redCentre), frame.Differing(allBlue));
}

}  // namespace
